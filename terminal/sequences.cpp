#include "terminal/sequences.h"

namespace rink {

namespace {

constexpr std::uint32_t kEsc = 0x1B;
constexpr std::uint32_t kControlSequenceIntroducer = '[';
constexpr std::uint32_t kSingleShift = 'O';

// ECMA-48: parameter bytes 0x30..0x3F and intermediate bytes 0x20..0x2F come
// before the final byte 0x40..0x7E.
bool inSequenceBody(std::uint32_t ch) {
    return ch >= 0x20 && ch <= 0x3F;
}

bool isFinalByte(std::uint32_t ch) {
    return ch >= 0x40 && ch <= 0x7E;
}

}  // namespace

std::vector<TerminalCode> UnknownSequenceFilter::feed(TerminalCode code) {
    const bool esc = !code.isKeyCode && code.ch == kEsc;
    switch (state_) {
        case State::afterEsc:
            if (!code.isKeyCode && !esc) {
                // An Esc with more bytes right behind it opens a sequence the
                // library could not match; Alt with a key arrives the same way.
                state_ = code.ch == kControlSequenceIntroducer ? State::controlSequence
                         : code.ch == kSingleShift             ? State::singleShift
                                                               : State::plain;
                return {};
            }
            state_ = esc ? State::afterEsc : State::plain;
            return esc ? std::vector<TerminalCode>{{false, kEsc}}
                       : std::vector<TerminalCode>{{false, kEsc}, code};
        case State::controlSequence:
        case State::singleShift:
            // Some terminals put a modifier parameter after SS3 as well.
            if (!code.isKeyCode && inSequenceBody(code.ch)) {
                return {};
            }
            if (!code.isKeyCode && isFinalByte(code.ch)) {
                state_ = State::plain;
                return {};
            }
            break;
        case State::plain:
            break;
    }
    // A broken sequence ends where something that cannot belong to it arrives.
    state_ = esc ? State::afterEsc : State::plain;
    if (esc) {
        return {};
    }
    return {code};
}

std::optional<TerminalCode> UnknownSequenceFilter::settle() {
    const bool heldEsc = state_ == State::afterEsc;
    state_ = State::plain;
    if (heldEsc) {
        return TerminalCode{false, kEsc};
    }
    return std::nullopt;
}

}  // namespace rink
