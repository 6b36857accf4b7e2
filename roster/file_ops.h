#pragma once
// The four file primitives through which loading and saving reach the
// database files, plus the flush that makes a save durable. An interface, so
// that tests can make any single operation fail.
#include <cstdint>
#include <string>

namespace rink {

enum class OpenMode : std::uint8_t { readOnly = 0, writeOnly = 1 };

class FileOps {
public:
    virtual ~FileOps() = default;
    // An open never creates a file and never shortens one. -1 on failure.
    virtual int dosOpen(const std::string& path, OpenMode mode) = 0;
    virtual bool dosClose(int handle) = 0;
    // Bytes delivered (0 at the end of the file), or -1 on an error.
    virtual int dosRead(int handle, std::uint8_t* buffer, int count) = 0;
    // True exactly when all count bytes were written.
    virtual bool dosWrite(int handle, const std::uint8_t* bytes, int count) = 0;
    // True when the written data is on the disk.
    virtual bool dosFlush(int handle) = 0;
};

// The primitives over the system built for: POSIX descriptors, or Win32
// handles on Windows.
FileOps& systemFileOps();

}  // namespace rink
