#pragma once
// The arguments of a rinkwrt-csv command, read by one parser from a table of
// the command's options: what differs between commands is data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rink::tool {

// One option of a command.
struct OptionRule {
    std::string_view name;
    // It takes the next argument, whatever that is, as its value.
    bool takesValue = false;
    // The value's test; none takes any value.
    bool (*valid)(std::string_view value) = nullptr;
    // Options of one group exclude each other: a second one of the group (or
    // the same again) is misuse. Without a group an option may come again.
    std::string_view group;
    // The complaint when the value is missing or fails its test, or when the
    // group's option comes twice.
    std::string_view misuse;
};

// An option that takes no value; one of `group` when given one.
constexpr OptionRule flag(std::string_view name, std::string_view group = {},
                          std::string_view misuse = {}) {
    return {name, false, nullptr, group, misuse};
}

// An option that takes the next argument, when it passes `valid`.
constexpr OptionRule valued(std::string_view name, bool (*valid)(std::string_view),
                            std::string_view group, std::string_view misuse) {
    return {name, true, valid, group, misuse};
}

// What is said of an argument that starts with '-' and is no option of the table.
enum class Stray : std::uint8_t {
    unknownOption,       // unknown option "X"
    unexpectedArgument,  // unexpected argument "X"; an operand past the last one too
    operands,            // the operands' complaint
};

struct CommandSyntax {
    std::span<const OptionRule> options;
    std::size_t fewestOperands = 1;
    std::size_t mostOperands = 1;
    // The complaint when there are fewer or more operands.
    std::string_view operandsMisuse;
    Stray stray = Stray::unknownOption;
    // "-" is an operand (standard input), not a stray option.
    bool dashIsOperand = false;
};

struct CommandArguments {
    std::vector<std::string> operands;
    // The options given, in their order, with their values.
    std::vector<std::pair<std::string_view, std::string>> options;
    // The first misuse, in the order of the arguments; empty when there is none.
    std::string misuse;

    [[nodiscard]] bool has(std::string_view name) const;
    // The value given last; null when the option was not given.
    [[nodiscard]] const std::string* value(std::string_view name) const;
};

// `args` are the arguments after the command's name.
CommandArguments parseCommandArguments(const std::vector<std::string>& args,
                                       const CommandSyntax& syntax);

}  // namespace rink::tool
