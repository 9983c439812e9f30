// The system calls this process makes (every thread, the ones it starts meanwhile included)
// while a piece of work runs: `strace -f -c` attached to it for the duration.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

struct SyscallCount {
    long total = 0;
    std::vector<std::pair<std::string, long>> busiest; // the most frequent calls, most first
};

inline bool HaveStrace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

namespace syscall_detail {

inline bool Traced() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atol(line.c_str() + 10) != 0;
    }
    return false;
}

// strace -c's table: "% time seconds usecs/call calls [errors] syscall", then a "total" row.
inline SyscallCount ParseSummary(const std::string& path) {
    std::ifstream in(path);
    SyscallCount count;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string one; words >> one;)
            w.push_back(one);
        if (w.size() < 5 || w[0].find_first_not_of("0123456789.") != std::string::npos)
            continue;
        char* end = nullptr;
        const long calls = std::strtol(w[3].c_str(), &end, 10);
        if (end == w[3].c_str() || *end != '\0')
            continue;
        if (w.back() == "total")
            count.total = calls;
        else if (count.busiest.size() < 4)
            count.busiest.emplace_back(w.back(), calls);
    }
    std::sort(count.busiest.begin(), count.busiest.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    return count;
}

} // namespace syscall_detail

// Runs work with strace attached; throws std::runtime_error when strace cannot attach or
// leaves no summary (a kernel that forbids tracing, for one).
inline SyscallCount CountSyscalls(const std::function<void()>& work) {
    char path[] = "/tmp/sealgate-bench-strace-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("mkstemp for strace failed");
    ::close(fd);
    int go[2];
    if (::pipe2(go, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe for strace failed");
    const std::string self = std::to_string(::getpid());
    const pid_t child = ::fork();
    if (child == 0) {
        char byte = 0;
        // Waits until this process lets it trace (Yama allows a parent's tracing only).
        if (::read(go[0], &byte, 1) != 1)
            ::_exit(127);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execlp("strace", "strace", "-f", "-c", "-S", "calls", "-o", path, "-p", self.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(go[0]);
    if (child < 0) {
        ::close(go[1]);
        std::remove(path);
        throw std::runtime_error("fork for strace failed");
    }
    ::prctl(PR_SET_PTRACER, child, 0, 0, 0);
    [[maybe_unused]] const ssize_t sent = ::write(go[1], "x", 1);
    ::close(go[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!syscall_detail::Traced()) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child ||
            std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            std::remove(path);
            throw std::runtime_error("strace could not attach to the bench");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    SyscallCount count = syscall_detail::ParseSummary(path);
    std::remove(path);
    if (failure)
        std::rethrow_exception(failure);
    if (count.total == 0)
        throw std::runtime_error("strace left no summary");
    return count;
}

} // namespace bench
