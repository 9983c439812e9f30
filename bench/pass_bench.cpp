// A whole filter pass over a large loopback Dovecot mailbox, beside a minimal sequential
// POP3 client that reads the same headers (one command, one reply, buffered reads): the
// floor for any client that does not pipeline.
//
// The driver starts the server, delivers the mailbox and runs each measured client as a
// fresh child process of this same program, so its CPU time, peak RSS and system calls
// are its own. System calls are counted by running the child once more under `strace -f -c`
// and subtracting the count of a child that only starts and exits.
//
// The pass is the program's own, run as the main window runs it (bench/program_pass.h); it
// pipelines where the server offers it unless --no-pipelining is given.
//
//   pass_bench [--sizes 1000,10000] [--mode readonly|normal] [--reps 5] [--no-strace]
//              [--no-pipelining] [--profile 'COMMAND']
//
// --profile runs the pass once more under COMMAND (for example
// 'valgrind --tool=callgrind --callgrind-out-file=/tmp/pass.out') and prints its output.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_args.h"
#include "bench/bench_mailbox.h"
#include "bench/program_pass.h"
#include "fixtures/dovecot_server.h"

namespace {

namespace fs = std::filesystem;

// --- the mailbox --------------------------------------------------------------------------

using bench::Kind;
using bench::MailMaker;

// --- measuring one run inside a child -----------------------------------------------------

struct Usage {
    // Seconds are differences over the measured stretch. maxRssKb is the process's peak so far, in
    // the kilobytes Linux reports.
    double wallS = 0, userS = 0, sysS = 0;
    long maxRssKb = 0;
};

// Measures from its construction to Stop(). Stop() changes nothing in the timer, so what is to be
// left out has to happen before the object is built.
class RunTimer {
public:
    // The CPU snapshot comes before the clock starts, and Stop() reads the clock before the second
    // snapshot, so neither getrusage call counts as wall time.
    RunTimer() {
        ::getrusage(RUSAGE_SELF, &before_);
        start_ = std::chrono::steady_clock::now();
    }
    Usage Stop() const {
        const auto end = std::chrono::steady_clock::now();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        Usage u;
        u.wallS = std::chrono::duration<double>(end - start_).count();
        u.userS = Seconds(after.ru_utime) - Seconds(before_.ru_utime);
        u.sysS = Seconds(after.ru_stime) - Seconds(before_.ru_stime);
        // A peak can't be subtracted like the times: it covers the child's whole life, start-up
        // included. Bench() takes an idle child's peak off for that reason.
        u.maxRssKb = after.ru_maxrss;
        return u;
    }

private:
    // 1 s and 250000 us give 1.25. Dividing by 1e6 rather than an integer keeps the fraction.
    static double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }
    rusage before_{};
    std::chrono::steady_clock::time_point start_;
};

// ParseResult() reads this line back in the driver: the word RESULT, then key=value pairs split at
// white space. A key or value with a space in it would be cut, and the whole result must stay on
// one line.
void PrintResult(const Usage& u, const std::map<std::string, std::string>& extra) {
    std::printf("RESULT wall=%.6f user=%.6f sys=%.6f maxrss=%ld", u.wallS, u.userS, u.sysS,
                u.maxRssKb);
    for (const auto& [k, v] : extra)
        std::printf(" %s=%s", k.c_str(), v.c_str());
    std::printf("\n");
    // Under the driver stdout is a pipe and so block buffered. Flushing here hands the figures
    // over before PassWorker() goes on to its checks.
    std::fflush(stdout);
}

// The floor: blocking socket, one send per command, replies read through a 64 KiB buffer.
class FloorClient {
public:
    // Only connects. The server's greeting is still unread afterwards, so the caller must take it
    // with Status() before the first command, or every reply would be matched to the wrong
    // command.
    explicit FloorClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            throw std::runtime_error(std::string("floor connect: ") + std::strerror(errno));
        }
    }
    ~FloorClient() { ::close(fd_); }

    // Gives the next line without its LF or CRLF and keeps what follows in the buffer for the next
    // call. False means the connection ended or failed before a line feed came; line may then hold
    // a fragment.
    bool ReadLine(std::string& line) {
        line.clear();
        for (;;) {
            // Refilled only when every buffered byte has been handed out, so recv can write from
            // the start of the buffer without losing anything.
            if (pos_ == end_) {
                ssize_t got = ::recv(fd_, buf_.data(), buf_.size(), 0);
                if (got <= 0)
                    return false;
                pos_ = 0;
                end_ = static_cast<std::size_t>(got);
            }
            const char* start = buf_.data() + pos_;
            const void* lf = std::memchr(start, '\n', end_ - pos_);
            if (lf) {
                const std::size_t n = static_cast<const char*>(lf) - start;
                line.append(start, n);
                pos_ += n + 1;
                // Tested on the assembled line, not on the buffer, so a CR that ended one recv is
                // still removed when its LF arrives with the next.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            // No line feed yet: keep the fragment and mark the buffer empty so the loop receives
            // more. "+O" followed by "K\r\n" comes out as "+OK".
            line.append(start, end_ - pos_);
            pos_ = end_;
        }
    }

    // Sends one command and waits for its status line. False covers a failed or short send, a lost
    // connection and a refusal alike. After a multi-line command that succeeds, ReadBlock() must
    // run before the next command, or its status would be read from the leftover text.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that ends the
    // process.
    bool Command(const std::string& text) {
        const std::string wire = text + "\r\n";
        if (::send(fd_, wire.data(), wire.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(wire.size()))
            return false;
        return Status();
    }

    bool Status() {
        std::string line;
        return ReadLine(line) && line.rfind("+OK", 0) == 0;
    }

    // The lines of a multi-line reply up to ".", dot-stuffing undone.
    void ReadBlock(std::vector<std::string>& lines) {
        std::string line;
        // The terminator is compared before dot-stuffing is undone, so a text line of a single
        // dot, sent as "..", doesn't end the block. For an empty line, line[0] is the string's
        // null character, so blank lines pass through unchanged.
        while (ReadLine(line) && line != ".") {
            lines.push_back(line[0] == '.' ? line.substr(1) : line);
        }
    }

private:
    int fd_ = -1;
    std::vector<char> buf_ = std::vector<char>(65536);
    // The bytes from pos_ up to end_ are received but not yet returned; equal values mean the
    // buffer is used up.
    std::size_t pos_ = 0, end_ = 0;
};

// The timer starts before the connection is made and stops after it is closed, so login, LIST and
// QUIT are in the floor's figures along with the TOP commands.
int FloorWorker(std::uint16_t port, const std::string& user, const std::string& password) {
    RunTimer timer;
    std::size_t messages = 0, headerBytes = 0, refused = 0;
    {
        FloorClient c(port);
        // The order matters and the short-circuit keeps it: greeting, USER, PASS, LIST. The first
        // refusal stops the chain, and the listing itself is left for ReadBlock().
        if (!c.Status() || !c.Command("USER " + user) || !c.Command("PASS " + password) ||
            !c.Command("LIST")) {
            std::fprintf(stderr, "floor: login or listing refused\n");
            return 1;
        }
        std::vector<std::string> listing;
        c.ReadBlock(listing);
        // LIST gives one line per message and a fresh session numbers them from 1 without gaps, so
        // the line count is also the last message number.
        messages = listing.size();
        std::vector<std::string> header;
        for (std::size_t n = 1; n <= messages; ++n) {
            header.clear();
            // Asks for the header and one body line, so that line and the blank one before it are
            // in headerBytes too.
            if (!c.Command("TOP " + std::to_string(n) + " 1")) {
                ++refused;
                // A refusal is a single line. Calling ReadBlock() after it would wait for a block
                // the server never sends.
                continue;
            }
            c.ReadBlock(header);
            // ReadLine() took the line ending off; the 2 puts CRLF back into the count. A
            // 70-character line counts as 72 bytes.
            for (const auto& l : header)
                headerBytes += l.size() + 2;
        }
        c.Command("QUIT");
    }
    PrintResult(timer.Stop(), {{"messages", std::to_string(messages)},
                               {"topbytes", std::to_string(headerBytes)},
                               {"refused", std::to_string(refused)}});
    return 0;
}

// Mode 0 is normal and 1 read-only. The pass is set up before the timer starts, so only Run() is
// measured. The result is printed before the outcome is checked, so a failed check still leaves
// the figures in the output the driver shows.
int PassWorker(std::uint16_t port, const std::string& user, const std::string& password, int mode,
               bool pipelining, std::size_t unauthorized) {
    bench::ProgramPassSetup setup;
    setup.server = "127.0.0.1:" + std::to_string(port);
    setup.user = user;
    setup.password = password;
    setup.normal = mode == 0;
    setup.allowPipelining = pipelining;
    bench::ProgramPass pass(setup);

    RunTimer timer;
    const bench::ProgramPassOutcome o = pass.Run();
    const Usage u = timer.Stop();

    PrintResult(u, {{"messages", std::to_string(o.messages)},
                    {"accepted", std::to_string(o.accepted)},
                    {"deleted", std::to_string(o.deleted)},
                    {"reportbytes", std::to_string(o.reportBytes)},
                    {"pipelined", o.pipelined ? "yes" : "no"},
                    {"firstheader", std::to_string(o.firstHeaderS)},
                    {"lastheader", std::to_string(o.lastHeaderS)},
                    {"worker", std::to_string(o.workerS)},
                    {"total", std::to_string(o.totalS)}});
    try {
        // The expected message count handed over here is the pass's own, since this child isn't
        // told the mailbox size. Bench() compares the printed count with the real size.
        bench::CheckProgramPass("filter pass", o, setup, o.messages, unauthorized);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// --- the driver ---------------------------------------------------------------------------

std::string SelfPath() {
    // The link names the running binary whatever argv[0] or the working directory is, so the
    // children are the same program.
    return fs::read_symlink("/proc/self/exe").string();
}

// Finds the result line anywhere in the output and returns its pairs, or an empty map when there
// is none, which RunWorker() treats as failure. "RESULT wall=0.5 user=0.1" gives wall and user; a
// word without "=" is dropped.
std::map<std::string, std::string> ParseResult(const std::string& out) {
    std::map<std::string, std::string> r;
    const auto at = out.find("RESULT ");
    if (at == std::string::npos)
        return r;
    // 7 is the length of "RESULT ". If the line has no newline, the count becomes huge and substr
    // simply stops at the end of the text.
    std::istringstream in(out.substr(at + 7, out.find('\n', at) - at - 7));
    std::string kv;
    while (in >> kv) {
        const auto eq = kv.find('=');
        if (eq != std::string::npos)
            r[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return r;
}

// Runs cmd through the shell and collects its standard output; stderr is included only if cmd
// redirects it. status is what pclose returns, a wait status and not a plain exit code: exit code
// 1 arrives as 256, so compare it with 0 only.
std::string RunCommand(const std::string& cmd, int& status) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        throw std::runtime_error("popen failed: " + cmd);
    std::string out;
    char buf[4096];
    std::size_t n;
    // Read to the end before pclose. A child with more output than the pipe holds would otherwise
    // never finish writing.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    status = ::pclose(p);
    return out;
}

struct Child {
    std::map<std::string, std::string> result;
    // A figure the child printed; one missing or not a number fails the bench rather than
    // count as 0.
    double Num(const std::string& k) const {
        auto it = result.find(k);
        const std::optional<double> value =
            it == result.end() ? std::nullopt : bench::ParseNumber<double>(it->second, 0.0, 1e15);
        if (!value)
            throw std::runtime_error("the worker's result has no number for " + k);
        return *value;
    }
};

// mode travels to the worker as a digit: 0 is normal, 1 read-only. Each entry in sizes gets a
// server and mailbox of its own.
struct Options {
    std::vector<int> sizes{1000, 10000};
    int mode = 1; // Read-only
    int reps = 5;
    bool strace = true;
    bool pipelining = true; // the pass may pipeline where the server offers it
    std::string profiler;   // a command line the pass runs under once more at the end
};

// unauthorized: how many messages the pass must reject (Read-only) or delete (Normal).
std::string WorkerArgs(const std::string& what, const DovecotServer& server, const Options& opt,
                       int unauthorized) {
    // The order is fixed by main(), which reads these as argv[2] to argv[8]; a change here needs
    // the same change there. The text goes through a shell and only the program path is quoted, so
    // every other argument has to be a single plain word.
    return "'" + SelfPath() + "' --worker " + what + " " + std::to_string(server.Port()) + " " +
           server.User() + " " + server.Password() + " " + std::to_string(opt.mode) + " " +
           (opt.pipelining ? "1" : "0") + " " + std::to_string(unauthorized);
}

Child RunWorker(const std::string& what, const DovecotServer& server, const Options& opt,
                int unauthorized) {
    int status = 0;
    const std::string out = RunCommand(WorkerArgs(what, server, opt, unauthorized), status);
    Child c{ParseResult(out)};
    // Both tests are needed: a pass that fails its check has printed a result but exits with 1,
    // and a zero exit without a RESULT line has nothing to report.
    if (status != 0 || c.result.empty()) {
        throw std::runtime_error("worker " + what + " failed:\n" + out);
    }
    return c;
}

// Total system calls of a child under strace, with the busiest calls.
struct SyscallCount {
    long total = 0;
    std::vector<std::pair<long, std::string>> top;
};

// Runs the given worker command under strace and parses its summary table. The table goes to a
// temporary file so that it can't mix with the worker's output, which is kept for the error
// message.
SyscallCount CountSyscalls(const std::string& args) {
    char tmpl[] = "/tmp/sealgate-strace-XXXXXX";
    // Only the unique name is wanted. The descriptor is closed at once and strace writes to the
    // file by name.
    const int fd = ::mkstemp(tmpl);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    ::close(fd);
    int status = 0;
    const std::string out =
        RunCommand("strace -f -c -o '" + std::string(tmpl) + "' " + args + " 2>&1", status);
    std::ifstream in(tmpl);
    SyscallCount count;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::vector<std::string> t;
        std::string w;
        while (ls >> w)
            t.push_back(w);
        // "% time  seconds  usecs/call  calls  [errors]  syscall"
        if (t.size() < 5 || t[0].find_first_not_of("0123456789.") != std::string::npos)
            continue;
        // Calls are the fourth column, but the errors column is blank for many rows, so the name
        // is taken from the end. "40.00 0.002 10 200 5 read" and the same row without the 5 both
        // give 200 and read. The heading and the dashed rules were skipped because their first
        // word is not a number.
        const long calls = std::atol(t[3].c_str());
        if (t.back() == "total") {
            count.total = calls;
        } else {
            count.top.emplace_back(calls, t.back());
        }
    }
    ::unlink(tmpl);
    // strace passes on the exit status of the command it runs, so a failed worker is caught here
    // too. A zero total means no usable table was found.
    if (status != 0 || count.total == 0) {
        throw std::runtime_error("strace run failed:\n" + out);
    }
    // Sorting through reverse iterators leaves the highest call count first.
    std::sort(count.top.rbegin(), count.top.rend());
    return count;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One mailbox size from start to finish: deliver, warm the index, repeat floor and pass, print the
// medians, then the optional strace and profiler runs. A wrong count in any repetition throws, so
// no table is printed for a run whose clients did different work.
void Bench(int size, const Options& opt) {
    DovecotServer server;
    // Sizes in the names, as delivery agents write them: without them the server reads every
    // file on every session to learn its size.
    bench::MaildirWriter writer(bench::FixtureMaildir(server.Port(), server.User()), true,
                                bench::LineEnds::CrLf);
    // The seed depends on size alone, with no clock or random source in it: 1000 gives 20262222.
    MailMaker maker(20261222u + static_cast<std::uint32_t>(size));
    std::size_t headerBytes = 0, minHeader = SIZE_MAX, maxHeader = 0;
    int authorized = 0, serial = 0;
    // Used for the first filling and for the refills in normal mode. serial keeps rising, so a
    // refill never reuses a number. Refills add only unauthorized mail, which leaves authorized as
    // it was, and size - authorized stays the right expectation for every later run.
    auto deliver = [&](Kind kind) {
        std::size_t hb = 0;
        writer.Deliver(maker.Make(kind, serial++, hb));
        headerBytes += hb;
        minHeader = std::min(minHeader, hb);
        maxHeader = std::max(maxHeader, hb);
        authorized += kind != Kind::Unauthorized;
    };
    for (int i = 0; i < size; ++i)
        deliver(maker.NextKind());
    const char* modeName = opt.mode == 1 ? "read-only" : "normal";
    std::printf("\n== %d messages, %s; headers %.1f-%.1f KB, mean %.2f KB; %d authorized\n", size,
                modeName, minHeader / 1024.0, maxHeader / 1024.0, headerBytes / 1024.0 / size,
                authorized);
    std::fflush(stdout);

    // Dovecot indexes a new maildir on first access; keep that out of every measurement.
    RunWorker("floor", server, opt, size - authorized);

    std::vector<double> fw, fu, fs_, pw, pu, ps, firstHeader, lastHeader, afterHeaders, applying;
    // For memory the highest peak of all repetitions is kept, while times are reported as medians.
    long floorRss = 0, passRss = 0;
    Child lastPass, lastFloor;
    // Floor and pass take turns within each repetition, so a slow drift in the machine's load
    // falls on both and not on one of them.
    for (int r = 0; r < opt.reps; ++r) {
        lastFloor = RunWorker("floor", server, opt, size - authorized);
        lastPass = RunWorker("pass", server, opt, size - authorized);
        fw.push_back(lastFloor.Num("wall"));
        fu.push_back(lastFloor.Num("user"));
        fs_.push_back(lastFloor.Num("sys"));
        pw.push_back(lastPass.Num("wall"));
        pu.push_back(lastPass.Num("user"));
        ps.push_back(lastPass.Num("sys"));
        firstHeader.push_back(lastPass.Num("firstheader"));
        lastHeader.push_back(lastPass.Num("lastheader"));
        // The stages are points on one time line, so differences give their lengths: last header
        // at 1.2 s, worker done at 1.5 s and total 1.6 s give 0.3 s after the headers and 0.1 s
        // for applying.
        afterHeaders.push_back(lastPass.Num("worker") - lastPass.Num("lastheader"));
        applying.push_back(lastPass.Num("total") - lastPass.Num("worker"));
        floorRss = std::max(floorRss, static_cast<long>(lastFloor.Num("maxrss")));
        passRss = std::max(passRss, static_cast<long>(lastPass.Num("maxrss")));
        // The wall ratio and the per-message figures mean something only if both clients went
        // through all size messages.
        if (static_cast<int>(lastFloor.Num("messages")) != size ||
            static_cast<int>(lastPass.Num("messages")) != size) {
            throw std::runtime_error("a client did not see the whole mailbox");
        }
        if (opt.mode == 1 && static_cast<int>(lastPass.Num("accepted")) != authorized) {
            throw std::runtime_error("the pass accepted " + lastPass.result["accepted"] +
                                     ", expected " + std::to_string(authorized));
        }
        if (opt.mode == 0) {
            // Put back as much unauthorized mail as the pass deleted (warming the index
            // for it), so every repetition sees the same mix.
            const int deleted = static_cast<int>(lastPass.Num("deleted"));
            // Must hold before the refill: with 1000 messages of which 400 are authorized, exactly
            // 600 are deleted and 600 delivered again. The server's own count then confirms the
            // total.
            if (deleted != size - authorized) {
                throw std::runtime_error("the pass deleted " + std::to_string(deleted) +
                                         ", expected " + std::to_string(size - authorized));
            }
            for (int i = 0; i < deleted; ++i)
                deliver(Kind::Unauthorized);
            if (server.MessageCount() != static_cast<std::size_t>(size)) {
                throw std::runtime_error("mailbox size changed");
            }
            RunWorker("floor", server, opt, size - authorized);
        }
    }
    // The idle child's peak RSS is the program's own footprint before any mail.
    const Child idle = RunWorker("idle", server, opt, size - authorized);
    // In kilobytes, like passRss, from which it is subtracted below.
    const double idleRss = idle.Num("maxrss");

    const double floorWall = Median(fw), passWall = Median(pw);
    std::printf("%-18s %9s %9s %9s %12s\n", "", "wall s", "user s", "sys s", "peak RSS MB");
    std::printf("%-18s %9.3f %9.3f %9.3f %12.1f\n", "floor client", floorWall, Median(fu),
                Median(fs_), floorRss / 1024.0);
    std::printf("%-18s %9.3f %9.3f %9.3f %12.1f\n", "filter pass", passWall, Median(pu), Median(ps),
                passRss / 1024.0);
    std::printf("wall pass/floor: %.3f (median of %d runs each)\n", passWall / floorWall, opt.reps);
    // Example: a peak of 40960 KB over an idle 30720 KB is 10.0 MB, or 1049 bytes for each of
    // 10000 messages. The TOP and report sizes come from the last repetition.
    std::printf("pass memory above an idle child: %.1f MB = %.0f bytes/message; TOP replies "
                "%.1f MB, report texts %.1f MB\n",
                (passRss - idleRss) / 1024.0, (passRss - idleRss) * 1024.0 / size,
                lastFloor.Num("topbytes") / 1048576.0, lastPass.Num("reportbytes") / 1048576.0);
    std::printf("pass pipelined: %s; first header read after %.3f s, the last after %.3f s, "
                "then %.3f s for the verdicts, report, QUIT and log, and %.3f s to apply the "
                "result (medians)\n",
                lastPass.result["pipelined"].c_str(), Median(firstHeader), Median(lastHeader),
                Median(afterHeaders), Median(applying));
    std::fflush(stdout);

    if (opt.strace) {
        // The idle child runs under the same strace options, so its total is the start-up cost to
        // take off the other two.
        const SyscallCount base = CountSyscalls(WorkerArgs("idle", server, opt, size - authorized));
        // The floor goes first, while the mailbox still holds all size messages; in normal mode
        // the pass then deletes some.
        for (const char* what : {"floor", "pass"}) {
            const SyscallCount c = CountSyscalls(WorkerArgs(what, server, opt, size - authorized));
            // 12500 calls in all with 500 at start-up over 1000 messages print as 12.00.
            std::printf("%-18s %8.2f system calls/message (%ld in all, %ld at start-up):",
                        what == std::string("floor") ? "floor client" : "filter pass",
                        static_cast<double>(c.total - base.total) / size, c.total, base.total);
            // The four busiest calls are shown as counted, with start-up calls still in them.
            for (std::size_t i = 0; i < c.top.size() && i < 4; ++i) {
                std::printf(" %s %ld", c.top[i].second.c_str(), c.top[i].first);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    if (!opt.profiler.empty()) {
        // Once more under the profiler, for where the pass's own time goes.
        int status = 0;
        // The profiler text is put in front of the worker command as it stands, so it can carry
        // its own options. Its stderr is joined in because many tools report there. A failing run
        // is printed with its status and doesn't stop the bench.
        const std::string out = RunCommand(
            opt.profiler + " " + WorkerArgs("pass", server, opt, size - authorized) + " 2>&1",
            status);
        std::printf("pass under '%s' (exit status %d):\n%s", opt.profiler.c_str(), status,
                    out.c_str());
        std::fflush(stdout);
    }
}

// The underscore keeps it apart from the Usage struct. Exit code 2 marks a bad command line, 1 a
// failed run.
int Usage_() {
    std::fprintf(stderr,
                 "usage: pass_bench [--sizes 1000,10000] [--mode readonly|normal] [--reps N] "
                 "[--no-strace] [--no-pipelining] [--profile 'COMMAND']\n");
    return 2;
}

} // namespace

// Serves both roles. With --worker first it is a measured child and returns before any driver
// option is read; otherwise it is the driver, which starts such children through WorkerArgs(). The
// catch at the end serves both, so a worker that throws exits with 1 and RunWorker() reports it.
int main(int argc, char** argv) {
    try {
        if (argc >= 2 && std::string(argv[1]) == "--worker") {
            if (argc < 9)
                return Usage_();
            const std::string what = argv[2];
            const auto port = bench::ParseNumber<std::uint16_t>(argv[3], 1, 65535);
            const auto mode = bench::ParseNumber<int>(argv[6], 0, 1);
            const auto pipelining = bench::ParseNumber<int>(argv[7], 0, 1);
            const auto unauthorized = bench::ParseNumber<std::size_t>(argv[8], 0, 100000000);
            if (!port || !mode || !pipelining || !unauthorized)
                return Usage_();
            if (what == "floor")
                return FloorWorker(*port, argv[4], argv[5]);
            if (what == "pass")
                return PassWorker(*port, argv[4], argv[5], *mode, *pipelining != 0, *unauthorized);
            // Connects to nothing: its peak RSS and system calls are the baseline that Bench()
            // subtracts.
            if (what == "idle") {
                RunTimer t;
                PrintResult(t.Stop(), {});
                return 0;
            }
            return Usage_();
        }
        Options opt;
        bench::Arguments args(argc, argv);
        while (args.Next()) {
            std::string word;
            // Value() is part of the condition, so when it returns false no branch matches and the
            // usage text is shown.
            if (args.Is("--sizes") && args.Value(word)) {
                const auto sizes = bench::ParseNumberList<int>(word, 1, 10000000);
                if (!sizes)
                    return Usage_();
                opt.sizes = *sizes;
            } else if (args.Is("--mode") && args.Value(word)) {
                if (word != "readonly" && word != "normal")
                    return Usage_();
                opt.mode = word == "readonly" ? 1 : 0;
            } else if (args.Is("--reps")) {
                // At least one repetition is required, because the medians and the figures of the
                // last run need data.
                if (!args.Number(1, 99, opt.reps))
                    return Usage_();
            } else if (args.Is("--no-strace")) {
                opt.strace = false;
            } else if (args.Is("--no-pipelining")) {
                opt.pipelining = false;
            } else if (args.Is("--profile") && args.Value(word)) {
                opt.profiler = word;
            } else {
                return Usage_();
            }
        }
        // Checked once before any mailbox is built. Without strace the timings still run and only
        // the call counts are left out.
        if (opt.strace && std::system("strace -V >/dev/null 2>&1") != 0) {
            std::printf("strace not found: system calls are not counted\n");
            opt.strace = false;
        }
        for (int size : opt.sizes)
            Bench(size, opt);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pass_bench: %s\n", e.what());
        return 1;
    }
}
