#include "terminal/description.h"

// term.h defines a macro for every capability name; it is kept to this file.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "console/key_codes.h"

namespace rink {

namespace {

struct KeyName {
    const char* name;
    std::uint8_t code;
    std::uint8_t scan;
};

// The keys that have a DOS code, by their capability names.
constexpr std::array<KeyName, 24> kKeyNames = {{
    {"kf1", 0, 59},   {"kf2", 0, 60},   {"kf3", 0, 61},   {"kf4", 0, 62},         {"kf5", 0, 63},
    {"kf6", 0, 64},   {"kf7", 0, 65},   {"kf8", 0, 66},   {"kf9", 0, 67},         {"kf10", 0, 68},
    {"kf11", 0, 133}, {"kf12", 0, 134}, {"khome", 0, 71}, {"kcuu1", 0, 72},       {"kpp", 0, 73},
    {"kcub1", 0, 75}, {"kcuf1", 0, 77}, {"kend", 0, 79},  {"kcud1", 0, 80},       {"knp", 0, 81},
    {"kich1", 0, 82}, {"kdch1", 0, 83}, {"kcbt", 0, 15},  {"kent", kEnterKey, 0},
}};

}  // namespace

// tigetstr answers -1, cast to a pointer, for a name that is not a string capability.
const char* stringCapability(const char* name) {
    const char* s = tigetstr(name);
    return reinterpret_cast<std::intptr_t>(s) == -1 ? nullptr : s;
}

std::string withoutPadding(std::string_view capability) {
    std::string out;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
            const std::size_t close = capability.find('>', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        out.push_back(capability[i]);
    }
    return out;
}

bool describesMouse() {
    const char* const report = stringCapability("kmous");
    return report != nullptr && *report != '\0';
}

TermCaps readTermCaps() {
    TermCaps caps;
    for (const KeyName& k : kKeyNames) {
        const char* s = stringCapability(k.name);
        // A single control byte stays the control key; only ESC sequences
        // are key strings here.
        if (s != nullptr && s[0] == '\033' && std::strlen(s) >= 2) {
            caps.keys.push_back({s, k.code, k.scan});
        }
    }
    caps.mouse = describesMouse();
    const char* report = stringCapability("kmous");
    caps.xtermMouse = report != nullptr && std::strncmp(report, "\033[", 2) == 0;
    readOutputCapabilities(caps);
    return caps;
}

bool terminalDescriptionHasMouse() {
    return lookUpTerminalDescription().mouse;
}

DescriptionFacts lookUpTerminalDescription() {
    TERMINAL* const previous = cur_term;
    int error = 0;
    // With an error pointer setupterm reports a missing or unknown $TERM
    // instead of ending the process.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        set_curterm(previous);
        return {};
    }
    const char* const cup = stringCapability("cup");
    const DescriptionFacts facts{true, describesMouse(), cup != nullptr && *cup != '\0'};
    TERMINAL* const looked = set_curterm(previous);
    del_curterm(looked);
    return facts;
}

}  // namespace rink
