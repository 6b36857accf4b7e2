#pragma once
// A terminal description by name, in force for as long as the object lives,
// for tests of what is read from it or drawn with it. (The library's term.h,
// which makes a macro of every capability name, stays out of the tests.)

namespace rink::test {

class Description {
public:
    explicit Description(const char* name);
    ~Description();
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;
    bool loaded() const { return loaded_; }

private:
    void* previous_ = nullptr;  // the library's TERMINAL in force before
    bool loaded_ = false;
};

}  // namespace rink::test
