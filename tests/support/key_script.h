#pragma once
// A compact way to write what the user does in a test: plain characters are
// ordinary keys; {L} {R} {I} {D} are Left, Right, Ins and Del; {B} {E} {X}
// are Backspace, Enter and Esc; {LP} and {RP} are a left and a right click at
// the pointer cell given; "|" lets 10 ms pass, so that what follows arrives
// in a later pass of whatever loop reads it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/scripted_backend.h"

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
        const std::string_view token = script.substr(i + 1, end - i - 1);
        i = end;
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
        } else if (token == "LP") {
            backend.click(column, row, 0);
        } else if (token == "RP") {
            backend.click(column, row, 1);
        } else {
            throw std::invalid_argument("unknown token in key script: " + std::string(token));
        }
    }
}

}  // namespace rink::test
