#pragma once
// The real editor on a fresh demo database in a pseudo-terminal, with what
// the end-to-end tests of the whole program share: the first screen, clicks,
// a snapshot of every cell, and the state a user's shell must find afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cp437/cp437.h"
#include "e2e/pty_session.h"
#include "roster/records.h"
#include "support/demo_fixture.h"

namespace rink::e2e {

inline constexpr int kFirstTableRow = 3;
inline constexpr int kLastTableRow = 23;
inline constexpr int kNameColumn = 6;
inline constexpr int kNameEndColumn = 28;

// What the emulator shows in one cell, as far as the screen is concerned.
struct ShownCell {
    std::string text;
    int attribute = 0;
    bool bold = false;
    bool operator==(const ShownCell&) const = default;
};

using ScreenSnapshot = std::vector<ShownCell>;

inline ScreenSnapshot snapshot(const PtySession& s) {
    ScreenSnapshot cells;
    for (int row = 1; row <= s.rows(); ++row) {
        for (int column = 1; column <= s.columns(); ++column) {
            const ScreenCell c = s.cell(column, row);
            cells.push_back({c.text, s.attributeAt(column, row), c.bold});
        }
    }
    return cells;
}

// The first cell that differs, for the failure message; empty if none does.
inline std::string firstDifference(const ScreenSnapshot& a, const ScreenSnapshot& b, int columns) {
    if (a.size() != b.size()) {
        return "screens of different sizes";
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            const int column = static_cast<int>(i) % columns + 1;
            const int row = static_cast<int>(i) / columns + 1;
            return "column " + std::to_string(column) + " row " + std::to_string(row) + ": \"" +
                   a[i].text + "\" " + std::to_string(a[i].attribute) + " against \"" + b[i].text +
                   "\" " + std::to_string(b[i].attribute);
        }
    }
    return {};
}

// The cells of a name as the screen shows them: every byte as its glyph.
inline std::string glyphsOf(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) {
        appendUtf8(out, kCp437ToUnicode[b]);
    }
    return out;
}

// "first last" of a KEY.DB record, each part up to its NUL, as glyphs.
inline std::string shownName(const std::vector<std::uint8_t>& key, int index) {
    const auto record = key.begin() + static_cast<std::ptrdiff_t>((index - 1) * KeyRecord::size);
    const auto part = [&](std::size_t from, std::size_t end) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = from; i <= end && record[static_cast<std::ptrdiff_t>(i)] != 0; ++i) {
            bytes.push_back(record[static_cast<std::ptrdiff_t>(i)]);
        }
        return bytes;
    };
    return glyphsOf(part(kFirstNameByte, kFirstNameEnd)) + " " +
           glyphsOf(part(kLastNameByte, KeyRecord::size - 1));
}

// The editor on a game directory, in a pseudo-terminal of its own.
inline std::unique_ptr<PtySession> launchEditor(const test::TempDir& dir) {
    SessionOptions options;
    options.program = RINKWRT_BINARY;
    options.args = {dir.path() + "/"};
    return std::make_unique<PtySession>(options);
}

// The same once its first screen stands: it holds the game.
inline std::unique_ptr<PtySession> startEditor(const test::TempDir& dir) {
    auto session = launchEditor(dir);
    EXPECT_TRUE(session->waitForText(1, "(Boston)", 30000)) << session->screenText();
    session->waitForQuiet();
    return session;
}

// True once the status row shows `text`.
inline bool statusSays(PtySession& s, std::string_view text) {
    return s.waitUntil([&] { return s.rowText(25).find(text) != std::string::npos; });
}

class EditorSession {
public:
    // Writes the demo database (or the given files) and starts the editor on
    // it, with `environment` added to its own, in a terminal of `rows` rows.
    explicit EditorSession(std::optional<std::vector<std::uint8_t>> keyBytes = std::nullopt,
                           std::vector<std::pair<std::string, std::string>> environment = {},
                           int rows = 25) {
        dir_.writeDemo();
        if (keyBytes) {
            test::writeFileBytes(dir_.file("KEY.DB"), *keyBytes);
        }
        att = test::readFileBytes(dir_.file("ATT.DB"));
        key = test::readFileBytes(dir_.file("KEY.DB"));
        SessionOptions options;
        options.program = RINKWRT_BINARY;
        options.args = {dir_.path() + "/"};
        options.environment = std::move(environment);
        options.rows = rows;
        session = std::make_unique<PtySession>(options);
    }

    // True once the whole first screen has arrived.
    bool waitForFirstScreen() {
        const bool shown = session->waitForText(25, "[F10 - EXIT]");
        session->waitForQuiet();
        return shown;
    }

    // Held for a moment, so that the press and the release reach the program
    // in separate reads.
    void click(int column, int row) {
        session->mouseMove(column, row);
        session->mouseButton(1, true);
        session->waitForQuiet(100);
        session->mouseButton(1, false);
        session->waitForQuiet();
    }

    std::string file(const std::string& name) const { return dir_.file(name); }

    bool filesUnchanged() const {
        return test::readFileBytes(dir_.file("ATT.DB")) == att &&
               test::readFileBytes(dir_.file("KEY.DB")) == key;
    }

    std::vector<std::uint8_t> att;
    std::vector<std::uint8_t> key;
    std::unique_ptr<PtySession> session;

private:
    test::TempDir dir_;
};

// What the user's shell finds after the program: the main screen, a visible
// cursor, every mouse report and bracketed paste off, and cursor keys in
// their normal mode.
inline void expectTerminalRestored(PtySession& s) {
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursor().visible);
    for (const int mode : {1000, 1002, 1006}) {
        EXPECT_EQ(s.privateMode(mode), std::optional<bool>(false)) << "mouse mode " << mode;
    }
    EXPECT_EQ(s.privateMode(2004), std::optional<bool>(false)) << "bracketed paste";
    EXPECT_EQ(s.bytesForKey(VTERM_KEY_UP), "\x1b[A");
}

}  // namespace rink::e2e
