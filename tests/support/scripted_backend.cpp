#include "support/scripted_backend.h"

#include <algorithm>

namespace rink {

namespace {

InputEvent mouseEvent(InputEvent::Kind kind, int column, int row, int button) {
    InputEvent e;
    e.kind = kind;
    e.column = column;
    e.row = row;
    e.button = static_cast<std::uint8_t>(button);
    return e;
}

}  // namespace

ScriptedBackend& ScriptedBackend::key(std::uint8_t code) {
    InputEvent e;
    e.code = code;
    script_.emplace_back(e);
    return *this;
}

ScriptedBackend& ScriptedBackend::keys(std::string_view text) {
    for (char ch : text) {
        key(static_cast<std::uint8_t>(ch));
    }
    return *this;
}

ScriptedBackend& ScriptedBackend::extended(std::uint8_t scan) {
    InputEvent e;
    e.code = 0;
    e.scan = scan;
    script_.emplace_back(e);
    return *this;
}

ScriptedBackend& ScriptedBackend::press(int column, int row, int button) {
    script_.emplace_back(mouseEvent(InputEvent::Kind::mousePress, column, row, button));
    return *this;
}

ScriptedBackend& ScriptedBackend::release(int column, int row, int button) {
    script_.emplace_back(mouseEvent(InputEvent::Kind::mouseRelease, column, row, button));
    return *this;
}

ScriptedBackend& ScriptedBackend::move(int column, int row) {
    script_.emplace_back(mouseEvent(InputEvent::Kind::mouseMove, column, row, 0));
    return *this;
}

ScriptedBackend& ScriptedBackend::wheel(int column, int row, int notches) {
    InputEvent e = mouseEvent(InputEvent::Kind::wheel, column, row, 0);
    e.notches = notches;
    script_.emplace_back(e);
    return *this;
}

ScriptedBackend& ScriptedBackend::click(int column, int row, int button) {
    return press(column, row, button).release(column, row, button);
}

ScriptedBackend& ScriptedBackend::paste(std::string_view text) {
    bool first = true;
    for (const char ch : text) {
        InputEvent e;
        e.kind = InputEvent::Kind::paste;
        e.code = static_cast<std::uint8_t>(ch);
        e.pasteStart = first;
        first = false;
        script_.emplace_back(e);
    }
    return *this;
}

ScriptedBackend& ScriptedBackend::event(const InputEvent& e) {
    script_.emplace_back(e);
    return *this;
}

ScriptedBackend& ScriptedBackend::advance(int ms) {
    script_.emplace_back(Advance{ms});
    return *this;
}

void ScriptedBackend::scrollRegion(const ScrollHint& hint, const VideoBuffer& /*target*/) {
    scrollsSeen_.push_back(hint);
}

void ScriptedBackend::writeChanges(const VideoBuffer& target) {
    notice_.clear();
    shown_ = target;
}

void ScriptedBackend::showNotice(std::span<const std::string> lines) {
    if (!std::equal(lines.begin(), lines.end(), notice_.begin(), notice_.end())) {
        notice_.assign(lines.begin(), lines.end());
        noticesSeen_.push_back(notice_);
    }
}

ScriptedBackend& ScriptedBackend::gap() {
    script_.emplace_back(Gap{});
    return *this;
}

ScriptedBackend& ScriptedBackend::resize(int columns, int rows) {
    script_.emplace_back(DisplaySize{columns, rows});
    return *this;
}

bool ScriptedBackend::takeBreak() {
    if (script_.empty()) {
        return false;
    }
    if (const auto* size = std::get_if<DisplaySize>(&script_.front())) {
        size_ = *size;
    } else if (!std::holds_alternative<Gap>(script_.front())) {
        return false;
    }
    script_.pop_front();
    return true;
}

bool ScriptedBackend::readInput(InputEvent& event) {
    if (takeBreak()) {
        return false;
    }
    if (script_.empty() || !std::holds_alternative<InputEvent>(script_.front())) {
        return false;
    }
    event = std::get<InputEvent>(script_.front());
    script_.pop_front();
    return true;
}

void ScriptedBackend::waitForInput(int timeoutMs) {
    ++waits_;
    if (script_.empty()) {
        throw ScriptEnded();
    }
    if (takeBreak()) {
        return;  // what comes next has arrived, or the display has a new size
    }
    auto* step = std::get_if<Advance>(&script_.front());
    if (step == nullptr) {
        return;  // input is waiting
    }
    // Time passes until the timeout ends the wait or the step is used up.
    const int slice = timeoutMs < 0 ? step->ms : std::min(timeoutMs, step->ms);
    nowMs_ += slice;
    waitedMs_ += slice;
    step->ms -= slice;
    if (step->ms <= 0) {
        script_.pop_front();
    }
}

}  // namespace rink
