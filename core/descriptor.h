// What the file units share over a POSIX descriptor: closing it on every path out, and
// writing all of a buffer.
#pragma once

#include <string_view>

// Closes the descriptor when it goes out of scope, unless Close came first.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and returns close's result, so that a late write error is not lost.
    int Close();

private:
    int fd_;
};

// Writes all of content to fd, going on after a signal or a short write. Returns 0, or the
// errno of the write that failed; how much went out is then unknown to the caller.
int WriteAll(int fd, std::string_view content);
