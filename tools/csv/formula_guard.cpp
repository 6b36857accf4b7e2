#include "tools/csv/formula_guard.h"

namespace rink {
namespace {

constexpr char kGuard = '\'';

bool needsGuard(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r'").find(text[0]) != std::string_view::npos;
}

}  // namespace

std::string guardedForSpreadsheet(std::string_view text) {
    return needsGuard(text) ? kGuard + std::string(text) : std::string(text);
}

std::string_view unguardedFromSpreadsheet(std::string_view text) {
    if (text.size() > 1 && text[0] == kGuard && needsGuard(text.substr(1))) {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace rink
