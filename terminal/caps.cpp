#include "terminal/caps.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <clocale>
#include <cstring>
#include <string_view>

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

TermCaps builtInTermCaps() {
    TermCaps caps;
    caps.mouse = true;
    caps.xtermMouse = true;
    caps.cup = "\033[%i%p1%d;%p2%dH";
    caps.hpa = "\033[%i%p1%dG";
    caps.vpa = "\033[%i%p1%dd";
    caps.cuf = "\033[%p1%dC";
    caps.cub1 = "\b";
    caps.cud1 = "\n";
    caps.csr = "\033[%i%p1%d;%p2%dr";
    caps.ind = "\n";
    caps.indn = "\033[%p1%dS";
    caps.ri = "\033M";
    caps.rin = "\033[%p1%dT";
    caps.el = "\033[K";
    caps.clear = "\033[H\033[2J";
    caps.sgr0 = "\033(B\033[m";
    caps.bold = "\033[1m";
    caps.blink = "\033[5m";
    caps.rev = "\033[7m";
    caps.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    caps.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    caps.civis = "\033[?25l";
    caps.cnorm = "\033[?25h";
    caps.bel = "\a";
    caps.smcup = "\033[?1049h";
    caps.rmcup = "\033[?1049l";
    caps.smkx = "\033[?1h\033=";
    caps.rmkx = "\033[?1l\033>";
    caps.smacs = "\033(0";
    caps.rmacs = "\033(B";
    // The VT100 line-drawing set, each character as itself.
    for (const char c : std::string_view("`afgijklmnopqrstuvwxyz{|}~")) {
        caps.acs[static_cast<unsigned char>(c)] = c;
    }
    caps.backColourErase = true;
    caps.depth = ColourDepth::sixteen;
    return caps;
}

bool userLocaleIsUtf8() {
    static const bool utf8 = [] {
        std::setlocale(LC_CTYPE, "");
        return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    }();
    return utf8;
}

}  // namespace rink
