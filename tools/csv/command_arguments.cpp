/*
 * Sorts a command's arguments into operands and options in one pass from left to right, guided by
 * the command's table. The pass stops at the first misuse, so a result with a misuse holds only
 * what came before it, and callers test misuse before they use the rest. Counting too few operands
 * has to wait until the pass is over.
 */
#include "tools/csv/command_arguments.h"

#include <algorithm>

namespace rink::tool {

bool CommandArguments::has(std::string_view name) const {
    return value(name) != nullptr;
}

const std::string* CommandArguments::value(std::string_view name) const {
    const std::string* found = nullptr;
    // The search runs on past a match so that the last value given wins: after "--keep 3 --keep 5"
    // it finds "5".
    for (const auto& [given, value] : options) {
        if (given == name) {
            found = &value;
        }
    }
    return found;
}

namespace {

std::string strayText(const CommandSyntax& syntax, const std::string& arg) {
    switch (syntax.stray) {
        case Stray::unknownOption:
            return "unknown option \"" + arg + "\"";
        case Stray::unexpectedArgument:
            return "unexpected argument \"" + arg + "\"";
        case Stray::operands:
            break;
    }
    return std::string(syntax.operandsMisuse);
}

}  // namespace

CommandArguments parseCommandArguments(const std::vector<std::string>& args,
                                       const CommandSyntax& syntax) {
    CommandArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto rule =
            std::ranges::find(syntax.options, std::string_view(arg), &OptionRule::name);
        if (rule != syntax.options.end()) {
            // Each option recorded so far is looked up in the table again for its group. That
            // search cannot fail, because only names from the table are recorded.
            const bool again =
                !rule->group.empty() && std::ranges::any_of(parsed.options, [&](const auto& given) {
                    const auto other =
                        std::ranges::find(syntax.options, given.first, &OptionRule::name);
                    return other->group == rule->group;
                });
            std::string value;
            if (rule->takesValue) {
                if (i + 1 == args.size() || again) {
                    parsed.misuse = rule->misuse;
                    return parsed;
                }
                // Stepping i here keeps the value from being read as an argument of its own, so a
                // value may start with '-'.
                value = args[++i];
                if (rule->valid != nullptr && !rule->valid(value)) {
                    parsed.misuse = rule->misuse;
                    return parsed;
                }
            } else if (again) {
                parsed.misuse = rule->misuse;
                return parsed;
            }
            // The recorded name is a view of the table's text, which must outlive the result.
            parsed.options.emplace_back(rule->name, std::move(value));
        } else if ((arg.starts_with('-') && !(syntax.dashIsOperand && arg == "-")) ||
                   (syntax.stray == Stray::unexpectedArgument &&
                    parsed.operands.size() == syntax.mostOperands)) {
            // Only Stray::unexpectedArgument stops at the first operand too many and names it;
            // otherwise surplus operands are collected and the count below rejects them.
            parsed.misuse = strayText(syntax, arg);
            return parsed;
        } else {
            parsed.operands.push_back(arg);
        }
    }
    if (parsed.operands.size() < syntax.fewestOperands ||
        parsed.operands.size() > syntax.mostOperands) {
        parsed.misuse = syntax.operandsMisuse;
    }
    return parsed;
}

}  // namespace rink::tool
