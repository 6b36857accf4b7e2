#pragma once
// What terminals send and what it must mean: keys in their xterm, SS3,
// Linux-console, CSI-u and modifyOtherKeys forms with modifiers, pastes,
// mouse reports, sequences without a meaning here, replies terminals send
// unasked, the control strings they send as answers and what the same bytes
// are unasked, and 8-bit controls as single bytes in UTF-8.
// Shared by the parser's table tests, its fuzzer and the end-to-end tests.
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace rink::test {

struct InputCase {
    const char* name;
    std::string_view bytes;
    // The events, described as describeEvents writes them; empty for none.
    const char* events;
};

inline std::string describeEvent(const InputEvent& e) {
    const auto cell = [&] { return std::to_string(e.column) + "," + std::to_string(e.row); };
    const char* button = e.button == 0 ? "L " : "R ";
    switch (e.kind) {
        case InputEvent::Kind::key:
            return e.code == 0 ? "ext " + std::to_string(e.scan) : "key " + std::to_string(e.code);
        case InputEvent::Kind::paste:
            return (e.pasteStart ? "paste " : "pasted ") + std::to_string(e.code);
        case InputEvent::Kind::mousePress:
            return std::string("press ") + button + cell();
        case InputEvent::Kind::mouseRelease:
            return std::string("release ") + button + cell();
        case InputEvent::Kind::mouseMove:
            return "move " + cell();
        case InputEvent::Kind::wheel:
            return "wheel " + std::to_string(e.notches) + " " + cell();
    }
    return "?";
}

inline std::string describeEvents(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        out += (out.empty() ? "" : ", ") + describeEvent(e);
    }
    return out;
}

// Keys, and characters of more than one byte.
inline constexpr InputCase kKeyCases[] = {
    {"F1", "\x1bOP", "ext 59"},
    {"F2", "\x1bOQ", "ext 60"},
    {"F3", "\x1bOR", "ext 61"},
    {"F4", "\x1bOS", "ext 62"},
    {"F5", "\x1b[15~", "ext 63"},
    {"F6", "\x1b[17~", "ext 64"},
    {"F9", "\x1b[20~", "ext 67"},
    {"F10", "\x1b[21~", "ext 68"},
    {"F11", "\x1b[23~", "ext 133"},
    {"F12", "\x1b[24~", "ext 134"},
    {"LinuxF1", "\x1b[[A", "ext 59"},
    {"LinuxF5", "\x1b[[E", "ext 63"},
    {"Up", "\x1b[A", "ext 72"},
    {"UpApplication", "\x1bOA", "ext 72"},
    {"Down", "\x1b[B", "ext 80"},
    {"DownApplication", "\x1bOB", "ext 80"},
    {"Right", "\x1b[C", "ext 77"},
    {"Left", "\x1bOD", "ext 75"},
    {"Home", "\x1b[H", "ext 71"},
    {"HomeApplication", "\x1bOH", "ext 71"},
    {"HomeTilde", "\x1b[1~", "ext 71"},
    {"HomeTildeSeven", "\x1b[7~", "ext 71"},
    {"End", "\x1b[F", "ext 79"},
    {"EndTilde", "\x1b[4~", "ext 79"},
    {"PageUp", "\x1b[5~", "ext 73"},
    {"PageDown", "\x1b[6~", "ext 81"},
    {"Insert", "\x1b[2~", "ext 82"},
    {"Delete", "\x1b[3~", "ext 83"},
    {"ShiftUp", "\x1b[1;2A", "ext 72"},
    {"CtrlUp", "\x1b[1;5A", "ext 141"},
    {"AltDown", "\x1b[1;3B", "ext 160"},
    {"MetaUp", "\x1b[1;9A", "ext 152"},
    {"CtrlLeftAfterSs3", "\x1bO5D", "ext 115"},
    {"CtrlHome", "\x1b[1;5H", "ext 119"},
    {"ShiftF1", "\x1b[1;2P", "ext 84"},
    {"CtrlF4", "\x1b[1;5S", "ext 97"},
    {"AltF10", "\x1b[21;3~", "ext 113"},
    {"ShiftF12", "\x1b[24;2~", "ext 136"},
    {"CtrlPageDown", "\x1b[6;5~", "ext 118"},
    {"CtrlAltDelete", "\x1b[3;7~", "ext 163"},
    {"ShiftTab", "\x1b[Z", "ext 15"},
    {"KeypadEnter", "\x1bOM", "key 13"},
    {"KeypadZero", "\x1bOp", "key 48"},
    {"KeypadNine", "\x1bOy", "key 57"},
    {"KeypadPlus", "\x1bOk", "key 43"},
    {"EscThenDown", "\x1b\x1b[B", "key 27, ext 80"},
    {"EscThenF1", "\x1b\x1bOP", "key 27, ext 59"},
    {"CsiUCtrlQ", "\x1b[113;5u", "key 17"},
    {"CsiUCtrlZ", "\x1b[122;5u", "key 26"},
    {"CsiUCtrlY", "\x1b[121;5u", "key 25"},
    {"CsiUCtrlF", "\x1b[102;5u", "key 6"},
    {"CsiUCtrlG", "\x1b[103;5u", "key 7"},
    {"CsiUCtrlShiftQ", "\x1b[113;6u", "key 17"},
    {"CsiUCtrlQWithCapsLock", "\x1b[113;69u", "key 17"},
    {"CsiUCtrlSpace", "\x1b[32;5u", "ext 3"},
    {"CsiUCtrlShiftZ", "\x1b[90;6u", "key 26"},
    {"CsiUShiftLetter", "\x1b[97;2u", "key 65"},
    {"CsiULetter", "\x1b[97u", "key 97"},
    {"CsiUSemicolon", "\x1b[59;1u", "key 59"},
    {"CsiUEnter", "\x1b[13u", "key 13"},
    {"CsiUEsc", "\x1b[27u", "key 27"},
    {"CsiUBackspace", "\x1b[127u", "key 8"},
    {"CsiUEAcute", "\x1b[233u", "key 130"},
    {"ModifyOtherKeysCtrlQ", "\x1b[27;5;113~", "key 17"},
    {"ModifyOtherKeysCtrlZ", "\x1b[27;5;122~", "key 26"},
    {"ModifyOtherKeysCtrlY", "\x1b[27;5;121~", "key 25"},
    {"ModifyOtherKeysCtrlF", "\x1b[27;5;102~", "key 6"},
    {"ModifyOtherKeysCtrlG", "\x1b[27;5;103~", "key 7"},
    {"ModifyOtherKeysCtrlShiftQ", "\x1b[27;6;81~", "key 17"},
    {"ModifyOtherKeysShiftLetter", "\x1b[27;2;65~", "key 65"},
    {"ModifyOtherKeysCtrlEnter", "\x1b[27;5;13~", "key 13"},
    {"C1CsiUp",
     "\xc2\x9b"
     "A",
     "ext 72"},
    {"C1Ss3F1",
     "\xc2\x8f"
     "P",
     "ext 59"},
    {"EAcute", "\xc3\xa9", "key 130"},
    {"BoxDrawing", "\xe2\x94\x82", "key 179"},
    {"EuroSignIsNotInTheCodePage", "\xe2\x82\xac", ""},
    {"CharacterBeyondTheCodePage", "\xc4\x89", ""},
};

// Single bytes typed on their own.
inline constexpr InputCase kByteCases[] = {
    {"Return", "\r", "key 13"},      {"LineFeed", "\n", "key 13"},
    {"DeleteByte", "\x7f", "key 8"}, {"BackspaceByte", "\b", "key 8"},
    {"Tab", "\t", "key 9"},          {"Letter", "a", "key 97"},
    {"Semicolon", ";", "key 59"},    {"CtrlAt", std::string_view("\0", 1), "ext 3"},
    {"CtrlC", "\x03", "key 3"},      {"CtrlF", "\x06", "key 6"},
    {"CtrlG", "\x07", "key 7"},      {"CtrlQ", "\x11", "key 17"},
    {"CtrlX", "\x18", "key 24"},     {"CtrlY", "\x19", "key 25"},
    {"CtrlZ", "\x1a", "key 26"},
};

inline constexpr InputCase kMouseCases[] = {
    {"SgrPressLeft", "\x1b[<0;10;5M", "press L 10,5"},
    {"SgrReleaseLeft", "\x1b[<0;10;5m", "release L 10,5"},
    {"SgrPressRight", "\x1b[<2;33;7M", "press R 33,7"},
    {"SgrReleaseRight", "\x1b[<2;33;7m", "release R 33,7"},
    {"SgrShiftedPress", "\x1b[<4;10;5M", "press L 10,5"},
    {"SgrDrag", "\x1b[<32;11;6M", "move 11,6"},
    {"SgrRightDrag", "\x1b[<34;12;6M", "move 12,6"},
    {"SgrWheelUp", "\x1b[<64;40;12M", "wheel -1 40,12"},
    {"SgrWheelDown", "\x1b[<65;40;12M", "wheel 1 40,12"},
    {"SgrWheelSideways", "\x1b[<66;40;12M", ""},
    {"SgrWheelOutside", "\x1b[<65;90;12M", ""},
    {"SgrMiddlePress", "\x1b[<1;10;5M", ""},
    {"SgrMiddleRelease", "\x1b[<1;10;5m", ""},
    {"SgrButtonEight", "\x1b[<128;10;5M", ""},
    {"SgrPressRightOfTheScreen", "\x1b[<0;81;5M", ""},
    {"SgrPressBelowTheScreen", "\x1b[<0;10;26M", ""},
    {"SgrReleaseOutside", "\x1b[<0;120;40m", "release L 80,25"},
    {"SgrDragOutside", "\x1b[<32;200;3M", "move 80,3"},
    {"SgrDragAtColumnZero", "\x1b[<32;0;5M", "move 1,5"},
    {"SgrCoordinatesThatWouldWrap", "\x1b[<32;4294967297;1M", "move 80,1"},
    {"X10Press", "\x1b[M *%", "press L 10,5"},
    {"X10RightPress", "\x1b[M\"*%", "press R 10,5"},
    {"X10Click", "\x1b[M *%\x1b[M#*%", "press L 10,5, release L 10,5"},
    {"X10ReleaseWithNothingHeld", "\x1b[M#*%", ""},
    {"X10Drag", "\x1b[M@+%", "move 11,5"},
    {"X10WheelDown", "\x1b[Ma*%", "wheel 1 10,5"},
    {"X10PressFarRight", "\x1b[M \xb4%", ""},
    {"X10DragFarRight", "\x1b[M@\xb4%", "move 80,5"},
    {"X10ColumnBeyondOneByte", "\x1b[M \x10%", ""},
    {"DecimalPress", "\x1b[32;10;5M", "press L 10,5"},
};

// Sequences that mean nothing here: dropped whole.
inline constexpr InputCase kDroppedCases[] = {
    {"AltLetter",
     "\x1b"
     "a",
     ""},
    {"AltSemicolon", "\x1b;", ""},
    {"AltEnter", "\x1b\r", ""},
    {"AltEAcute", "\x1b\xc3\xa9", ""},
    {"CursorPositionReport", "\x1b[12;40R", ""},
    {"CursorPositionReportAtTheTop", "\x1b[1;1R", ""},
    {"UnknownTildeKey", "\x1b[99~", ""},
    {"ModifiedShiftTab", "\x1b[1;5Z", ""},
    {"DeviceAttributes", "\x1b[?62;1;6c", ""},
    {"CsiUAltLetter", "\x1b[97;3u", ""},
    {"CsiUSuperLetter", "\x1b[97;9u", ""},
    {"CsiUKeyRelease", "\x1b[97;5:3u", ""},
    {"CsiUFunctionalKey", "\x1b[57399u", ""},
    {"CsiUWithoutCode", "\x1b[;5u", ""},
    {"KeyboardFlagsReply", "\x1b[?1u", ""},
    {"ModifyOtherKeysAltLetter", "\x1b[27;3;97~", ""},
    // Ctrl or Super with a printable key that has no control code of its
    // own: no key at all, not the bare character (Ctrl+; is not F1's ';').
    {"CsiUCtrlDigit", "\x1b[49;5u", ""},
    {"CsiUCtrlSemicolon", "\x1b[59;5u", ""},
    {"CsiUCtrlShiftLessThan", "\x1b[60;6u", ""},
    {"CsiUCtrlQuestionMark", "\x1b[63;5u", ""},
    {"CsiUCtrlEAcute", "\x1b[233;5u", ""},
    {"CsiUSuperQ", "\x1b[113;9u", ""},
    {"CsiUSuperSemicolon", "\x1b[59;9u", ""},
    {"ModifyOtherKeysCtrlSemicolon", "\x1b[27;5;59~", ""},
    {"ModifyOtherKeysCtrlDigit", "\x1b[27;5;49~", ""},
    {"ModifyOtherKeysCtrlEquals", "\x1b[27;5;61~", ""},
    {"ModifyOtherKeysSuperF", "\x1b[27;9;102~", ""},
    // A mode report nobody asked for (typed, or sent by a multiplexer).
    {"UnaskedMarginModeReport", "\x1b[?69;1$y", ""},
    {"ModifyOtherKeysTooFewParameters", "\x1b[27;5~", ""},
    {"PasteEndAlone", "\x1b[201~", ""},
    {"FocusIn", "\x1b[I", ""},
    {"CharacterSet", "\x1b(B", ""},
    {"UnknownSs3", "\x1bOz", ""},
    {"SubParameters", "\x1b[1;5:1A", ""},
    {"PrivateCursorKey", "\x1b[?1A", ""},
    {"IntermediateInKey", "\x1b[1 A", ""},
    {"TooManyParameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17A", ""},
    {"ModifierOutOfRange", "\x1b[1;99A", ""},
};

// Replies terminals send unasked or late.
inline constexpr InputCase kReplyCases[] = {
    {"C1CsiInUtf8", "\xc2\x9b?64;1;22c", ""},
    {"CursorPositionReportLate", "\x1b[24;80R", ""},
};

// Control strings, as a terminal answers with them: dropped whole while the
// program waits for such an answer.
inline constexpr InputCase kStringAnswerCases[] = {
    {"Osc10WithBel", "\x1b]10;rgb:d0d0/d0d0/d0d0\x07", ""},
    {"Osc10WithSt", "\x1b]10;rgb:d0d0/d0d0/d0d0\x1b\\", ""},
    {"Osc11WithBel", "\x1b]11;rgb:1a1a/2b2b/3c3c\x07", ""},
    {"Osc11WithSt", "\x1b]11;rgb:1a1a/2b2b/3c3c\x1b\\", ""},
    {"DcsVersion", "\x1bP>|Emulator 1.2.3; <M>\x1b\\", ""},
    {"DcsStatus", "\x1bP1$r0;1;44m\x1b\\", ""},
    {"Apc", "\x1b_Gi=31;OK\x1b\\", ""},
    {"Pm", "\x1b^private; message <=>\x1b\\", ""},
    {"Sos", "\x1bXstart of string;M\x1b\\", ""},
    {"C1OscInUtf8",
     "\xc2\x9d"
     "11;rgb:0/0/0\xc2\x9c",
     ""},
    {"TitleInUtf8", "\x1b]lZ\xc3\xbcrich; A<B>\x1b\\", ""},
    {"RawOscWithBel",
     "\x9d"
     "0;foo\x07",
     ""},
    {"RawOscWithSt",
     "\x9d"
     "0;foo\x9c",
     ""},
    {"RawOscWithEscSt",
     "\x9d"
     "0;foo\x1b\\",
     ""},
    {"RawDcs",
     "\x90"
     "1$r0m\x9c",
     ""},
    {"RawSos",
     "\x98"
     "text;M\x9c",
     ""},
    {"RawPm",
     "\x9e"
     "private <=>\x9c",
     ""},
    {"RawApc",
     "\x9f"
     "Gi=1;OK\x1b\\",
     ""},
    {"RawOscAfterEsc",
     "\x1b\x9d"
     "0;x\x07",
     ""},
    {"RawC1InsideAString",
     "\x9d"
     "0;a\x85"
     "b\x9b"
     "c\x07",
     ""},
};

// The same openers when no answer is awaited: ESC and the character are
// Alt with it (dropped), an 8-bit opener means nothing, and what follows is
// typed.
inline constexpr InputCase kUnaskedStringCases[] = {
    {"AltShiftPThenAName", "\x1bPAnn Lee\r",
     "key 65, key 110, key 110, key 32, key 76, key 101, key 101, key 13"},
    {"AltRightBracketThenALetter", "\x1b]x", "key 120"},
    {"AltXThenALetter", "\x1bXy", "key 121"},
    {"AltCaretThenALetter", "\x1b^y", "key 121"},
    {"AltUnderscoreThenCtrlQ", "\x1b_\x11", "key 17"},
    {"UnaskedOscIsTyped", "\x1b]11;a\x07", "key 49, key 49, key 59, key 97, key 7"},
    {"UnaskedDcsWithSt", "\x1bP1$r\x1b\\q", "key 49, key 36, key 114, key 113"},
    {"UnaskedC1OscInUtf8",
     "\xc2\x9d"
     "ab\xc2\x9c"
     "c",
     "key 97, key 98, key 99"},
    {"UnaskedRawOsc",
     "\x9d"
     "0;a\x07",
     "key 48, key 59, key 97, key 7"},
    {"UnaskedRawApcWithEscSt",
     "\x9f"
     "G\x1b\\",
     "key 71"},
    {"UnaskedRawOscAfterEsc",
     "\x1b\x9d"
     "x",
     "key 120"},
};

// Bracketed pastes: their characters as paste events, never keys; what
// else is inside is dropped.
inline constexpr InputCase kPasteCases[] = {
    {"PasteOfText", "\x1b[200~hi\x1b[201~", "paste 104, pasted 105"},
    {"PasteOfCommandCharacters", "\x1b[200~;<=>\x1b[201~",
     "paste 59, pasted 60, pasted 61, pasted 62"},
    {"PasteWithControls", "\x1b[200~a\r\nb\t\x1b[201~",
     "paste 97, pasted 13, pasted 13, pasted 98, pasted 9"},
    {"PasteWithKeys", "\x1b[200~\x1b[21~\x1bOP\x1b[B\x1b\x1b[113;5u\x1b[201~", ""},
    {"PasteWithLoneEsc", "\x1b[200~\x1b\x1b[201~", ""},
    {"PasteWithMouseReports", "\x1b[200~\x1b[<0;10;5M\x1b[M *%x\x1b[201~", "paste 120"},
    {"PasteWithAString", "\x1b[200~\x1b]0;x\x07y\x1b[201~",
     "paste 48, pasted 59, pasted 120, pasted 7, pasted 121"},
    {"PasteWithAnUnendedString", "\x1b[200~\x1bPab\x1b[201~", "paste 97, pasted 98"},
    {"PasteOfUtf8", "\x1b[200~\xc3\xa9\xe2\x80\x9d\xc3\x9f\x1b[201~", "paste 130, pasted 225"},
    {"PasteWithCtrlAt", std::string_view("\x1b[200~\0a\x1b[201~", 14), "paste 97"},
    {"PasteInsideAPaste", "\x1b[200~a\x1b[200~b\x1b[201~", "paste 97, pasted 98"},
    {"EmptyPaste", "\x1b[200~\x1b[201~", ""},
    {"PasteInC1",
     "\xc2\x9b"
     "200~z\xc2\x9b"
     "201~",
     "paste 122"},
};

// 8-bit controls as single bytes in a UTF-8 locale: dropped with all that
// they open (strings only where one is awaited: kStringAnswerCases).
inline constexpr InputCase kC1ByteCases[] = {
    {"RawCsi",
     "\x9b"
     "12;40R",
     ""},
    {"RawCsiKey",
     "\x9b"
     "21~",
     ""},
    {"RawSs3",
     "\x8f"
     "P",
     ""},
    {"RawX10Report",
     "\x9b"
     "M *%",
     ""},
    {"RawOtherC1", "\x85", ""},
    {"RawSt", "\x9c", ""},
};

}  // namespace rink::test
