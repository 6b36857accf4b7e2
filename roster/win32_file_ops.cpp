// The file primitives over Win32 handles. Paths arrive as UTF-8 and are
// opened by their wide form, so any name the file system holds can be reached.
#include <windows.h>

#include <algorithm>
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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;

DWORD accessOf(OpenMode mode) {
    switch (mode) {
        case OpenMode::readOnly:
            return GENERIC_READ;
        case OpenMode::writeOnly:
            return GENERIC_WRITE;
        case OpenMode::readWrite:
            break;
    }
    return GENERIC_READ | GENERIC_WRITE;
}

std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// A file system that keeps no flush for directories (FAT, a network share)
// says so with these; NTFS logs the changes of its names itself.
bool refusedByFileSystem(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER;
}

class Win32FileOps final : public FileOps {
public:
    int dosOpen(const std::string& path, OpenMode mode) override {
        return noted(openRegular(path, accessOf(mode), OPEN_EXISTING, 0));
    }

    int openNoFollow(const std::string& path, OpenMode mode) override {
        // The reparse point itself is opened, and then refused below.
        return noted(
            openRegular(path, accessOf(mode), OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
    }

    int createNew(const std::string& path) override {
        // CREATE_NEW fails on any existing name, a link included.
        SetLastError(ERROR_SUCCESS);
        const int handle =
            openRegular(path, GENERIC_WRITE, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT);
        const DWORD error = GetLastError();
        createRefused_ =
            handle < 0 && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT);
        return noted(handle);
    }

    bool createRefused() const override { return createRefused_; }

    std::string failureReason() const override {
        switch (lastError_) {
            case ERROR_SUCCESS:
                break;
            case ERROR_WRITE_PROTECT:
                return "the disk is write-protected";
            case ERROR_ACCESS_DENIED:
                return "no permission";
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                return "the disk is full";
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
                return "another program has the file open";
            default:
                return "Windows error " + std::to_string(lastError_);
        }
        return {};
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
                lastError_ =
                    n == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
                return false;
            }
            done += static_cast<int>(n);
        }
        return true;
    }

    bool dosSeek(int handle, std::uint64_t offset) override {
        HANDLE h = find(handle);
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(offset);
        return h != INVALID_HANDLE_VALUE && SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
    }

    bool dosFlush(int handle) override {
        HANDLE h = find(handle);
        return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
    }

    bool identify(int handle, FileIdentity& identity) override {
        HANDLE h = find(handle);
        BY_HANDLE_FILE_INFORMATION info{};
        if (h == INVALID_HANDLE_VALUE || GetFileInformationByHandle(h, &info) == 0) {
            return false;
        }
        identity.device = info.dwVolumeSerialNumber;
        identity.inode = joined(info.nFileIndexHigh, info.nFileIndexLow);
        identity.size = joined(info.nFileSizeHigh, info.nFileSizeLow);
        // 100-nanosecond steps since 1601.
        const auto ticks = static_cast<std::int64_t>(
            joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
        identity.modifiedNs = (ticks - kTicksFrom1601To1970) * 100;
        return true;
    }

    // A directory opens only with backup semantics; no access is asked for,
    // so that nothing the user does to it is held up.
    bool identifyDirectory(const std::string& path, FileIdentity& identity) override {
        const std::wstring wide = widePath(path);
        if (wide.empty()) {
            return false;
        }
        HANDLE h =
            CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = GetFileInformationByHandle(h, &info) != 0 &&
                           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        CloseHandle(h);
        if (!known) {
            return false;
        }
        identity = FileIdentity{info.dwVolumeSerialNumber,
                                joined(info.nFileIndexHigh, info.nFileIndexLow), 0, 0};
        return true;
    }

    bool isLink(const std::string& path) override {
        const std::wstring wide = widePath(path);
        if (wide.empty()) {
            return false;
        }
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }

    bool exists(const std::string& path) override {
        const std::wstring wide = widePath(path);
        return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    EntryKind entryKind(const std::string& path) override {
        const std::wstring wide = widePath(path);
        if (wide.empty()) {
            return EntryKind::unknown;
        }
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                       ? EntryKind::none
                       : EntryKind::unknown;
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return EntryKind::link;
        }
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::directory
                                                            : EntryKind::file;
    }

    bool removeFile(const std::string& path) override {
        // DeleteFileW removes a link as a name and refuses a directory.
        const std::wstring wide = widePath(path);
        if (wide.empty()) {
            return false;
        }
        if (DeleteFileW(wide.c_str()) != 0) {
            return true;
        }
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

    bool renameFile(const std::string& from, const std::string& to) override {
        // MoveFileExW acts on the names, a link's own included, and replaces
        // `to` in one step; a directory at `to` is refused. Write-through:
        // the new name is on the disk when the call returns.
        const std::wstring source = widePath(from);
        const std::wstring target = widePath(to);
        if (source.empty() || target.empty()) {
            return false;
        }
        const DWORD attributes = GetFileAttributesW(source.c_str());
        const DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & refused) != 0) {
            return false;
        }
        return MoveFileExW(source.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }

    bool makeDirectory(const std::string& path) override {
        const std::wstring wide = widePath(path);
        return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr) != 0;
    }

    bool removeDirectory(const std::string& path) override {
        const std::wstring wide = widePath(path);
        return !wide.empty() && RemoveDirectoryW(wide.c_str()) != 0;
    }

    bool renameDirectory(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
        const std::wstring source = widePath(from);
        const std::wstring target = widePath(to);
        if (source.empty() || target.empty()) {
            return false;
        }
        const DWORD attributes = GetFileAttributesW(source.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return false;
        }
        return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }

    bool listDirectory(const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        std::string pattern = path.empty() ? std::string(".") : path;
        if (pattern.back() != '\\' && pattern.back() != '/') {
            pattern += '\\';
        }
        const std::wstring wide = widePath(pattern + "*");
        WIN32_FIND_DATAW found{};
        HANDLE h = wide.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(wide.c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) {
            return false;
        }
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr,
                                    0, nullptr, nullptr);
            std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
            WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(),
                                size, nullptr, nullptr);
            names.push_back(utf8);
        } while (FindNextFileW(h, &found) != 0);
        FindClose(h);
        return true;
    }

    std::vector<std::string> caseVariants(const std::string&, std::string_view) override {
        // The file system ignores case itself: the name as asked opens any variant.
        return {};
    }

    bool flushDirectory(const std::string& directory) override {
        const std::wstring wide = widePath(directory.empty() ? std::string(".") : directory);
        if (wide.empty()) {
            return false;
        }
        // A directory opens only with the backup flag; its flush needs write access.
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A directory that is gone is no such refusal.
            return refusedByFileSystem(GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const bool flushed = GetFileInformationByHandle(h, &info) != 0 &&
                             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                             (FlushFileBuffers(h) != 0 || refusedByFileSystem(GetLastError()));
        CloseHandle(h);
        return flushed;
    }

    int openLockFile(const std::string& path) override {
        // Shared for reading and writing, so that the second comer can read
        // who holds it, but not for removal: the holder's removal on close
        // fails while anyone else has it open.
        return openRegular(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS,
                           FILE_FLAG_OPEN_REPARSE_POINT, FILE_SHARE_READ | FILE_SHARE_WRITE);
    }

    LockTry lockFile(int handle) override {
        HANDLE h = find(handle);
        if (h == INVALID_HANDLE_VALUE) {
            return LockTry::failed;
        }
        // A byte far past the holder's record: the record stays readable.
        OVERLAPPED at{};
        at.Offset = 0;
        at.OffsetHigh = 1;
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
            return LockTry::taken;
        }
        const DWORD error = GetLastError();
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockTry::held
                                                                          : LockTry::failed;
    }

    void closeLockFile(int handle, const std::string& path) override {
        HANDLE h = take(handle);
        if (h == INVALID_HANDLE_VALUE) {
            return;
        }
        // The system drops the lock with the handle. The name then goes
        // unless another has the file open (he did not share its removal),
        // so that no lock file is left behind by a clean end.
        CloseHandle(h);
        const std::wstring wide = widePath(path);
        if (!wide.empty()) {
            DeleteFileW(wide.c_str());
        }
    }

private:
    // Only a disk file that is no directory, and with the reparse-point flag
    // no reparse point (a link opened as itself): devices (CON, NUL, COM1)
    // and pipes open by name too. Others may keep the file open, as on POSIX
    // (an emulator running the game).
    int openRegular(const std::string& path, DWORD access, DWORD disposition, DWORD flags,
                    DWORD share = kShareAll) {
        const std::wstring wide = widePath(path);
        // A NUL inside the name would open a shorter one.
        if (wide.empty() || wide.find(L'\0') != std::wstring::npos) {
            return -1;
        }
        HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL | flags, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return -1;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const DWORD refused =
            FILE_ATTRIBUTE_DIRECTORY |
            ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
        if (GetFileType(h) != FILE_TYPE_DISK || GetFileInformationByHandle(h, &info) == 0 ||
            (info.dwFileAttributes & refused) != 0) {
            CloseHandle(h);
            return -1;
        }
        return store(h);
    }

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
    DWORD lastError_ = ERROR_SUCCESS;

    // A handle of -1 (a failure) notes the system's error as its reason.
    int noted(int handle) {
        if (handle < 0) {
            lastError_ = GetLastError();
        }
        return handle;
    }
    bool createRefused_ = false;
};

}  // namespace

FileOps& systemFileOps() {
    static Win32FileOps ops;
    return ops;
}

std::uint32_t systemProcessNumber() {
    return GetCurrentProcessId();
}

std::string systemHostName() {
    std::wstring name(MAX_COMPUTERNAME_LENGTH + 1, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (GetComputerNameW(name.data(), &size) == 0) {
        return {};
    }
    name.resize(size);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), out.data(),
                            bytes, nullptr, nullptr);
    }
    return out;
}

}  // namespace rink
