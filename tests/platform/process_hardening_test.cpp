// No core file of a process that holds the password. Each case runs in a forked child, so
// the test process itself stays as it was.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/temp_dir.h"
#include "platform/process_hardening.h"

namespace {

// The soft and hard limits on the "Max core file size" line of /proc/self/limits, as the
// kernel shows them ("0", "unlimited", ...).
std::string CoreLimitLine() {
    std::ifstream limits("/proc/self/limits");
    std::string line;
    while (std::getline(limits, line)) {
        if (line.rfind("Max core file size", 0) == 0) {
            std::istringstream fields(line.substr(sizeof "Max core file size" - 1));
            std::string soft, hard;
            fields >> soft >> hard;
            soft += ' ';
            soft += hard;
            return soft;
        }
    }
    return "no core limit line";
}

// Runs body in a child and hands back what it wrote to the pipe and how it ended.
struct ChildResult {
    std::string output;
    int status = 0;
};

template <typename Body> ChildResult RunInChild(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out = body();
        ssize_t written = ::write(fds[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    ChildResult result;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ::waitpid(pid, &result.status, 0);
    return result;
}

// Lets the child dump as far as the hard limit allows, as `ulimit -c unlimited` would.
void AllowCoreDumps() {
    rlimit limit{};
    ::getrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CORE, &limit);
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

TEST(DisableCoreDumps, ClearsTheDumpableFlagAndTheCoreLimit) {
    ChildResult child = RunInChild([] {
        AllowCoreDumps();
        try {
            DisableCoreDumps();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return "dumpable " + std::to_string(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)) +
               ", core limit " + CoreLimitLine();
    });
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
    EXPECT_EQ(child.output, "dumpable 0, core limit 0 0");
}

TEST(DisableCoreDumps, ACrashLeavesNoCoreFile) {
    // First show that a crash here does dump when nothing stops it; where the machine
    // never dumps (hard limit 0, cores disabled under the sanitizers) there is nothing to show.
    TempDir control;
    ChildResult unhardened = RunInChild([&] {
        AllowCoreDumps();
        if (::chdir(control.Path().c_str()) == 0) {
            std::abort();
        }
        return std::string("chdir failed");
    });
    ASSERT_TRUE(WIFSIGNALED(unhardened.status)) << unhardened.output;
    if (!WCOREDUMP(unhardened.status)) {
        GTEST_SKIP() << "this machine writes no core file even without DisableCoreDumps";
    }

    TempDir dir;
    ChildResult hardened = RunInChild([&] {
        AllowCoreDumps();
        DisableCoreDumps();
        if (::chdir(dir.Path().c_str()) == 0) {
            std::abort();
        }
        return std::string("chdir failed");
    });
    ASSERT_TRUE(WIFSIGNALED(hardened.status)) << hardened.output;
    EXPECT_EQ(WTERMSIG(hardened.status), SIGABRT);
    EXPECT_FALSE(WCOREDUMP(hardened.status)) << "the kernel reported a core dump";
    EXPECT_TRUE(dir.Names().empty()) << "a file appeared in the crash's working directory";
}

} // namespace
