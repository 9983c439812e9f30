// The user-interface thread during a filter pass, as the user meets it, and the program's
// end while a pass waits for a silent server.
//
// Window: an offscreen main window on a fresh data directory per round runs a manual pass
// from its Manual Filter button against the bench's own Dovecot (10,000 and 50,000
// messages, Read-only and Normal) and against a peer that falls silent at the first TOP.
// A precise 10 ms timer on the user-interface thread (QtStallMeter) gives the longest gap
// between its ticks: from the click until the report is shown, then while the report is
// on screen and scrolled, and while the pass waits for the silent peer and the close
// request ends it.
//
// Exit: the real program (its path comes from the build) on a data directory pointing at
// the silent peer; once the peer has received TOP, SIGTERM; the time until the process has
// ended, its exit code and whether QUIT reached the wire.
//
//   window_stall [--sizes 10000,50000] [--modes readonly,normal] [--reps 3] [--report-ms 3000]
//                [--silent-ms 5000] [--silent-messages 10000] [--exit-reps 5]
//                [--no-window] [--no-silent] [--no-exit] [--program PATH]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/error_reporter.h"
#include "app/main_window.h"
#include "app/report_view.h"
#include "app/sealgate_application.h"
#include "bench/bench_args.h"
#include "bench/bench_mailbox.h"
#include "bench/dovecot_mailbox.h"
#include "bench/listing_silent_peer.h"
#include "bench/pop3_floor.h"
#include "bench/stall_meter.h"
#include "core/clock.h"
#include "core/credential_store.h"
#include "fixtures/dovecot_server.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

double Ms(std::chrono::microseconds us) {
    return static_cast<double>(us.count()) / 1000.0;
}
double SecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double Largest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

struct Options {
    std::vector<int> sizes{10000, 50000};
    std::vector<int> modes{1, 0}; // operation modes: 1 Read-only, 0 Normal
    int reps = 3;
    int reportMs = 3000;
    int silentMs = 5000;
    int silentMessages = 10000;
    int exitReps = 5;
    bool window = true;
    bool silent = true;
    bool exit = true;
    bool breakdown = false;
    std::string program = SEALGATE_PROGRAM;
};

const char* ModeName(int mode) {
    return mode == 0 ? "Normal" : "Read-only";
}

class MemoryStore : public CredentialStore {
public:
    std::optional<std::string> LookupPassword(const CredentialAccount&) override {
        return password;
    }
    void StorePassword(const CredentialAccount&, const std::string& p) override { password = p; }
    std::optional<std::string> LookupSharedPassword() override { return std::nullopt; }
    void ClearSharedPassword() override {}
    std::optional<std::string> password;
};

// A loopback port where nothing listens (bound, never listening): the window's first pass
// at start-up is refused there at once, so every measured pass starts from the click.
class RefusedPort {
public:
    RefusedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error(std::string("refused port: ") + std::strerror(errno));
        port_ = ntohs(a.sin_port);
    }
    ~RefusedPort() { ::close(fd_); }
    std::uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

std::string CrLfLines(int count, const std::function<std::string(int)>& line) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += line(k) + "\r\n";
    return text;
}

// The lists every round trusts (the generator's senders, lists and stamps), the account on
// 127.0.0.1:port and no TLS (the bench's servers speak plain POP3 on loopback).
void WriteDataDir(const std::string& dir, const std::string& user, std::uint16_t port, int mode) {
    WriteFile(dir + "sender.lst", CrLfLines(bench::TrustedSenders, bench::SenderEntry));
    WriteFile(dir + "maillist.lst", CrLfLines(bench::TrustedLists, bench::ListEntry));
    WriteFile(dir + "stamp.lst", CrLfLines(bench::Stamps, bench::StampEntry));
    WriteFile(dir + "userinfo.cfg", user + "\r\n\r\n127.0.0.1:" + std::to_string(port) +
                                        "\r\n3\r\n" + std::to_string(mode) + "\r\n");
    WriteFile(dir + "sealgate.conf", "security = none\r\n");
}

// Runs the event loop until done() holds or timeoutMs have passed; returns done().
bool SpinUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer since;
    since.start();
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || since.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}
void SpinFor(int ms) {
    QElapsedTimer since;
    since.start();
    SpinUntil([&] { return since.elapsed() >= ms; }, ms + 1000);
}

// --- one window -----------------------------------------------------------------------------

// A main window on a fresh data directory, its start-up pass refused and its auto-filter
// stopped, then pointed at 127.0.0.1:port in the given mode as User Information would.
class BenchWindow {
public:
    BenchWindow(const std::string& user, const std::string& password, std::uint16_t port,
                int mode) {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary directory");
        const std::string path = Dir();
        WriteDataDir(path, user, refused_.Port(), mode);
        store_.password = password;
        ErrorReporter& reporter = SealgateApplication::CurrentReporter();
        reporter.showBox = [this](const QString& text, const QString&) {
            reports.push_back(text.toStdString());
            return false;
        };
        MainWindow::Options options;
        options.trayAvailable = false;
        window_ = std::make_unique<MainWindow>(path, store_, clock_, reporter, options);
        window_->endProcess = [this](int code) {
            ++endCalls;
            endCode = code;
        };
        if (!SpinUntil([this] { return !window_->PassRunning(); }, 20000))
            throw std::runtime_error("the start-up pass to the refused port did not end");
        window_->onStopAutoFilter();
        reports.clear();
        UserSettings settings = window_->Core().User();
        settings.mailServer = "127.0.0.1:" + std::to_string(port);
        settings.operationMode = mode == 1 ? OperationMode::ReadOnly : OperationMode::Normal;
        window_->Core().SaveUserSettings(settings);
        window_->ShowState(true);
        SpinFor(100); // the window shown and painted before the click
        if (!window_->isVisible() || !window_->Ui().report->isVisible())
            throw std::runtime_error("the window or its report is not shown");
    }
    ~BenchWindow() {
        window_.reset();
        SealgateApplication::CurrentReporter().showBox = nullptr;
    }

    MainWindow& W() { return *window_; }
    std::string Dir() const { return dir_.path().toStdString() + "/"; }

    std::vector<std::string> reports;
    int endCalls = 0;
    int endCode = -1;

private:
    QTemporaryDir dir_;
    RefusedPort refused_;
    MemoryStore store_;
    SystemClock clock_{[] { return QTime::currentTime().toString().toStdString(); }};
    std::unique_ptr<MainWindow> window_;
};

// Counts the paint events a widget receives: the report is measured while it is drawn.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintCounter() override { widget_->removeEventFilter(this); }
    int Paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    QWidget* widget_;
    int paints_ = 0;
};

// Every tick of a precise 10 ms timer, to say where the longest gaps fell; beside it the
// moments the report model began and ended taking the pass's lines.
class GapRecorder {
public:
    GapRecorder() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ticks_.push_back(Now()); });
    }
    void Start() {
        origin_ = SteadyClock::now();
        ticks_.assign(1, 0.0);
        timer_.start();
    }
    void Stop() {
        ticks_.push_back(Now());
        timer_.stop();
    }
    // Milliseconds since Start.
    double Now() const {
        return std::chrono::duration<double, std::milli>(SteadyClock::now() - origin_).count();
    }
    // The longest gaps, longest first, as "from-to ms".
    std::string Longest(std::size_t count) const {
        std::vector<std::pair<double, double>> gaps;
        for (std::size_t i = 1; i < ticks_.size(); ++i)
            gaps.emplace_back(ticks_[i] - ticks_[i - 1], ticks_[i - 1]);
        std::sort(gaps.rbegin(), gaps.rend());
        std::string out;
        char buf[80];
        for (std::size_t i = 0; i < std::min(count, gaps.size()); ++i) {
            std::snprintf(buf, sizeof buf, "%s%.1f ms at %.0f-%.0f", i ? ", " : "", gaps[i].first,
                          gaps[i].second, gaps[i].second + gaps[i].first);
            out += buf;
        }
        return out;
    }

private:
    QTimer timer_;
    SteadyClock::time_point origin_;
    std::vector<double> ticks_;
};

// The meter itself, before anything is measured with it: the user-interface thread blocked
// for 120 ms must show as a gap of about 120 ms, and an idle loop as about one interval.
void CheckMeter() {
    QtStallMeter meter;
    meter.Start();
    SpinFor(300);
    const double idle = Ms(meter.LongestGap());
    meter.Start();
    QTimer::singleShot(50, [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); });
    SpinFor(300);
    const double blocked = Ms(meter.LongestGap());
    std::printf("== the stall meter: idle loop %.1f ms, a 120 ms block %.1f ms\n", idle, blocked);
    std::fflush(stdout);
    if (idle > 30 || blocked < 119 || blocked > 160)
        throw std::runtime_error("the stall meter is off");
}

// --- the window against Dovecot ---------------------------------------------------------------

struct PassRound {
    double passS = 0;       // click to report applied
    double passGapMs = 0;   // the longest gap from the click until the report is shown
    double reportGapMs = 0; // the report on screen, scrolled
    double copyGapMs = 0;   // select all and Copy
    std::string where;      // the longest gaps of the pass, from the click
    int paints = 0;         // paint events of the report's viewport while it was scrolled
    std::size_t lines = 0;
    std::uint64_t ticks = 0;
};

PassRound RunPassRound(bench::DovecotMailbox& box, int mode, const Options& options) {
    BenchWindow bw(box.Server().User(), box.Server().Password(), box.Server().Port(), mode);
    MainWindow& w = bw.W();
    PassRound round;

    QtStallMeter meter;
    GapRecorder gaps;
    double reportBegan = -1, reportEnded = -1;
    QAbstractItemModel* model = w.Ui().report->model();
    for (auto began : {&QAbstractItemModel::modelAboutToBeReset})
        QObject::connect(model, began, [&] { reportBegan = gaps.Now(); });
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted,
                     [&] { reportBegan = gaps.Now(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { reportEnded = gaps.Now(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { reportEnded = gaps.Now(); });
    meter.Start();
    gaps.Start();
    const auto start = SteadyClock::now();
    w.Ui().manualFilterButton->click();
    if (!w.PassRunning() && bw.reports.empty())
        throw std::runtime_error("the click started no pass");
    if (!SpinUntil([&] { return !w.PassRunning(); }, 15 * 60 * 1000))
        throw std::runtime_error("the pass did not end within 15 minutes");
    round.passS = SecondsSince(start);
    round.passGapMs = Ms(meter.LongestGap());
    gaps.Stop();
    QObject::disconnect(model, nullptr, nullptr, nullptr);
    char where[200];
    std::snprintf(where, sizeof where,
                  "; the report model took the lines at %.0f-%.0f ms; click at %.6f s (monotonic)",
                  reportBegan, reportEnded,
                  std::chrono::duration<double>(start.time_since_epoch()).count());
    round.where = gaps.Longest(3) + where;
    round.ticks = meter.Meter().Ticks();
    if (!bw.reports.empty())
        throw std::runtime_error("the pass reported: " + bw.reports.front());

    // The report as the pass left it: in Read-only mode one line per message, the
    // unauthorized rejected; in Normal mode one line per deleted message.
    const auto& report = w.Core().Report();
    const std::size_t flagged =
        static_cast<std::size_t>(std::count_if(report.begin(), report.end(), [&](const auto& e) {
            return e.verdict == (mode == 0 ? Verdict::Delete : Verdict::Reject);
        }));
    round.lines = static_cast<std::size_t>(w.Ui().report->Lines().size());
    const std::size_t expected = mode == 0 ? box.UnauthorizedCount() : box.Size();
    if (report.size() != expected || round.lines != report.size() ||
        flagged != box.UnauthorizedCount())
        throw std::runtime_error("the report has " + std::to_string(report.size()) + " entries (" +
                                 std::to_string(round.lines) + " lines shown, " +
                                 std::to_string(flagged) + " flagged) for " +
                                 std::to_string(box.Size()) + " messages (" +
                                 std::to_string(box.UnauthorizedCount()) + " unauthorized)");

    // The report on screen: a page down every 20 ms, to the end and back to the top now and
    // then, as a reader scrolls through it.
    PaintCounter painted(w.Ui().report->viewport());
    meter.Start();
    QScrollBar* bar = w.Ui().report->verticalScrollBar();
    int step = 0;
    QTimer scroll;
    scroll.setInterval(20);
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        ++step;
        if (step % 25 == 0)
            bar->setValue(bar->maximum());
        else if (step % 25 == 1)
            bar->setValue(0);
        else
            bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
    });
    scroll.start();
    SpinFor(options.reportMs);
    scroll.stop();
    round.reportGapMs = Ms(meter.LongestGap());
    round.paints = painted.Paints();
    if (round.paints < 10)
        throw std::runtime_error("the report was painted only " + std::to_string(round.paints) +
                                 " times while it was scrolled");

    meter.Start();
    w.Ui().report->selectAll();
    w.Ui().report->CopySelection();
    SpinFor(200);
    round.copyGapMs = Ms(meter.LongestGap());
    return round;
}

// Where the user-interface thread spends the end of a Read-only pass: the steps it runs
// once the result has come back, each repeated here on the same report and timed alone.
void RunBreakdown(bench::DovecotMailbox& box) {
    BenchWindow bw(box.Server().User(), box.Server().Password(), box.Server().Port(), 1);
    MainWindow& w = bw.W();
    w.Ui().manualFilterButton->click();
    if (!SpinUntil([&] { return !w.PassRunning(); }, 15 * 60 * 1000))
        throw std::runtime_error("the pass did not end within 15 minutes");
    SpinFor(200);
    const std::vector<ReportEntry>& report = w.Core().Report();
    auto time = [](const char* step, const std::function<void()>& run) {
        const auto start = SteadyClock::now();
        run();
        std::printf("   %-58s %7.1f ms\n", step, SecondsSince(start) * 1000);
        std::fflush(stdout);
    };
    std::printf("== where the end of a Read-only pass of %zu messages goes (user-interface "
                "thread)\n",
                report.size());
    auto copy = std::make_unique<std::vector<ReportEntry>>();
    time("copy the report entries (the result into the core)",
         [&] { copy->insert(copy->end(), report.begin(), report.end()); });
    time("free a report of as many entries (the result, the old report)", [&] { copy.reset(); });
    std::vector<std::string> lines;
    time("make the report lines (ReportLine for each entry)", [&] {
        lines.reserve(report.size());
        for (const ReportEntry& entry : report)
            lines.push_back(ReportLine(entry));
    });
    ReportModel model;
    time("a fresh report model: SetLines", [&] { model.SetLines(lines); });
    time("the same lines again: SetLines", [&] { model.SetLines(lines); });
    auto view = std::make_unique<ReportView>();
    view->resize(w.Ui().report->size());
    view->show();
    SpinFor(50);
    time("a shown fresh report view: SetLines", [&] { view->SetLines(lines); });
    time("its first paint after that", [&] { view->repaint(); });
    time("scroll it to the end and paint", [&] {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        view->repaint();
    });
    time("select all", [&] { view->selectAll(); });
    time("copy the selection", [&] { view->CopySelection(); });
    time("clear the selection", [&] { view->clearSelection(); });
    time("free the view", [&] { view.reset(); });
    time("free the lines", [&] { std::vector<std::string>().swap(lines); });
}

void PrintPassSummary(int size, int mode, const std::vector<PassRound>& rounds) {
    std::vector<double> pass, passGap, reportGap, copyGap;
    for (const PassRound& r : rounds) {
        pass.push_back(r.passS);
        passGap.push_back(r.passGapMs);
        reportGap.push_back(r.reportGapMs);
        copyGap.push_back(r.copyGapMs);
    }
    std::printf("SUMMARY window | %d | %s | pass %.3f s | gap during pass %.1f ms (largest "
                "%.1f) | report shown %.1f ms (largest %.1f) | select all + Copy %.1f ms | %zu "
                "lines\n",
                size, ModeName(mode), Median(pass), Median(passGap), Largest(passGap),
                Median(reportGap), Largest(reportGap), Median(copyGap), rounds.back().lines);
    std::fflush(stdout);
}

void RunWindowSection(const Options& options) {
    for (int size : options.sizes) {
        std::printf("== window: %d messages (starting Dovecot, writing the mailbox)\n", size);
        std::fflush(stdout);
        bench::DovecotMailbox box(size, {});
        for (int mode : options.modes) {
            std::vector<PassRound> rounds;
            for (int rep = 0; rep < options.reps; ++rep) {
                rounds.push_back(RunPassRound(box, mode, options));
                const PassRound& r = rounds.back();
                std::printf("   %s round %d: pass %.3f s, longest gap %.1f ms (%llu ticks); "
                            "report shown %.1f ms (%d paints); select all + Copy %.1f ms\n",
                            ModeName(mode), rep + 1, r.passS, r.passGapMs,
                            static_cast<unsigned long long>(r.ticks), r.reportGapMs, r.paints,
                            r.copyGapMs);
                std::printf("      longest gaps: %s\n", r.where.c_str());
                std::fflush(stdout);
                if (mode == 0)
                    box.Refill(box.Unauthorized());
            }
            PrintPassSummary(size, mode, rounds);
            if (mode == 1 && options.breakdown)
                RunBreakdown(box);
        }
    }
}

// --- the window against a silent server -------------------------------------------------------

struct SilentRound {
    double toTopMs = 0;     // click until the peer received TOP
    double silentGapMs = 0; // click, login, listing and the silence
    double closeMs = 0;     // the close request handler, on the user-interface thread
    double closeGapMs = 0;  // the close request and what follows
};

SilentRound RunSilentRound(const Options& options) {
    ListingSilentPeer peer(options.silentMessages);
    BenchWindow bw("ann", "secret-pw", peer.Port(), 1);
    MainWindow& w = bw.W();
    SilentRound round;

    QtStallMeter meter;
    meter.Start();
    const auto start = SteadyClock::now();
    w.Ui().manualFilterButton->click();
    if (!SpinUntil([&] { return peer.SilentSince() != ListingSilentPeer::Clock::time_point{}; },
                   30000))
        throw std::runtime_error("the pass sent no TOP within 30 s");
    round.toTopMs = std::chrono::duration<double, std::milli>(peer.SilentSince() - start).count();
    SpinFor(options.silentMs);
    round.silentGapMs = Ms(meter.LongestGap());
    if (!w.PassRunning())
        throw std::runtime_error(
            "the pass ended while the server was silent: " +
            (bw.reports.empty() ? std::string("no report") : bw.reports.front()));

    meter.Start();
    const auto closing = SteadyClock::now();
    w.onCloseRequested();
    round.closeMs = SecondsSince(closing) * 1000;
    SpinUntil([&] { return peer.ConnectionsClosedByClient() > 0; }, 3000);
    SpinFor(200);
    round.closeGapMs = Ms(meter.LongestGap());
    if (bw.endCalls != 1 || bw.endCode != 0)
        throw std::runtime_error("the close request ended the process " +
                                 std::to_string(bw.endCalls) + " times, code " +
                                 std::to_string(bw.endCode));
    if (peer.ConnectionsClosedByClient() == 0)
        throw std::runtime_error("the cancelled pass left its connection open");
    if (peer.HeardQuit())
        throw std::runtime_error("the cancelled pass sent QUIT");
    return round;
}

void RunSilentSection(const Options& options) {
    std::printf("== window: a server that falls silent at the first TOP (%d messages listed, "
                "%d ms of silence)\n",
                options.silentMessages, options.silentMs);
    std::vector<double> toTop, silentGap, close, closeGap;
    for (int rep = 0; rep < options.reps; ++rep) {
        const SilentRound r = RunSilentRound(options);
        std::printf("   round %d: TOP after %.1f ms, longest gap %.1f ms; close request took "
                    "%.1f ms, longest gap with it %.1f ms\n",
                    rep + 1, r.toTopMs, r.silentGapMs, r.closeMs, r.closeGapMs);
        std::fflush(stdout);
        toTop.push_back(r.toTopMs);
        silentGap.push_back(r.silentGapMs);
        close.push_back(r.closeMs);
        closeGap.push_back(r.closeGapMs);
    }
    std::printf("SUMMARY silent | gap during the pass %.1f ms (largest %.1f) | close request "
                "%.1f ms, gap %.1f ms (largest %.1f)\n",
                Median(silentGap), Largest(silentGap), Median(close), Median(closeGap),
                Largest(closeGap));
    std::fflush(stdout);
}

// --- the real program, ended by SIGTERM during a pass --------------------------------------------

struct ExitRound {
    double toTopS = 0; // program start until the peer received TOP
    double endMs = 0;  // SIGTERM until the process had ended
    std::string how;   // "exit 0", "signal 9", ...
    bool quitHeard = false;
    bool killed = false;
};

std::string Environment(const std::string& name, const std::string& value) {
    return name + "=" + value;
}

ExitRound RunExitRound(const Options& options) {
    ListingSilentPeer peer(options.silentMessages);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        throw std::runtime_error("no temporary directory");
    const std::string root = tmp.path().toStdString();
    const std::string data = root + "/data/", home = root + "/home", run = root + "/run";
    for (const std::string& d : {data, home, run})
        if (::mkdir(d.c_str(), 0700) != 0)
            throw std::runtime_error("mkdir " + d + ": " + std::strerror(errno));
    WriteDataDir(data, "ann", peer.Port(), 1);

    // Nothing of the user's desktop: a home of its own, offscreen, no display, and a session
    // bus address where no bus is, so the keyring lookup fails at once (the placeholder
    // password goes to the peer, which takes any).
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "HOME" &&
            name != "XDG_RUNTIME_DIR" && name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" &&
            name != "DBUS_SESSION_BUS_ADDRESS" && name != "QT_QPA_PLATFORM")
            env.push_back(entry);
    }
    env.push_back(Environment("HOME", home));
    env.push_back(Environment("XDG_RUNTIME_DIR", run));
    env.push_back(Environment("XDG_CONFIG_HOME", home + "/.config"));
    env.push_back(Environment("XDG_DATA_HOME", home + "/.local/share"));
    env.push_back(Environment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + run + "/no-bus"));
    env.push_back(Environment("QT_QPA_PLATFORM", "offscreen"));
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = options.program, dataOption = "--data-dir", dataArg = data;
    char* argv[] = {program.data(), dataOption.data(), dataArg.data(), nullptr};
    const std::string logPath = root + "/program.log";
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0)
        throw std::runtime_error("open " + logPath + ": " + std::strerror(errno));

    const auto started = SteadyClock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(log);

    ExitRound round;
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 30000 && !ended; waited += 5) {
        if (peer.WaitForSilence(std::chrono::milliseconds(5)))
            break;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (ended || peer.SilentSince() == ListingSilentPeer::Clock::time_point{}) {
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        throw std::runtime_error("the program sent no TOP within 30 s; its output: " + text.str());
    }
    round.toTopS = std::chrono::duration<double>(peer.SilentSince() - started).count();
    // A little past the first TOP, so the whole window of commands is out and the worker
    // waits in its receive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const auto term = SteadyClock::now();
    ::kill(pid, SIGTERM);
    while (!ended && SteadyClock::now() - term < std::chrono::seconds(10)) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    round.endMs = SecondsSince(term) * 1000;
    if (!ended) {
        round.killed = true;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    round.how = WIFEXITED(status)     ? "exit " + std::to_string(WEXITSTATUS(status))
                : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                      : "?";
    // What the program sent reaches the peer within moments; give it those.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    round.quitHeard = peer.HeardQuit();
    return round;
}

void RunExitSection(const Options& options) {
    std::printf("== the program: SIGTERM during a pass against a silent server (%s)\n",
                options.program.c_str());
    std::vector<double> ends;
    int cleanEnds = 0;
    for (int rep = 0; rep < options.exitReps; ++rep) {
        const ExitRound r = RunExitRound(options);
        std::printf("   round %d: TOP %.3f s after start; ended %.1f ms after SIGTERM (%s)%s%s\n",
                    rep + 1, r.toTopS, r.endMs, r.how.c_str(), r.killed ? ", needed SIGKILL" : "",
                    r.quitHeard ? ", QUIT was sent" : ", no QUIT");
        std::fflush(stdout);
        ends.push_back(r.endMs);
        if (!r.killed && r.how == "exit 0" && !r.quitHeard)
            ++cleanEnds;
    }
    std::printf("SUMMARY exit | ended after SIGTERM: median %.1f ms, largest %.1f ms | %d of %d "
                "with exit 0 and no QUIT\n",
                Median(ends), Largest(ends), cleanEnds, options.exitReps);
    std::fflush(stdout);
}

std::vector<int> ParseList(const std::string& text) {
    const auto list = bench::ParseNumberList<int>(text, 1, 10000000);
    if (!list)
        throw std::runtime_error("not a list of counts: " + text);
    return *list;
}

int ParseCount(const std::string& option, const std::string& text, int lo, int hi) {
    const auto value = bench::ParseNumber<int>(text, lo, hi);
    if (!value)
        throw std::runtime_error(option + " takes a whole number from " + std::to_string(lo) +
                                 " to " + std::to_string(hi) + ", not \"" + text + "\"");
    return *value;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--sizes")
            o.sizes = ParseList(value());
        else if (a == "--modes") {
            o.modes.clear();
            for (std::stringstream in(value()); in.good();) {
                std::string m;
                std::getline(in, m, ',');
                if (m == "readonly")
                    o.modes.push_back(1);
                else if (m == "normal")
                    o.modes.push_back(0);
                else
                    throw std::runtime_error("unknown mode " + m);
            }
        } else if (a == "--reps")
            o.reps = ParseCount(a, value(), 1, 99);
        else if (a == "--report-ms")
            o.reportMs = ParseCount(a, value(), 0, 3600000);
        else if (a == "--silent-ms")
            o.silentMs = ParseCount(a, value(), 0, 3600000);
        else if (a == "--silent-messages")
            o.silentMessages = ParseCount(a, value(), 0, 10000000);
        else if (a == "--exit-reps")
            o.exitReps = ParseCount(a, value(), 0, 99);
        else if (a == "--program")
            o.program = value();
        else if (a == "--no-window")
            o.window = false;
        else if (a == "--no-silent")
            o.silent = false;
        else if (a == "--no-exit")
            o.exit = false;
        else if (a == "--breakdown")
            o.breakdown = true;
        else
            throw std::runtime_error("unknown option " + a);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SealgateApplication app(argc, argv);
    try {
        const Options options = ParseOptions(argc, argv);
        CheckMeter();
        if (options.window)
            RunWindowSection(options);
        if (options.silent)
            RunSilentSection(options);
        if (options.exit)
            RunExitSection(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_stall: %s\n", e.what());
        return 1;
    }
    return 0;
}
