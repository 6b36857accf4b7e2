#pragma once
// Files the companion tools make whole (an export, a demo database): each is
// written under a part name beside its own, put on the disk, and renamed over
// its name, so that a full disk, a crash or a kill leaves either the old file
// or the new one at that name, never a part of either. A rename replaces the
// name itself: a symbolic link there is replaced, its target left alone.
#include <cstdint>
#include <span>
#include <string>

#include "roster/file_ops.h"

namespace rink {

// The name a file is written under before it takes `path`: in the same
// directory, so that a rename can move it there, and marked as this
// program's own, so that it is no name the game or the user keeps a file under.
std::string partPathOf(const std::string& path);

// The directory part of a path with its separator ("dir/" for "dir/a.csv"),
// "" for a name in the current directory.
std::string directoryOf(const std::string& path);

struct Replacement {
    std::string path;
    std::span<const std::uint8_t> bytes;
    std::string part = {};  // the part name; partPathOf(path) when empty
};

// Writes every file whole under its part name first, and only then renames
// the parts over the names, in order, and makes the names durable (all the
// paths lie in one directory). A part left by an earlier crash is cleared
// first. False on any failure: no part is left behind, and a file whose part
// was not yet renamed keeps its old contents.
bool replaceFiles(FileOps& ops, std::span<const Replacement> files);

inline bool replaceFile(FileOps& ops, const std::string& path, std::span<const std::uint8_t> bytes,
                        const std::string& part = {}) {
    const Replacement one{path, bytes, part};
    return replaceFiles(ops, {&one, 1});
}

}  // namespace rink
