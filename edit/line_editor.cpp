#include "edit/line_editor.h"

#include <cstdint>
#include <utility>

#include "console/key_codes.h"
#include "console/size_notice.h"
#include "screen/cursor.h"

namespace rink {

namespace {

constexpr int kNoKey = -1;
constexpr int kEnter = kEnterKey;
constexpr int kEsc = kEscKey;
constexpr int kBackspace = kBackspaceKey;
constexpr int kSpace = ' ';
constexpr int kExtended = kExtendedKey;

// Second codes of the extended keys the field reacts to.
constexpr int kLeft = kLeftScan;
constexpr int kRight = kRightScan;
constexpr int kIns = kInsScan;
constexpr int kHome = kHomeScan;
constexpr int kEnd = kEndScan;
constexpr int kDel = kDelScan;

// Until a space is typed a first name keeps to this many characters.
constexpr std::size_t kFirstNameLimit = 15;

bool isLetter(int key) {
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}
bool isDigit(int key) {
    return key >= '0' && key <= '9';
}

struct Field {
    Console& console;
    int maxLength;
    bool numeric;
    int startColumn;
    int endColumn;
    int row;
    std::string text;
    bool insertMode = false;
    bool spaceTyped = false;

    int column() const { return console.cursor.column; }
    // Position under the cursor, counted from 1.
    std::size_t position() const { return static_cast<std::size_t>(column() - startColumn + 1); }

    // Rewrites the text from the start, with a blank over the cell an erase freed.
    void rewrite(bool eraseOne) {
        setCursor(console, startColumn, row);
        writeText(console, text);
        if (eraseOne) {
            writeChar(console, ' ');
        }
    }
};

bool takesKey(const Field& f, int key) {
    if (f.column() >= f.endColumn) {
        return false;
    }
    bool kindOk = false;
    if (isLetter(key)) {
        kindOk = !f.numeric;
    } else if (isDigit(key)) {
        kindOk = f.numeric;
    } else if (key == kSpace) {
        kindOk = !f.numeric && f.column() > f.startColumn && !f.spaceTyped;
    }
    if (!kindOk) {
        return false;
    }
    // Before the space the text is a first name: fifteen characters, then only the space.
    if (!f.spaceTyped) {
        return f.text.size() < kFirstNameLimit ||
               (f.text.size() == kFirstNameLimit && key == kSpace);
    }
    return true;
}

void typeKey(Field& f, int key) {
    const auto ch = static_cast<char>(key);
    const std::size_t p = f.position();
    if (!f.insertMode) {
        if (p <= f.text.size()) {
            f.text[p - 1] = ch;
        } else {
            f.text.push_back(ch);
        }
        if (key == kSpace) {
            f.spaceTyped = true;
        }
        const PointerHidden hidden(f.console);
        writeChar(f.console, static_cast<std::uint8_t>(key));
        return;
    }
    if (f.text.size() >= static_cast<std::size_t>(f.maxLength)) {
        return;  // a full field takes nothing in insert mode
    }
    if (key == kSpace) {
        f.spaceTyped = true;
    }
    const int column = f.column();
    f.text.insert(p - 1, 1, ch);
    const PointerHidden hidden(f.console);
    f.rewrite(false);
    setCursor(f.console, column + 1, f.row);
}

// Removes the character at position p (from 1) and leaves the cursor at `column`.
void removeAt(Field& f, std::size_t p, int column) {
    if (f.text[p - 1] == kSpace) {
        f.spaceTyped = false;
    }
    f.text.erase(p - 1, 1);
    const PointerHidden hidden(f.console);
    f.rewrite(true);
    setCursor(f.console, column, f.row);
}

void extendedKey(Field& f, int second) {
    const int column = f.column();
    const std::size_t p = f.position();
    switch (second) {
        case kLeft:
            if (column > f.startColumn) {
                setCursor(f.console, column - 1, f.row);
            }
            break;
        case kRight:
            if (p <= f.text.size()) {
                setCursor(f.console, column + 1, f.row);
            }
            break;
        case kHome:
            setCursor(f.console, f.startColumn, f.row);
            break;
        case kEnd:
            setCursor(f.console, f.startColumn + static_cast<int>(f.text.size()), f.row);
            break;
        case kIns:
            f.insertMode = !f.insertMode;
            break;
        case kDel:
            if (p <= f.text.size()) {
                removeAt(f, p, column);
            }
            break;
        default:
            break;
    }
}

// What a field takes of a paste: what it may type, letters and the space
// in a name, digits in a number. Enter, Esc, Backspace and the rest that a
// paste brings are dropped, so that a paste never ends or edits a field.
bool pasteTypes(const Field& f, int key) {
    return f.numeric ? isDigit(key) : isLetter(key) || key == kSpace;
}

// Behind the size notice nothing of the field can be seen: F10 and Ctrl-Q
// cancel it and are put back for the loop that opened it, so that they leave
// from there. True when `key` (the second code of an extended key waits
// behind it) is one of them.
bool leavesFromBehindNotice(Console& console, int key) {
    if (!sizeNoticeShown(console)) {
        return false;
    }
    if (key == kCtrlQ) {
        unreadKey(console, kCtrlQ);
        return true;
    }
    if (key == kExtended && !console.keys.empty() && console.keys.front().code == kF10Scan) {
        unreadKey(console, kExtendedKey);
        return true;
    }
    return false;
}

// Something for the next pass: a key or pasted character to read or a press
// that no poll has seen yet.
bool inputWaiting(Console& console) {
    return fieldInputAvailable(console) || pressPending(console);
}

// The field's next input, when no key is pending (or Enter waits for more
// of a paste): a pasted key only where the field takes it, and a key that
// leaves from behind the size notice cancels.
void takeFieldInput(Console& console, Field& f, int& pendingKey, bool& cancelled) {
    if ((pendingKey == kNoKey || pendingKey == kEnter) && fieldInputAvailable(console)) {
        const QueuedKey next = readFieldInput(console);
        if (!next.pasted || pasteTypes(f, next.code)) {
            pendingKey = next.code;
        }
        if (!next.pasted && leavesFromBehindNotice(console, pendingKey)) {
            pendingKey = kNoKey;
            cancelled = true;
        }
    }
}

// The pending key's work on the field: typed, erased, the second code of
// an extended key, or Esc.
void applyFieldKey(Console& console, Field& f, int& pendingKey, bool& cancelled) {
    if (pendingKey != kNoKey && takesKey(f, pendingKey)) {
        typeKey(f, pendingKey);
    }

    if (pendingKey == kBackspace && f.column() > f.startColumn) {
        removeAt(f, f.position() - 1, f.column() - 1);
    }

    if (pendingKey == kExtended) {
        // The second code follows the first at once.
        pendingKey = readKey(console);
        extendedKey(f, pendingKey);
    }

    if (pendingKey == kEsc) {
        cancelled = true;
    }
}

}  // namespace

FieldResult editField(Console& console, int maxLength, bool numeric, std::uint8_t firstKey) {
    return editField(console, maxLength, numeric, firstKey, {});
}

FieldResult editField(Console& console, int maxLength, bool numeric, std::uint8_t firstKey,
                      std::string_view text) {
    Field f{console,
            maxLength,
            numeric,
            console.cursor.column,
            console.cursor.column + maxLength,
            console.cursor.row,
            std::string(text.substr(0, static_cast<std::size_t>(maxLength)))};
    if (!f.text.empty()) {
        f.spaceTyped = f.text.find(' ') != std::string::npos;
        const PointerHidden hidden(console);
        f.rewrite(false);  // leaves the cursor at the text's end
    }
    FieldResult result;
    bool cancelled = false;
    int pendingKey = firstKey == 0 ? kNoKey : firstKey;

    for (;;) {
        takeFieldInput(console, f, pendingKey, cancelled);

        mousePoll(console, result.pointer);
        const bool clicked = result.pointer.leftPressed != 0 || result.pointer.rightPressed != 0;
        if (clicked) {
            cancelled = true;  // the caller acts on the click; this pass still runs out
        }

        applyFieldKey(console, f, pendingKey, cancelled);

        if (pendingKey != kEnter) {
            pendingKey = kNoKey;
        } else if (f.text.empty()) {
            cancelled = true;
        }

        // A number is complete with its second digit.
        if (numeric && f.text.size() == 2) {
            pendingKey = kEnter;
        }

        const bool accepted =
            pendingKey == kEnter && (numeric ? f.text.size() == 2 : !f.text.empty());
        if (cancelled || accepted) {
            result.end = clicked     ? FieldEnd::clicked
                         : cancelled ? FieldEnd::cancelled
                                     : FieldEnd::accepted;
            break;
        }

        // Nothing to do until the user acts: sleep with the cursor on the edit position.
        if (!inputWaiting(console)) {
            waitForInput(console, -1);
        }
    }

    dropRestOfPaste(console);
    result.text = std::move(f.text);
    return result;
}

}  // namespace rink
