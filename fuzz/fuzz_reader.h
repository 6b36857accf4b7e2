#pragma once
// The fuzzer's input read one byte at a time, zeros once it is used up, so
// that every input builds a whole script.
#include <cstddef>
#include <cstdint>

namespace rink::fuzz {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : std::uint8_t{0}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace rink::fuzz
