#pragma once
// A compact way to write what the user does in a test: plain characters are
// ordinary keys; {L} {R} {I} {D} are Left, Right, Ins and Del; {B} {E} {X}
// are Backspace, Enter and Esc; {F1} {F2} {F3} {F4} {F5} {F10}, {UP} {DN} {PU} {PD}
// are the function, arrow and page keys; {LP} and {RP} are a left and a
// right click at the cell given to playScript, {LP c r} and {RP c r} at
// column c, row r; {WU} and {WD} a wheel notch up and down, {WU c r} at a
// cell; {CF} {CG} {CQ} {CY} {CZ} are Ctrl-F, G, Q, Y and Z; {TAB} {STAB}
// {HOME} {END} are Tab, Shift-Tab, Home and End; "|" lets 10 ms pass, so that what
// follows arrives in a later pass of whatever loop reads it.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/scripted_backend.h"

namespace rink::test {

inline void playScript(ScriptedBackend& backend, std::string_view script, int column = 40,
                       int row = 12) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char ch = script[i];
        if (ch == '|') {
            backend.advance(10);
            continue;
        }
        if (ch != '{') {
            backend.key(static_cast<std::uint8_t>(ch));
            continue;
        }
        const std::size_t end = script.find('}', i);
        if (end == std::string_view::npos) {
            throw std::invalid_argument("unclosed token in key script");
        }
        std::string_view token = script.substr(i + 1, end - i - 1);
        i = end;
        int c = column;
        int r = row;
        if (const std::size_t blank = token.find(' '); blank != std::string_view::npos) {
            const std::string where(token.substr(blank + 1));
            if (std::sscanf(where.c_str(), "%d %d", &c, &r) != 2) {
                throw std::invalid_argument("bad cell in key script: " + where);
            }
            token = token.substr(0, blank);
        }
        if (token == "L") {
            backend.extended(75);
        } else if (token == "R") {
            backend.extended(77);
        } else if (token == "I") {
            backend.extended(82);
        } else if (token == "D") {
            backend.extended(83);
        } else if (token == "B") {
            backend.key(8);
        } else if (token == "E") {
            backend.key(13);
        } else if (token == "X") {
            backend.key(27);
        } else if (token == "F1") {
            backend.extended(59);
        } else if (token == "F2") {
            backend.extended(60);
        } else if (token == "F3") {
            backend.extended(61);
        } else if (token == "F4") {
            backend.extended(62);
        } else if (token == "F5") {
            backend.extended(63);
        } else if (token == "F10") {
            backend.extended(68);
        } else if (token == "TAB") {
            backend.key(9);
        } else if (token == "STAB") {
            backend.extended(15);
        } else if (token == "HOME") {
            backend.extended(71);
        } else if (token == "END") {
            backend.extended(79);
        } else if (token == "UP") {
            backend.extended(72);
        } else if (token == "DN") {
            backend.extended(80);
        } else if (token == "PU") {
            backend.extended(73);
        } else if (token == "PD") {
            backend.extended(81);
        } else if (token == "LP") {
            backend.click(c, r, 0);
        } else if (token == "RP") {
            backend.click(c, r, 1);
        } else if (token == "WU") {
            backend.wheel(c, r, -1);
        } else if (token == "WD") {
            backend.wheel(c, r, 1);
        } else if (token == "CF") {
            backend.key(0x06);
        } else if (token == "CG") {
            backend.key(0x07);
        } else if (token == "CQ") {
            backend.key(0x11);
        } else if (token == "CY") {
            backend.key(0x19);
        } else if (token == "CZ") {
            backend.key(0x1A);
        } else {
            throw std::invalid_argument("unknown token in key script: " + std::string(token));
        }
    }
}

}  // namespace rink::test
