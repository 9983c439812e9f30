// What pipelining is worth: the same mailbox read by a minimal sequential POP3 client, a
// minimal pipelined one (the floors) and the program's own pass, pipelined and one command
// at a time, far away (through the latency proxy, 1,000 messages at 20 ms round trip) and
// near (10,000 messages on loopback); then the pass over TLS beside the same pass in plain
// text. A first section measures what the sizes in the maildir names save the server.
//
//   pipelining_bench [--remote 1000] [--local 10000] [--tls 10000] [--delay-ms 10]
//                    [--reps 5] [--window 0] [--mode readonly|normal] [--no-copies] [--lf]
//                    [--no-names] [--no-check] [--client NAME-PART]... [--splits]
//                    [--no-strace]
//
// --client (repeatable) runs only the clients whose names contain the given text, for
// example --client pipelined.
//
// Every client runs in this process, one after another in each round; wall time and the
// process's CPU time (user + system, which includes the proxy's thread where it runs) are
// taken around the session, medians over the rounds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_args.h"
#include "bench/bench_mailbox.h"
#include "bench/dovecot_mailbox.h"
#include "bench/latency_proxy.h"
#include "bench/pop3_floor.h"
#include "bench/program_pass.h"
#include "bench/silent_server.h"
#include "bench/stall_meter.h"
#include "bench/syscall_count.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/test_certificates.h"
#include "mail/pop3_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// --- the clients under test -----------------------------------------------------------------

// Where a session goes and what it must do there.
struct PassTarget {
    std::uint16_t port = 0;    // on 127.0.0.1: the server itself, or the proxy in front of it
    std::uint16_t tlsPort = 0; // the server's TLS port where it has one, else 0
    std::string user;
    std::string password;
    std::vector<std::size_t> toDelete; // message numbers of the unauthorized, Normal mode
    std::size_t expectedMessages = 0;
    std::size_t unauthorized = 0; // messages no list authorizes
    std::size_t window = 0;
    bool copies = true;     // a copy of each message is kept before its DELE
    std::string copyFolder; // where the floors keep theirs
};

// Client names given with --client (each a part of a name); none means every client.
std::vector<std::string> chosenClients;
// --splits: each pass prints where its time went.
bool showSplits = false;

// Runs one whole session against the target and says what it saw. A client that cannot
// tell the header bytes leaves topBytes and digest at 0; they are then not compared.
using SessionFactory = std::function<FloorOutcome(const PassTarget&)>;

struct Contender {
    std::string name;
    SessionFactory run;
};

FloorRequest RequestFor(const PassTarget& t) {
    FloorRequest r;
    r.port = t.port;
    r.user = t.user;
    r.password = t.password;
    r.toDelete = t.toDelete;
    r.window = t.window;
    if (t.copies)
        r.copyFolder = t.copyFolder;
    return r;
}

// The program's pass as the window runs it, over plain POP3 or TLS, pipelined where the
// server offers it or one command at a time. One data directory serves every round against
// the same target, as one program does pass after pass (its log and copies grow as they
// would); setting it up is in the first round only.
SessionFactory ProgramPassSession(const std::string& name, bool pipelining, bool tls) {
    auto pass = std::make_shared<std::unique_ptr<bench::ProgramPass>>();
    return [=](const PassTarget& t) {
        const std::uint16_t port = tls ? t.tlsPort : t.port;
        if (port == 0)
            throw std::runtime_error(name + ": the server has no TLS port");
        bench::ProgramPassSetup setup;
        setup.server = "127.0.0.1:" + std::to_string(port);
        setup.security = tls ? Security::Tls : Security::None;
        setup.user = t.user;
        setup.password = t.password;
        setup.normal = !t.toDelete.empty();
        setup.allowPipelining = pipelining;
        if (!t.copies)
            setup.keepDeletedDays = 0;
        const bench::ProgramPassSetup* made = *pass ? &(*pass)->Setup() : nullptr;
        if (!made || made->server != setup.server || made->user != setup.user ||
            made->normal != setup.normal || made->keepDeletedDays != setup.keepDeletedDays)
            *pass = std::make_unique<bench::ProgramPass>(setup);
        const bench::ProgramPassOutcome o = (*pass)->Run();
        if (showSplits)
            std::printf("  %s: first header %.3f s, last header %.3f s, worker done %.3f s, "
                        "result applied %.3f s\n",
                        name.c_str(), o.firstHeaderS, o.lastHeaderS, o.workerS, o.totalS);
        bench::CheckProgramPass(name, o, setup, t.expectedMessages, t.unauthorized);
        FloorOutcome out;
        out.messages = o.messages;
        out.deleted = o.deleted;
        return out;
    };
}

void AddProgramPasses(std::vector<Contender>& contenders, bool tls) {
    for (bool pipelining : {true, false}) {
        std::string name = pipelining ? "pass, pipelined" : "pass, one at a time";
        contenders.push_back({name, ProgramPassSession(name, pipelining, false)});
        if (tls) {
            name += ", tls";
            contenders.push_back({name, ProgramPassSession(name, pipelining, true)});
        }
    }
}

// The floors and the program's passes; with tls, the passes over TLS as well.
std::vector<Contender> Contenders(bool tls = false) {
    std::vector<Contender> c;
    c.push_back({"floor, sequential",
                 [](const PassTarget& t) { return RunSequentialFloor(RequestFor(t)); }});
    c.push_back(
        {"floor, pipelined", [](const PassTarget& t) { return RunPipelinedFloor(RequestFor(t)); }});
    AddProgramPasses(c, tls);
    if (!chosenClients.empty()) {
        std::erase_if(c, [](const Contender& one) {
            return std::none_of(
                chosenClients.begin(), chosenClients.end(),
                [&](const std::string& part) { return one.name.find(part) != std::string::npos; });
        });
    }
    return c;
}

// --- measuring ------------------------------------------------------------------------------

double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Series {
    std::string name;
    std::vector<double> wall, cpu;
    std::optional<bench::SyscallCount> syscalls; // of one more round under strace
};

struct Options {
    int remote = 1000;
    int local = 10000;
    int tls = 10000;
    int delayMs = 10;
    int reps = 5;
    std::size_t window = 0; // the pipelined floor's bound; 0: each step in one write
    bool normal = false;
    bool copies = true; // the pass keeps copies of what it deletes, as the program does
    bool names = true;
    bool check = true;
    bool syscalls = true; // one more round of the pipelined floor and pass under strace
    bench::LineEnds lineEnds = bench::LineEnds::CrLf;
};

// Runs every contender `reps` times, in turn, against the mailbox at port (the server or
// the proxy), checking each against the first contender's outcome.
std::vector<Series> Measure(bench::DovecotMailbox& box, std::uint16_t port,
                            const std::vector<Contender>& contenders, const Options& opt) {
    std::vector<Series> series;
    series.reserve(contenders.size());
    for (const auto& c : contenders)
        series.push_back({c.name, {}, {}, {}});
    FloorOutcome reference;
    bool haveReference = false;
    const FloorCopyFolder floorCopies;
    const auto target = [&] {
        PassTarget t;
        t.port = port;
        t.tlsPort = box.Server().TlsPort();
        t.user = box.Server().User();
        t.password = box.Server().Password();
        t.expectedMessages = box.Size();
        t.unauthorized = box.UnauthorizedCount();
        t.window = opt.window;
        t.copies = opt.copies;
        t.copyFolder = floorCopies.Path();
        if (opt.normal)
            t.toDelete = box.Unauthorized();
        return t;
    };
    for (int r = 0; r < opt.reps; ++r) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const PassTarget t = target();
            const double cpu0 = CpuSeconds();
            const auto t0 = Clock::now();
            const FloorOutcome o = contenders[i].run(t);
            const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            const double cpu = CpuSeconds() - cpu0;

            const std::string who = contenders[i].name + ", round " + std::to_string(r + 1);
            if (o.messages != t.expectedMessages)
                throw std::runtime_error(who + ": listed " + std::to_string(o.messages) +
                                         " messages, expected " +
                                         std::to_string(t.expectedMessages));
            if (contenders[i].name.rfind("floor", 0) == 0 && t.copies &&
                o.copied != t.toDelete.size())
                throw std::runtime_error(who + ": kept " + std::to_string(o.copied) +
                                         " copies of " + std::to_string(t.toDelete.size()));
            if (o.deleted != t.toDelete.size() || o.refused != 0)
                throw std::runtime_error(who + ": deleted " + std::to_string(o.deleted) + " of " +
                                         std::to_string(t.toDelete.size()) + ", refused " +
                                         std::to_string(o.refused));
            // Normal rounds refill the mailbox with new messages, so only Read-only rounds
            // see the same headers every time.
            if (o.digest != 0 && !opt.normal) {
                if (!haveReference) {
                    reference = o;
                    haveReference = true;
                } else if (o.digest != reference.digest || o.topBytes != reference.topBytes) {
                    throw std::runtime_error(who + ": the headers differ from the first run's (" +
                                             std::to_string(o.topBytes) + " bytes against " +
                                             std::to_string(reference.topBytes) + ")");
                }
            }
            series[i].wall.push_back(wall);
            series[i].cpu.push_back(cpu);
            if (opt.normal)
                box.Refill(t.toDelete);
        }
    }
    if (!opt.syscalls)
        return series;
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        if (contenders[i].name != "floor, pipelined" && contenders[i].name != "pass, pipelined")
            continue;
        const PassTarget t = target();
        FloorOutcome o;
        series[i].syscalls = bench::CountSyscalls([&] { o = contenders[i].run(t); });
        if (o.messages != t.expectedMessages || o.deleted != t.toDelete.size())
            throw std::runtime_error(contenders[i].name + " under strace: judged " +
                                     std::to_string(o.messages) + ", deleted " +
                                     std::to_string(o.deleted));
        if (opt.normal)
            box.Refill(t.toDelete);
    }
    return series;
}

void PrintTable(const std::string& scenario, const std::vector<Series>& series, int reps,
                std::size_t messages = 0) {
    auto medianOf = [&](const std::string& name) {
        for (const auto& s : series) {
            if (s.name == name)
                return Median(s.wall);
        }
        return 0.0;
    };
    const double sequential = medianOf("floor, sequential");
    const double pipelined = medianOf("floor, pipelined");
    std::printf("\n%s (medians of %d)\n", scenario.c_str(), reps);
    std::printf(
        "| client | wall | wall min-max | CPU | / pipelined floor | / sequential floor |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& s : series) {
        const double w = Median(s.wall);
        auto ratio = [&](double floor) {
            return floor > 0 ? std::to_string(w / floor).substr(0, 5) : std::string("-");
        };
        std::printf("| %s | %.3f s | %.3f-%.3f s | %.3f s | %s | %s |\n", s.name.c_str(), w,
                    *std::min_element(s.wall.begin(), s.wall.end()),
                    *std::max_element(s.wall.begin(), s.wall.end()), Median(s.cpu),
                    ratio(pipelined).c_str(), ratio(sequential).c_str());
    }
    for (const auto& s : series) {
        if (!s.syscalls || messages == 0)
            continue;
        std::printf("%s: %.2f system calls a message (%ld in all, one more round under strace;",
                    s.name.c_str(), static_cast<double>(s.syscalls->total) / messages,
                    s.syscalls->total);
        for (const auto& [call, n] : s.syscalls->busiest)
            std::printf(" %s %ld", call.c_str(), n);
        std::printf(")\n");
    }
    std::fflush(stdout);
}

// --- checks of the tools themselves ---------------------------------------------------------

// A loopback echo server for one connection, on a thread of its own.
class EchoServer {
public:
    EchoServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error(std::string("echo server: ") + std::strerror(errno));
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0)
                return;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buf[65536];
            for (;;) {
                const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
                if (got <= 0 || ::send(fd, buf, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got)
                    break;
            }
            ::close(fd);
        });
    }
    ~EchoServer() {
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::uint16_t Port() const { return port_; }

private:
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

int ConnectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

std::string ReceiveExactly(int fd, std::size_t n) {
    std::string out;
    char buf[65536];
    while (out.size() < n) {
        const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0)
            throw std::runtime_error("echo through the proxy ended early");
        out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

// The proxy delays a round trip by twice the one-way delay, and a burst of many small
// writes by the same amount once, keeping every byte in order; the stall meter reports a
// deliberate block of its loop.
void CheckTools(int delayMs) {
    EchoServer echo;
    LatencyProxy proxy(echo.Port(), delayMs);
    const int fd = ConnectLoopback(proxy.Port());

    std::vector<double> trips;
    for (int i = 0; i < 15; ++i) {
        const auto t0 = Clock::now();
        if (::send(fd, "ping\r\n", 6, MSG_NOSIGNAL) != 6 || ReceiveExactly(fd, 6) != "ping\r\n")
            throw std::runtime_error("ping through the proxy came back wrong");
        trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }

    std::string sent;
    std::mt19937 rng(7);
    const auto t0 = Clock::now();
    for (int i = 0; i < 2000; ++i) {
        const std::size_t n = 1 + rng() % 120;
        std::string piece;
        for (std::size_t k = 0; k < n; ++k)
            piece += static_cast<char>(rng());
        if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(piece.size()))
            throw std::runtime_error("send to the proxy failed");
        sent += piece;
    }
    const std::string back = ReceiveExactly(fd, sent.size());
    const double burstMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ::close(fd);
    if (back != sent)
        throw std::runtime_error("the proxy changed the byte stream");

    StallMeter meter;
    meter.Start();
    auto next = Clock::now();
    for (int i = 0; i < 30; ++i) {
        next += meter.Interval();
        if (i == 15) {
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            next = Clock::now();
        }
        std::this_thread::sleep_until(next);
        meter.Tick();
    }
    const double stallMs = meter.LongestClosedGap().count() / 1000.0;

    // The silent server answers the greeting and two commands, then nothing.
    SilentServer silent(2);
    const int quiet = ConnectLoopback(silent.Port());
    const std::string login = "USER ann\r\nPASS secret-pw\r\nLIST\r\n";
    if (::send(quiet, login.data(), login.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(login.size()))
        throw std::runtime_error("send to the silent server failed");
    const std::string answers = "+OK ready\r\n+OK\r\n+OK\r\n";
    if (ReceiveExactly(quiet, answers.size()) != answers)
        throw std::runtime_error("the silent server answered wrong");
    pollfd more{quiet, POLLIN, 0};
    const bool spoke = ::poll(&more, 1, 200) != 0;
    ::close(quiet);
    if (spoke)
        throw std::runtime_error("the silent server answered LIST");

    const double trip = Median(trips);
    std::printf("tools: round trip through the proxy %.2f ms (set %d ms); 2,000 writes of 1-120 "
                "bytes (%zu bytes) echoed in order in %.2f ms; stall meter saw %.1f ms for a "
                "120 ms block (%llu ticks); the silent server kept quiet for 200 ms\n",
                trip, 2 * delayMs, sent.size(), burstMs, stallMs,
                static_cast<unsigned long long>(meter.Ticks()));
    if (trip < 2 * delayMs || trip > 2 * delayMs + 5)
        throw std::runtime_error("the proxy's round trip is off");
    if (burstMs > 2 * delayMs + 50)
        throw std::runtime_error("the proxy delays small writes one by one");
    if (stallMs < 120 || stallMs > 170)
        throw std::runtime_error("the stall meter missed the block");
    std::fflush(stdout);
}

// --- the sections ---------------------------------------------------------------------------

void MaildirNames(const Options& opt) {
    std::printf("\n== maildir names: %d messages on loopback, with and without ,S=,W= in the "
                "file names\n",
                opt.local);
    std::fflush(stdout);
    Options quiet = opt;
    quiet.normal = false;
    quiet.syscalls = false;
    std::vector<Contender> floors = Contenders();
    std::erase_if(floors, [](const Contender& c) { return c.name.rfind("floor", 0) != 0; });
    for (bool sizes : {true, false}) {
        bench::DovecotMailbox box(opt.local, {sizes, opt.lineEnds});
        PrintTable(sizes ? "sizes in the names" : "plain names",
                   Measure(box, box.Server().Port(), floors, quiet), opt.reps);
    }
}

std::string ModeText(const Options& opt) {
    if (!opt.normal)
        return "Read-only";
    return opt.copies ? "Normal (the unauthorized deleted, the pass keeping copies)"
                      : "Normal (the unauthorized deleted, the pass keeping no copies)";
}

// The floor's window is a choice of the bench; the session's is fixed in the program.
std::string Windows(const Options& opt) {
    return "pipelined floor: " +
           (opt.window == 0 ? std::string("each step in one write")
                            : "windows of " + std::to_string(opt.window)) +
           "; session window " + std::to_string(Pop3Session::PipelineWindow);
}

void Remote(const Options& opt) {
    bench::DovecotMailbox box(opt.remote, {true, opt.lineEnds});
    LatencyProxy proxy(box.Server().Port(), opt.delayMs);
    std::printf("\n== %d messages through the latency proxy, %d ms each way; headers %.2f KB on "
                "average; %s; %s\n",
                opt.remote, opt.delayMs, box.MeanHeaderKb(), Windows(opt).c_str(),
                ModeText(opt).c_str());
    std::fflush(stdout);
    PrintTable("remote", Measure(box, proxy.Port(), Contenders(), opt), opt.reps, box.Size());
}

void Local(const Options& opt) {
    bench::DovecotMailbox box(opt.local, {true, opt.lineEnds});
    std::printf("\n== %d messages on loopback; headers %.2f KB on average; %s; %s\n", opt.local,
                box.MeanHeaderKb(), Windows(opt).c_str(), ModeText(opt).c_str());
    std::fflush(stdout);
    PrintTable("loopback", Measure(box, box.Server().Port(), Contenders(), opt), opt.reps,
               box.Size());
}

// The same passes over TLS (the server's pop3s port, certificate checked against the
// bench's own CA) and in plain text on the same server and mailbox.
void Tls(const Options& opt, const TestCertificates& certificates) {
    DovecotOptions server;
    server.certFile = certificates.Server().certFile;
    server.keyFile = certificates.Server().keyFile;
    bench::DovecotMailbox box(opt.tls, {true, opt.lineEnds}, server);
    std::printf("\n== %d messages on loopback, TLS beside plain; headers %.2f KB on average; "
                "%s; %s\n",
                opt.tls, box.MeanHeaderKb(), Windows(opt).c_str(), ModeText(opt).c_str());
    std::fflush(stdout);
    Options plain = opt;
    plain.syscalls = false; // counted in the loopback section
    const std::vector<Series> series = Measure(box, box.Server().Port(), Contenders(true), plain);
    PrintTable("tls", series, opt.reps);
    auto medianOf = [&](const std::string& name) {
        for (const auto& one : series) {
            if (one.name == name)
                return std::make_pair(Median(one.wall), Median(one.cpu));
        }
        return std::make_pair(0.0, 0.0);
    };
    for (const char* plain : {"pass, pipelined", "pass, one at a time"}) {
        const auto p = medianOf(plain);
        const auto t = medianOf(std::string(plain) + ", tls");
        if (p.first > 0 && t.first > 0)
            std::printf("%s: tls / plain %.3f wall, %.3f CPU\n", plain, t.first / p.first,
                        p.second > 0 ? t.second / p.second : 0.0);
    }
    std::fflush(stdout);
}

int UsageError() {
    std::fprintf(
        stderr,
        "usage: pipelining_bench [--remote N] [--local N] [--tls N] [--delay-ms MS] "
        "[--reps N] "
        "[--window N] [--mode readonly|normal] [--no-copies] [--lf] [--no-names] [--no-check] "
        "[--client NAME-PART]... [--splits] [--no-strace]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    bench::Arguments args(argc, argv);
    while (args.Next()) {
        bool ok = true;
        std::string word;
        if (args.Is("--remote"))
            ok = args.Number(0, 1000000, opt.remote);
        else if (args.Is("--local"))
            ok = args.Number(0, 1000000, opt.local);
        else if (args.Is("--tls"))
            ok = args.Number(0, 1000000, opt.tls);
        else if (args.Is("--delay-ms"))
            ok = args.Number(0, 1000, opt.delayMs);
        else if (args.Is("--reps"))
            ok = args.Number(1, 99, opt.reps);
        else if (args.Is("--window"))
            ok = args.Number(std::size_t{0}, std::size_t{1000000}, opt.window);
        else if (args.Is("--mode") && args.Value(word)) {
            ok = word == "readonly" || word == "normal";
            opt.normal = word == "normal";
        } else if (args.Is("--lf"))
            opt.lineEnds = bench::LineEnds::Lf;
        else if (args.Is("--no-names"))
            opt.names = false;
        else if (args.Is("--client") && args.Value(word))
            chosenClients.push_back(word);
        else if (args.Is("--no-check"))
            opt.check = false;
        else if (args.Is("--no-copies"))
            opt.copies = false;
        else if (args.Is("--splits"))
            showSplits = true;
        else if (args.Is("--no-strace"))
            opt.syscalls = false;
        else
            ok = false;
        if (!ok)
            return UsageError();
    }
    if (opt.syscalls && !bench::HaveStrace()) {
        std::printf("strace not found: system calls are not counted\n");
        opt.syscalls = false;
    }
    try {
        // The bench's own CA becomes the trust store before the first TLS connection.
        std::unique_ptr<TestCertificates> certificates;
        if (opt.tls > 0) {
            certificates = std::make_unique<TestCertificates>();
            ::setenv("SSL_CERT_FILE", certificates->CaFile().c_str(), 1);
            ::unsetenv("SSL_CERT_DIR");
        }
        if (opt.check)
            CheckTools(opt.delayMs);
        if (opt.names && opt.local > 0)
            MaildirNames(opt);
        if (opt.remote > 0)
            Remote(opt);
        if (opt.local > 0)
            Local(opt);
        if (opt.tls > 0)
            Tls(opt, *certificates);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pipelining_bench: %s\n", e.what());
        return 1;
    }
}
