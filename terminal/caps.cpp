#include "terminal/caps.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <clocale>
#include <cstring>

#include "terminal/description.h"

namespace rink {

namespace {

std::string capability(const char* name) {
    const char* s = stringCapability(name);
    return s == nullptr ? std::string() : std::string(s);
}

}  // namespace

void readOutputCapabilities(TermCaps& caps) {
    struct Named {
        const char* name;
        std::string TermCaps::*field;
    };
    static constexpr Named kStrings[] = {
        {"cup", &TermCaps::cup},     {"hpa", &TermCaps::hpa},     {"vpa", &TermCaps::vpa},
        {"cuf", &TermCaps::cuf},     {"cub1", &TermCaps::cub1},   {"cud1", &TermCaps::cud1},
        {"csr", &TermCaps::csr},     {"ind", &TermCaps::ind},     {"indn", &TermCaps::indn},
        {"ri", &TermCaps::ri},       {"rin", &TermCaps::rin},     {"el", &TermCaps::el},
        {"clear", &TermCaps::clear}, {"sgr0", &TermCaps::sgr0},   {"bold", &TermCaps::bold},
        {"blink", &TermCaps::blink}, {"rev", &TermCaps::rev},     {"setaf", &TermCaps::setaf},
        {"setab", &TermCaps::setab}, {"civis", &TermCaps::civis}, {"cnorm", &TermCaps::cnorm},
        {"bel", &TermCaps::bel},     {"smcup", &TermCaps::smcup}, {"rmcup", &TermCaps::rmcup},
        {"smkx", &TermCaps::smkx},   {"rmkx", &TermCaps::rmkx},   {"smacs", &TermCaps::smacs},
        {"rmacs", &TermCaps::rmacs}, {"enacs", &TermCaps::enacs}, {"smglr", &TermCaps::smglr},
        {"mgc", &TermCaps::mgc},
    };
    for (const Named& named : kStrings) {
        caps.*named.field = capability(named.name);
    }
    // acsc pairs each VT100 line-drawing character with the terminal's own.
    const std::string pairs = capability("acsc");
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto vt100 = static_cast<unsigned char>(pairs[i]);
        const auto own = static_cast<unsigned char>(pairs[i + 1]);
        if (vt100 < caps.acs.size() && own > 0x20 && own < 0x7F) {
            caps.acs[vt100] = static_cast<char>(own);
        }
    }
    caps.backColourErase = tigetflag("bce") > 0;
    // Colours only where the description can set them the ANSI way, which is
    // the one way the painter sets them.
    caps.depth = caps.setaf.empty() || caps.setab.empty() ? ColourDepth::none
                                                          : colourDepthFor(tigetnum("colors"));
}

bool userLocaleIsUtf8() {
    static const bool utf8 = [] {
        std::setlocale(LC_CTYPE, "");
        return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    }();
    return utf8;
}

}  // namespace rink
