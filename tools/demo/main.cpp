// rinkwrt-demo DIR [--seed N]: writes an invented ATT.DB and KEY.DB into DIR.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/demo/demo_database.h"

namespace {

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "rinkwrt-demo: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

int usage(const char* program) {
    std::fprintf(stderr, "Usage: %s DIR [--seed N]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            if (errno != 0 || *end != '\0' || end == argv[i] || value > UINT32_MAX) {
                return usage(argv[0]);
            }
            seed = static_cast<std::uint32_t>(value);
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            return usage(argv[0]);
        }
    }
    if (dir.empty()) {
        return usage(argv[0]);
    }
    if (dir.back() != '/') {
        dir += '/';
    }
    const rink::demo::DemoFiles files = rink::demo::makeDemoDatabase(seed);
    if (!writeFile(dir + "ATT.DB", files.att) || !writeFile(dir + "KEY.DB", files.key)) {
        return 1;
    }
    return 0;
}
