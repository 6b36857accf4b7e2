#include "app/options.h"

#include <charconv>

namespace rink {

namespace {

const CommandOption* optionNamed(std::string_view arg) {
    for (const CommandOption& option : kCommandOptions) {
        if (option.name == arg) {
            return &option;
        }
    }
    return nullptr;
}

bool isKeepCount(std::string_view number, int& n) {
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    return error == std::errc() && end == number.data() + number.size() && n >= 1 && n <= 9999;
}

}  // namespace

CommandLine commandLineOf(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        const CommandOption* option = optionNamed(arg);
        if (option == nullptr) {
            line.operands.emplace_back(arg);
            continue;
        }
        switch (option->kind) {
            case OptionKind::noBackup:
                line.noBackup = true;
                break;
            case OptionKind::keep: {
                const std::string_view number =
                    i + 1 < argc && argv[i + 1] != nullptr ? argv[++i] : "";
                int n = 0;
                line.badKeep = !isKeepCount(number, n) || line.badKeep;
                line.keep = n;
                break;
            }
            case OptionKind::help:
            case OptionKind::version:
                // After the directory they are further arguments, which are ignored.
                if (line.operands.empty() && !line.help && !line.version) {
                    (option->kind == OptionKind::help ? line.help : line.version) = true;
                } else {
                    line.operands.emplace_back(arg);
                }
                break;
        }
    }
    return line;
}

std::vector<std::string> optionListLines(std::size_t width) {
    std::vector<KeyLine> listed;
    listed.reserve(kCommandOptions.size());
    for (const CommandOption& option : kCommandOptions) {
        listed.push_back(option.listed);
    }
    return entryLines(listed.data(), listed.size(), width);
}

}  // namespace rink
