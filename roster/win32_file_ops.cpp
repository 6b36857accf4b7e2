// The file primitives over Win32 handles. Paths arrive as UTF-8 and are
// opened by their wide form, so any name the file system holds can be reached.
#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "roster/file_ops.h"

namespace rink {
namespace {

// Empty when the text is not valid UTF-8: such a path names no file.
std::wstring widePath(const std::string& path) {
    if (path.empty() || path.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(path.size());
    const int wide =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (wide <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, out.data(), wide) !=
        wide) {
        return {};
    }
    return out;
}

class Win32FileOps final : public FileOps {
public:
    int dosOpen(const std::string& path, OpenMode mode) override {
        const std::wstring wide = widePath(path);
        // A NUL inside the name would open a shorter one.
        if (wide.empty() || wide.find(L'\0') != std::wstring::npos) {
            return -1;
        }
        const DWORD access = mode == OpenMode::readOnly ? GENERIC_READ : GENERIC_WRITE;
        // OPEN_EXISTING: never creates a file and never shortens one. Others
        // may keep the file open as on POSIX (an emulator running the game).
        HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return -1;
        }
        // Devices (CON, NUL, COM1) and pipes open by name too: only a disk
        // file is a database file.
        if (GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return -1;
        }
        return store(h);
    }

    bool dosClose(int handle) override {
        HANDLE h = take(handle);
        return h != INVALID_HANDLE_VALUE && CloseHandle(h) != 0;
    }

    int dosRead(int handle, std::uint8_t* buffer, int count) override {
        HANDLE h = find(handle);
        if (h == INVALID_HANDLE_VALUE || count < 0) {
            return -1;
        }
        // Fills the record unless the file ends first, as a read of a disk file under DOS does.
        int done = 0;
        while (done < count) {
            DWORD n = 0;
            if (ReadFile(h, buffer + done, static_cast<DWORD>(count - done), &n, nullptr) == 0) {
                return -1;
            }
            if (n == 0) {
                break;
            }
            done += static_cast<int>(n);
        }
        return done;
    }

    bool dosWrite(int handle, const std::uint8_t* bytes, int count) override {
        HANDLE h = find(handle);
        if (h == INVALID_HANDLE_VALUE || count < 0) {
            return false;
        }
        // A short write is finished; an error or a write of nothing fails.
        int done = 0;
        while (done < count) {
            DWORD n = 0;
            if (WriteFile(h, bytes + done, static_cast<DWORD>(count - done), &n, nullptr) == 0 ||
                n == 0) {
                return false;
            }
            done += static_cast<int>(n);
        }
        return true;
    }

    bool dosFlush(int handle) override {
        HANDLE h = find(handle);
        return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
    }

private:
    // The interface counts handles as small numbers; the table maps them to
    // the system's.
    int store(HANDLE h) {
        for (std::size_t i = 0; i < handles_.size(); ++i) {
            if (handles_[i] == INVALID_HANDLE_VALUE) {
                handles_[i] = h;
                return static_cast<int>(i);
            }
        }
        handles_.push_back(h);
        return static_cast<int>(handles_.size() - 1);
    }

    HANDLE find(int handle) const {
        if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) {
            return INVALID_HANDLE_VALUE;
        }
        return handles_[static_cast<std::size_t>(handle)];
    }

    HANDLE take(int handle) {
        HANDLE h = find(handle);
        if (h != INVALID_HANDLE_VALUE) {
            handles_[static_cast<std::size_t>(handle)] = INVALID_HANDLE_VALUE;
        }
        return h;
    }

    std::vector<HANDLE> handles_;
};

}  // namespace

FileOps& systemFileOps() {
    static Win32FileOps ops;
    return ops;
}

}  // namespace rink
