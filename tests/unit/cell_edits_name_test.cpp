#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/cell_edits.h"
#include "support/database_diff.h"
#include "support/editor_fixture.h"
#include "support/key_script.h"

namespace rink {
namespace {

constexpr std::uint8_t kYellow = 0x0E;
constexpr std::uint8_t kLightGrey = 0x07;
constexpr std::uint8_t kWhite = 0x0F;

// Bytes that differ from their neighbours and are never NUL.
KeyRecord patternedKey() {
    KeyRecord key;
    for (std::size_t i = 0; i < key.bytes.size(); ++i) {
        key.bytes[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    key.byteCount = 52;
    return key;
}

// A name field as stored: its text from `at`, a NUL, and the old bytes after
// the NUL up to the field's last byte.
void expectField(const KeyRecord& key, const KeyRecord& old, std::size_t at, std::size_t last,
                 const std::string& text) {
    ASSERT_LE(at + text.size(), last);
    EXPECT_EQ(std::string(key.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          key.bytes.begin() + static_cast<std::ptrdiff_t>(at + text.size())),
              text);
    EXPECT_EQ(key.bytes[at + text.size()], 0) << "NUL after " << text;
    for (std::size_t b = at + text.size() + 1; b <= last; ++b) {
        EXPECT_EQ(key.bytes[b], old.bytes[b]) << "byte " << b;
    }
}

void expectOutsideNamesKept(const KeyRecord& key, const KeyRecord& old) {
    for (std::size_t b : {0u, 1u, 2u}) {
        EXPECT_EQ(key.bytes[b], old.bytes[b]) << "byte " << b;
    }
    for (std::size_t b = 34; b < key.bytes.size(); ++b) {
        EXPECT_EQ(key.bytes[b], old.bytes[b]) << "byte " << b;
    }
    EXPECT_EQ(key.byteCount, old.byteCount);
}

struct StoredName {
    const char* text;
    const char* first;
    const char* last;
};

TEST(StoreName, WritesEachPartWithItsNulAndNothingElse) {
    const StoredName cases[] = {
        {"Vexley", "Vexley", ""},
        {"Ab Cdefg", "Ab", "Cdefg"},
        {" Cdefg", "", "Cdefg"},
        {"Ab ", "Ab", ""},
        {"", "", ""},
        {"ABCDEFGHIJKLMNO PQRSTUV", "ABCDEFGHIJKLMNO", "PQRSTUV"},
        // Too long for their fields: each part is cut to what its field holds.
        {"ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNO", ""},
        {"ABCDEFGHIJKLMNOPQ RS", "ABCDEFGHIJKLMNO", "RS"},
        {"A BCDEFGHIJKLMNOPQRSTUV", "A", "BCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMNO ", "ABCDEFGHIJKLMNO", ""},
        {" BCDEFGHIJKLMNOPQRSTUVW", "", "BCDEFGHIJKLMNO"},
    };
    for (const StoredName& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const KeyRecord old = patternedKey();
        KeyRecord key = old;
        storeName(key, c.text);
        expectField(key, old, kFirstNameByte, kFirstNameEnd, c.first);
        expectField(key, old, kLastNameByte, kLastNameEnd, c.last);
        expectOutsideNamesKept(key, old);
    }
}

struct NameEditTest : ::testing::Test {
    test::EditorFixture f;
    const RosterDatabase before = f.state->db;
    const std::string oldRow3 = f.text(3);

    // Runs a script through the main loop; true when it ran out with no field open.
    bool runToIdle(std::string_view script) {
        test::playScript(f.backend, script);
        f.run();
        return f.state->console.cursor.column == 81 && f.state->console.cursor.row == 25;
    }
    std::string nameCells(int row) const { return f.text(row, 6, 28); }
    static std::string padded(std::string name) {
        name.resize(23, ' ');
        return name;
    }
};

TEST_F(NameEditTest, TypedNamesAreStoredAndShownAsStored) {
    const StoredName cases[] = {
        {"Zed Quill{E}", "Zed", "Quill"},
        // "[" starts the edit but is not typed.
        {"[Abc{E}", "Abc", ""},
        // A letter over the space leaves one 23-letter word: the first name keeps 15.
        {"ABCDEFGHIJKLMNO P{L}{L}QRSTUVWX{E}", "ABCDEFGHIJKLMNO", ""},
        // Letters inserted before the space make the first part longer than its field.
        {"ABCDEFGHIJKLMN Q{L}{L}{I}XY{E}", "ABCDEFGHIJKLMNX", "Q"},
        {"A BCDEFGHIJKLMNOPQRSTUV{E}", "A", "BCDEFGHIJKLMNO"},
    };
    for (const StoredName& c : cases) {
        SCOPED_TRACE(c.text);
        test::EditorFixture fresh;
        test::playScript(fresh.backend, c.text);
        fresh.run();
        const KeyRecord& key = fresh.state->db.key(1);
        expectField(key, before.key(1), kFirstNameByte, kFirstNameEnd, c.first);
        expectField(key, before.key(1), kLastNameByte, kLastNameEnd, c.last);
        expectOutsideNamesKept(key, before.key(1));
        EXPECT_TRUE(fresh.state->flags.modified);
        EXPECT_EQ(fresh.text(3, 6, 28), padded(std::string(c.first) + " " + c.last));
        EXPECT_EQ(fresh.attr(6, 3), kYellow);
        EXPECT_EQ(fresh.state->console.attribute, kLightGrey);
        // Nothing else of the database changed.
        RosterDatabase want = before;
        want.key(1) = key;
        EXPECT_EQ(test::changedBytes(want, fresh.state->db), std::vector<std::string>{});
    }
}

// Typing replaces the name, so the field shows nothing of the old one.
TEST_F(NameEditTest, TheFieldIsBlankRightOfWhatIsTyped) {
    test::playScript(f.backend, "Zy");
    f.run();  // the script ends while the field is open
    EXPECT_EQ(f.text(3, 6, 7), "Zy");
    EXPECT_EQ(f.attr(6, 3), kWhite);
    EXPECT_EQ(f.attr(7, 3), kWhite);
    EXPECT_EQ(f.text(3, 8, 28), std::string(21, ' '));
    EXPECT_EQ(f.attr(28, 3), kWhite);
    EXPECT_EQ(f.state->console.cursor.column, 8);
}

TEST_F(NameEditTest, AnEditThatBeginsWithANonLetterStartsEmpty) {
    test::playScript(f.backend, "[");
    f.run();
    EXPECT_EQ(f.text(3, 6, 6), " ");
    EXPECT_EQ(f.attr(6, 3), kWhite);
    EXPECT_EQ(f.state->console.cursor.column, 6);
    EXPECT_EQ(f.text(3, 7, 28), std::string(22, ' '));
}

TEST_F(NameEditTest, CancelledEditsLeaveTheNameAndRedrawItHighlighted) {
    const char* const scripts[] = {"Zed{X}", "[{E}", "Z{B}{E}"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        test::EditorFixture fresh;
        test::playScript(fresh.backend, script);
        fresh.run();
        EXPECT_EQ(fresh.state->console.cursor.column, 81);
        EXPECT_EQ(test::changedBytes(before, fresh.state->db), std::vector<std::string>{});
        EXPECT_FALSE(fresh.state->flags.modified);
        EXPECT_EQ(fresh.text(3), oldRow3);
        EXPECT_EQ(fresh.attr(6, 3), kYellow);
    }
}

TEST_F(NameEditTest, AClickOnAnotherNameEndsTheEditAndSelectsThatPlayer) {
    ASSERT_TRUE(runToIdle("Zed|{LP 10 8}|"));
    EXPECT_EQ(test::changedBytes(before, f.state->db), std::vector<std::string>{});
    EXPECT_FALSE(f.state->flags.modified);
    EXPECT_EQ(f.state->view.selected, 6);
    EXPECT_EQ(f.attr(6, 8), kYellow);
    EXPECT_EQ(f.attr(6, 3), kLightGrey);
    EXPECT_EQ(nameCells(3), oldRow3.substr(5, 23));
}

TEST_F(NameEditTest, AClickOnANumberEndsTheEditAndStartsANumberEdit) {
    ASSERT_TRUE(runToIdle("Zed|{LP 1 8}|42|"));
    RosterDatabase want = before;
    want.key(6).bytes[kNumberByte] = 42;
    EXPECT_EQ(test::changedBytes(want, f.state->db), std::vector<std::string>{});
    EXPECT_EQ(f.state->view.selected, 1);
}

}  // namespace
}  // namespace rink
