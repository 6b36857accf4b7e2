#include "terminal/key_decoder.h"

#include <algorithm>

#include "console/input_port.h"
#include "console/key_codes.h"
#include "console/video_buffer.h"
#include "cp437/cp437.h"

namespace rink {

namespace {

constexpr char32_t kDelete = 0x7F;

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8. Alt (or
// Meta) wins over Ctrl, Ctrl over Shift, as the DOS keyboard gives one code.
std::optional<InputEvent> extendedKey(NamedKey key, int modifier) {
    if (modifier < 1 || modifier > 16) {
        return std::nullopt;
    }
    const int bits = modifier - 1;
    KeyModifier held = KeyModifier::none;
    if ((bits & (2 | 8)) != 0) {
        held = KeyModifier::alt;
    } else if ((bits & 4) != 0) {
        held = KeyModifier::ctrl;
    } else if ((bits & 1) != 0) {
        held = KeyModifier::shift;
    }
    return keyEvent(dosKeyOf(key, held));
}

// F1 and the eleven after it.
NamedKey functionKey(int index) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + index);
}

// A parameter as a number; an empty or missing one has its default.
int param(const ControlSequence& s, int index, int fallback) {
    if (index >= s.paramCount || s.params[static_cast<std::size_t>(index)] < 0) {
        return fallback;
    }
    return s.params[static_cast<std::size_t>(index)];
}

// The modifier of a key sequence: none; "1;m" (the xterm form); or, after
// SS3, a lone "m" as some terminals send it. Nothing when the parameters
// are anything else.
std::optional<int> modifierOf(const ControlSequence& s) {
    if (s.paramCount == 0) {
        return 1;
    }
    if (s.paramCount == 1 && s.kind == ControlSequence::Kind::ss3) {
        return param(s, 0, 1);
    }
    if (s.paramCount == 2 && param(s, 0, 1) == 1) {
        return param(s, 1, 1);
    }
    return std::nullopt;
}

// CSI n ~ and CSI n ; m ~.
std::optional<InputEvent> tildeKey(const ControlSequence& s) {
    if (s.paramCount < 1 || s.paramCount > 2) {
        return std::nullopt;
    }
    const int modifier = param(s, 1, 1);
    switch (param(s, 0, 0)) {
        case 1:
        case 7:
            return extendedKey(NamedKey::home, modifier);
        case 2:
            return extendedKey(NamedKey::ins, modifier);
        case 3:
            return extendedKey(NamedKey::del, modifier);
        case 4:
        case 8:
            return extendedKey(NamedKey::end, modifier);
        case 5:
            return extendedKey(NamedKey::pageUp, modifier);
        case 6:
            return extendedKey(NamedKey::pageDown, modifier);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return extendedKey(functionKey(param(s, 0, 0) - 11), modifier);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return extendedKey(functionKey(param(s, 0, 0) - 17 + 5), modifier);
        case 23:
            return extendedKey(NamedKey::f11, modifier);
        case 24:
            return extendedKey(NamedKey::f12, modifier);
        default:
            return std::nullopt;
    }
}

// A key named by its character, as the CSI-u form (CSI code ; m u) and
// xterm's modifyOtherKeys (CSI 27 ; m ; code ~) send it, made what plain
// typing makes of it: Ctrl turns a letter, @ [ \ ] ^ _ and the space into
// their control codes, and leaves Enter, Tab, Esc and Backspace as they are;
// Ctrl with any other printable character is no key at all (Ctrl+; is not
// the ';' that saves). Shift makes a small letter a capital. Alt, Meta, Super
// and Hyper with a key are dropped, as ESC and a character are; Caps Lock
// and Num Lock (64 and 128) change nothing.
std::optional<InputEvent> keyOfCharacterCode(int code, int modifier) {
    constexpr int kShift = 1;
    constexpr int kCtrl = 4;
    constexpr int kLocks = 64 | 128;
    constexpr int kMaxModifier = 256;
    if (code < 0 || code >= ControlSequence::kParamCeiling || modifier < 1 ||
        modifier > kMaxModifier) {
        return std::nullopt;
    }
    const int bits = (modifier - 1) & ~kLocks;
    if ((bits & ~(kShift | kCtrl)) != 0) {
        return std::nullopt;
    }
    auto c = static_cast<char32_t>(code);
    if ((bits & kCtrl) != 0) {
        if (c >= 'a' && c <= 'z') {
            c -= 'a' - 1;
        } else if (c >= '@' && c <= '_') {
            c -= '@';
        } else if (c == ' ') {
            c = 0;
        } else if (c > ' ' && c != kDelete) {
            return std::nullopt;
        }
    } else if ((bits & kShift) != 0 && c >= 'a' && c <= 'z') {
        c -= 'a' - 'A';
    }
    return keyOfCharacter(c);
}

std::optional<NamedKey> cursorKey(std::uint8_t final) {
    switch (final) {
        case 'A':
            return NamedKey::up;
        case 'B':
            return NamedKey::down;
        case 'C':
            return NamedKey::right;
        case 'D':
            return NamedKey::left;
        case 'H':
            return NamedKey::home;
        case 'F':
            return NamedKey::end;
        default:
            return std::nullopt;
    }
}

// The numeric keypad in application mode: SS3 p..y are the digits, and the
// operators and Enter have letters of their own.
std::optional<InputEvent> keypadKey(std::uint8_t final) {
    if (final >= 'p' && final <= 'y') {
        return keyEvent(static_cast<std::uint8_t>('0' + final - 'p'));
    }
    switch (final) {
        case 'M':
            return keyEvent(kEnterKey);
        case 'j':
            return keyEvent('*');
        case 'k':
            return keyEvent('+');
        case 'l':
            return keyEvent(',');
        case 'm':
            return keyEvent('-');
        case 'n':
            return keyEvent('.');
        case 'o':
            return keyEvent('/');
        case 'X':
            return keyEvent('=');
        default:
            return std::nullopt;
    }
}

std::optional<InputEvent> csiOrSs3Key(const ControlSequence& s) {
    const bool ss3 = s.kind == ControlSequence::Kind::ss3;
    if (const auto cursor = cursorKey(s.final)) {
        const auto modifier = modifierOf(s);
        return modifier ? extendedKey(*cursor, *modifier) : std::nullopt;
    }
    if (s.final >= 'P' && s.final <= 'S') {
        // CSI 1;m R is also how a cursor position report looks: only the
        // form with a real modifier is taken as a key.
        const auto modifier = modifierOf(s);
        if (!modifier || (!ss3 && (s.paramCount != 2 || *modifier < 2))) {
            return std::nullopt;
        }
        return extendedKey(functionKey(s.final - 'P'), *modifier);
    }
    if (ss3) {
        return s.paramCount == 0 ? keypadKey(s.final) : std::nullopt;
    }
    if (s.final == 'u' && (s.paramCount == 1 || s.paramCount == 2)) {
        return keyOfCharacterCode(param(s, 0, -1), param(s, 1, 1));
    }
    constexpr int kModifyOtherKeys = 27;
    if (s.final == '~' && s.paramCount == 3 && param(s, 0, 0) == kModifyOtherKeys) {
        return keyOfCharacterCode(param(s, 2, -1), param(s, 1, 1));
    }
    if (s.final == '~') {
        return tildeKey(s);
    }
    if (s.final == 'Z' && s.paramCount == 0) {
        return keyEvent(dosKeyOf(NamedKey::tabKey, KeyModifier::shift));
    }
    return std::nullopt;
}

void push(std::vector<InputEvent>& out, InputEvent::Kind kind, int button, int column, int row) {
    InputEvent e;
    e.kind = kind;
    e.button = static_cast<std::uint8_t>(button);
    e.column = column;
    e.row = row;
    out.push_back(e);
}

bool onScreen(int column, int row) {
    return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

}  // namespace

std::optional<InputEvent> keyOfCharacter(char32_t ch) {
    // Terminals send Enter as CR or LF and Backspace as DEL or BS.
    if (ch == '\r' || ch == '\n') {
        return keyEvent(kEnterKey);
    }
    if (ch == kDelete || ch == kBackspaceKey) {
        return keyEvent(kBackspaceKey);
    }
    if (ch == 0) {
        return keyEvent(kExtendedKey, kCtrlAtScan);  // Ctrl-@, as the DOS keyboard gives it
    }
    if (ch < 0x20) {
        return keyEvent(static_cast<std::uint8_t>(ch));
    }
    if (const auto code = cp437FromUnicode(ch)) {
        return keyEvent(*code);
    }
    return std::nullopt;
}

std::optional<InputEvent> keyOfSequence(const ControlSequence& s) {
    if (s.malformed || s.marker != 0 || s.intermediates != 0) {
        return std::nullopt;
    }
    switch (s.kind) {
        case ControlSequence::Kind::csi:
        case ControlSequence::Kind::ss3:
            return csiOrSs3Key(s);
        case ControlSequence::Kind::bracketed:
            if (s.final >= 'A' && s.final <= 'E') {
                return extendedKey(functionKey(s.final - 'A'), 1);
            }
            return std::nullopt;
        case ControlSequence::Kind::escape:
            // Alt with a key; the description's own two-byte keys are looked
            // up before this.
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ModeReport> modeReportOf(const ControlSequence& s) {
    if (s.kind != ControlSequence::Kind::csi || s.malformed || s.marker != '?' ||
        s.intermediates != 1 || s.intermediate != '$' || s.final != 'y' || s.paramCount != 2 ||
        s.params[0] < 0 || s.params[1] < 0) {
        return std::nullopt;
    }
    return ModeReport{s.params[0], s.params[1]};
}

bool mouseReportOf(const ControlSequence& s, MouseReport& report) {
    if (s.kind != ControlSequence::Kind::csi || s.malformed || s.intermediates != 0 ||
        s.paramCount != 3) {
        return false;
    }
    const bool sgr = s.marker == '<' && (s.final == 'M' || s.final == 'm');
    // The decimal form without '<' counts its button code from 32, as X10 does.
    const bool decimal = s.marker == 0 && s.final == 'M';
    if (!sgr && !decimal) {
        return false;
    }
    report.button = param(s, 0, 0) - (decimal ? 32 : 0);
    report.column = param(s, 1, 0);
    report.row = param(s, 2, 0);
    report.sgr = sgr;
    report.released = s.final == 'm';
    return true;
}

void eventsOfMouseReport(const MouseReport& r, HeldButtons& held, std::vector<InputEvent>& out) {
    using Kind = InputEvent::Kind;
    if (r.button < 0 || (r.button & 128) != 0) {
        return;  // buttons 8 and up
    }
    const int column = std::clamp(r.column, 1, kScreenColumns);
    const int row = std::clamp(r.row, 1, kScreenRows);
    const int low = r.button & 3;
    if ((r.button & 64) != 0) {
        // The wheel: 64 away from the user, 65 towards; 66 and 67 sideways.
        if (low < 2 && !r.released && (r.button & 32) == 0 && onScreen(r.column, r.row)) {
            InputEvent e;
            e.kind = Kind::wheel;
            e.column = r.column;
            e.row = r.row;
            e.notches = low == 0 ? -1 : 1;
            out.push_back(e);
        }
        return;
    }
    if ((r.button & 32) != 0) {
        push(out, Kind::mouseMove, 0, column, row);
        return;
    }
    if (!r.sgr && low == 3) {
        // A release that does not say which button: whichever were held.
        if (held.left) {
            push(out, Kind::mouseRelease, 0, column, row);
        }
        if (held.right) {
            push(out, Kind::mouseRelease, 1, column, row);
        }
        held = {};
        return;
    }
    if (low != 0 && low != 2) {
        return;  // the middle button
    }
    const int button = low == 0 ? 0 : 1;
    if (r.sgr && r.released) {
        push(out, Kind::mouseRelease, button, column, row);
        return;
    }
    // A press outside the screen did not happen there; a release or a move
    // still counts at the nearest cell, so that a held button comes up.
    if (!onScreen(r.column, r.row)) {
        return;
    }
    (button == 0 ? held.left : held.right) = true;
    push(out, Kind::mousePress, button, r.column, r.row);
}

}  // namespace rink
