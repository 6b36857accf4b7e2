#include "roster/game_lock.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <utility>

#include "roster/file_names.h"
#include "roster/generations.h"
#include "roster/journal.h"
#include "roster/open_handle.h"

namespace rink {
namespace {

constexpr std::string_view kMagic = "RINKLCK 1";
// Far more than a program's name or a machine's needs; the record stays whole.
constexpr std::size_t kLongestPart = 64;

// Only printable ASCII, and not too much of it: the text comes from a file
// any program may have written, and goes to the screen.
std::string cleanPart(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, kLongestPart)) {
        out += c >= ' ' && c <= '~' ? c : '?';
    }
    return out;
}

template <typename Number>
Number numberOf(std::string_view text) {
    Number n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size() ? n : Number{};
}

}  // namespace

LockHolder thisProcessAs(std::string_view program) {
    return {std::string(program), systemProcessNumber(), systemHostName(),
            static_cast<std::int64_t>(std::time(nullptr))};
}

std::vector<std::uint8_t> encodeLockHolder(const LockHolder& holder) {
    std::string text = std::string(kMagic) + "\nprogram=" + cleanPart(holder.program) +
                       "\nprocess=" + std::to_string(holder.process) +
                       "\nhost=" + cleanPart(holder.host) +
                       "\nsince=" + std::to_string(holder.since) + "\n";
    text.resize(kLockRecordBytes - 1, ' ');
    text += '\n';
    return {text.begin(), text.end()};
}

LockHolder decodeLockHolder(const std::vector<std::uint8_t>& bytes) {
    LockHolder holder;
    // The record is of a fixed length: what a longer file holds after it is
    // an older holder's, written before, and names no one.
    const std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                              bytes.size(), kLockRecordBytes)));
    std::string_view rest = text;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (first) {
            if (line != kMagic) {
                return {};
            }
            first = false;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (name == "program") {
            holder.program = cleanPart(value);
        } else if (name == "process") {
            holder.process = numberOf<std::uint32_t>(value);
        } else if (name == "host") {
            holder.host = cleanPart(value);
        } else if (name == "since") {
            holder.since = numberOf<std::int64_t>(value);
        }
    }
    return holder;
}

bool gameFilesIn(const std::string& dataDir, FileOps& ops) {
    return ops.exists(resolveDataFile(dataDir, "ATT.DB", ops)) ||
           ops.exists(resolveDataFile(dataDir, "KEY.DB", ops)) ||
           ops.exists(journalPath(dataDir, ops));
}

GameLock::GameLock(FileOps& ops, const std::string& dataDir, LockHolder self)
    : ops_(&ops), path_(resolveDataFile(dataDir, kLockName, ops)), self_(std::move(self)) {
    attempt();
}

GameLock::~GameLock() {
    release();
}

GameLock::GameLock(GameLock&& other) noexcept
    : ops_(other.ops_),
      path_(std::move(other.path_)),
      self_(std::move(other.self_)),
      handle_(std::exchange(other.handle_, -1)),
      state_(std::exchange(other.state_, LockState::unavailable)),
      holder_(std::move(other.holder_)) {}

GameLock& GameLock::operator=(GameLock&& other) noexcept {
    if (this != &other) {
        release();
        ops_ = other.ops_;
        path_ = std::move(other.path_);
        self_ = std::move(other.self_);
        handle_ = std::exchange(other.handle_, -1);
        state_ = std::exchange(other.state_, LockState::unavailable);
        holder_ = std::move(other.holder_);
    }
    return *this;
}

void GameLock::attempt() {
    holder_ = {};
    state_ = LockState::unavailable;
    const int handle = ops_->openLockFile(path_);
    if (handle < 0) {
        return;
    }
    switch (ops_->lockFile(handle)) {
        case LockTry::taken: {
            handle_ = handle;
            state_ = LockState::taken;
            // Who holds it now, over whatever a crashed holder left. A record
            // that cannot be written leaves the lock held all the same; the
            // second comer then only cannot say by whom.
            const std::vector<std::uint8_t> record = encodeLockHolder(self_);
            if (ops_->dosSeek(handle, 0)) {
                ops_->dosWrite(handle, record.data(), static_cast<int>(record.size()));
            }
            return;
        }
        case LockTry::held: {
            state_ = LockState::held;
            std::vector<std::uint8_t> record;
            if (readToEnd(*ops_, handle, kLockRecordBytes, record)) {
                holder_ = decodeLockHolder(record);
            }
            break;
        }
        case LockTry::failed:
            break;
    }
    ops_->closeLockFile(handle, path_);
}

bool GameLock::tryAgain() {
    if (ops_ != nullptr && !taken()) {
        attempt();
    }
    return taken();
}

void GameLock::release() {
    if (handle_ < 0) {
        return;
    }
    // Blank before the lock goes, so that the name of a holder that ended
    // is never shown as the next one's in the moment before he writes his.
    std::vector<std::uint8_t> blank(kLockRecordBytes, ' ');
    blank.back() = '\n';
    if (ops_->dosSeek(handle_, 0)) {
        ops_->dosWrite(handle_, blank.data(), static_cast<int>(blank.size()));
    }
    ops_->closeLockFile(std::exchange(handle_, -1), path_);
    state_ = LockState::unavailable;
}

std::string heldText(const LockHolder& holder, std::string_view ownHost, std::int64_t now) {
    std::string text = "KEY.DB and ATT.DB are ";
    if (holder.program.empty()) {
        return text + "held by another program (" + std::string(kLockName) + " is locked)";
    }
    text += holder.program == kEditorProgram ? "open in another Rinkwright"
                                             : "being written by " + holder.program;
    if (holder.process != 0) {
        text += ", process " + std::to_string(holder.process);
    }
    if (!holder.host.empty() && holder.host != ownHost) {
        text += " on " + holder.host;
    }
    if (holder.since != 0) {
        const std::string since = timeText(holder.since, "");
        const std::string today = timeText(now, "");
        // "YYYY-MM-DD HH:MM": the time alone on the day it is.
        const bool sameDay =
            since.size() > 11 && today.size() > 11 && since.compare(0, 10, today, 0, 10) == 0;
        if (!since.empty()) {
            text += ", since " + (sameDay ? since.substr(11) : since);
        }
    }
    return text;
}

}  // namespace rink
