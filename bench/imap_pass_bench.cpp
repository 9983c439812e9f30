// The IMAP session's filter work against a floor client, on a private Dovecot holding
// 10,000 generated messages (the benches' mailbox: 2-4 KB headers, one in twelve
// unauthorized). Each round, both in turn (alternating who goes first):
//  - the session: login, the reject folder found, SELECT, one UID FETCH of every header and
//    first body line, both readings, the verdicts by the filter rule, UID MOVE of the
//    rejected into Junk (sets of at most 7,000 characters), LOGOUT;
//  - the floor: a raw socket that logs in, SELECTs, sends one UID FETCH of all headers,
//    picks the rejected by a plain search of the header for the generator's mark, and sends
//    one UID MOVE naming all of them.
// After each, the moved messages are delivered anew so the next one meets the same mix.
// Prints the medians and the ratio session / floor; the target is at most 1.3.
//
//   imap_pass_bench [--size N] [--reps N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_args.h"
#include "bench/bench_mailbox.h"
#include "core/filter_rule.h"
#include "core/trusted_list.h"
#include "fixtures/dovecot_server.h"
#include "mail/imap_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// CPU seconds of this thread so far.
double ThreadCpu() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A blocking IMAP connection with a buffered reader: nothing of ours.
class FloorImap {
public:
    explicit FloorImap(std::uint16_t port) {
        if (port == 143 || port == 993)
            throw std::runtime_error("the floor never connects to the IMAP ports of a real server");
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error(std::string("floor connect: ") + std::strerror(errno));
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        buffer_.resize(std::size_t{64} * 1024);
    }
    ~FloorImap() { ::close(fd_); }

    void Send(const std::string& line) {
        const std::string octets = line + "\r\n";
        std::size_t done = 0;
        while (done < octets.size()) {
            const ssize_t n = ::send(fd_, octets.data() + done, octets.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("floor send failed");
            done += static_cast<std::size_t>(n);
        }
    }
    // One line without its CR LF.
    std::string Line() {
        std::string line;
        for (;;) {
            if (begin_ == end_)
                Fill();
            const char* start = buffer_.data() + begin_;
            const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            const std::size_t take = lf ? static_cast<std::size_t>(lf - start) : end_ - begin_;
            line.append(start, take);
            begin_ += take + (lf ? 1 : 0);
            if (lf) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return line;
            }
        }
    }
    void Octets(std::size_t count, std::string& out) {
        while (count > 0) {
            if (begin_ == end_)
                Fill();
            const std::size_t take = std::min(count, end_ - begin_);
            out.append(buffer_.data() + begin_, take);
            begin_ += take;
            count -= take;
        }
    }
    // Reads up to the tagged line of tag; each untagged line (and its literal) to onLine.
    template <typename OnLine> void Until(const std::string& tag, OnLine onLine) {
        for (;;) {
            std::string line = Line();
            if (line.rfind(tag + " ", 0) == 0) {
                if (line.compare(tag.size() + 1, 2, "OK") != 0)
                    throw std::runtime_error("floor: " + line);
                return;
            }
            std::string literal;
            while (!line.empty() && line.back() == '}') {
                const std::size_t open = line.rfind('{');
                std::string octets;
                Octets(std::stoul(line.substr(open + 1)), octets);
                if (literal.empty())
                    literal = std::move(octets); // the first literal: the header
                line += Line();                  // the rest of the response after the literal
            }
            onLine(line, literal);
        }
    }

private:
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;

    void Fill() {
        const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
        if (n <= 0)
            throw std::runtime_error("floor: the server closed the connection");
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
    }
};

// Only a fetch of items, for the time the server needs to give them: seconds.
double ProbeFetch(const DovecotServer& server, const std::string& items) {
    FloorImap imap(server.ImapPort());
    imap.Line();
    imap.Send("p1 LOGIN " + server.User() + " " + server.Password());
    imap.Until("p1", [](const std::string&, const std::string&) {});
    imap.Send("p2 EXAMINE INBOX");
    imap.Until("p2", [](const std::string&, const std::string&) {});
    const Clock::time_point start = Clock::now();
    imap.Send("p3 UID FETCH 1:* (" + items + ")");
    imap.Until("p3", [](const std::string&, const std::string&) {});
    const double s = Seconds(start);
    imap.Send("p4 LOGOUT");
    imap.Until("p4", [](const std::string&, const std::string&) {});
    return s;
}

// Returns the number of messages moved.
std::size_t FloorPass(const DovecotServer& server) {
    const Clock::time_point t0 = Clock::now();
    FloorImap imap(server.ImapPort());
    imap.Line(); // greeting
    imap.Send("f1 LOGIN " + server.User() + " " + server.Password());
    imap.Until("f1", [](const std::string&, const std::string&) {});
    imap.Send("f2 SELECT INBOX");
    imap.Until("f2", [](const std::string&, const std::string&) {});
    const double opened = Seconds(t0);
    // IMAP_FLOOR_ITEMS asks the floor for more, to tell the items' cost from the client's.
    const char* items = std::getenv("IMAP_FLOOR_ITEMS");
    imap.Send(std::string("f3 UID FETCH 1:* (") + (items ? items : "UID BODY.PEEK[HEADER]") + ")");
    std::string rejected;
    std::size_t count = 0;
    imap.Until("f3", [&](const std::string& line, const std::string& header) {
        const std::size_t at = line.find("UID ");
        if (at == std::string::npos || header.empty())
            return;
        if (header.find("From: Special Offers") != std::string::npos) {
            rejected += (rejected.empty() ? "" : ",") +
                        line.substr(at + 4, line.find_first_of(" )", at + 4) - at - 4);
            ++count;
        }
    });
    const double fetched = Seconds(t0);
    if (count > 0) {
        imap.Send("f4 UID MOVE " + rejected + " Junk");
        imap.Until("f4", [](const std::string&, const std::string&) {});
    }
    const double movedAt = Seconds(t0);
    imap.Send("f5 LOGOUT");
    imap.Until("f5", [](const std::string&, const std::string&) {});
    if (std::getenv("IMAP_BENCH_SPLITS"))
        std::printf("    floor: open %.3f fetch %.3f move %.3f logout %.3f\n", opened,
                    fetched - opened, movedAt - fetched, Seconds(t0) - movedAt);
    return count;
}

struct Lists {
    TrustedList stamps{TrustedList::Kind::Stamp};
    TrustedList senders{TrustedList::Kind::LowerCase};
    TrustedList mailingLists{TrustedList::Kind::LowerCase};
    Lists() {
        for (int k = 0; k < bench::TrustedSenders; ++k)
            senders.Insert(bench::SenderEntry(k));
        for (int k = 0; k < bench::TrustedLists; ++k)
            mailingLists.Insert(bench::ListEntry(k));
        for (int k = 0; k < bench::Stamps; ++k)
            stamps.Insert(bench::StampEntry(k));
    }
};

std::size_t SessionPass(const DovecotServer& server, const Lists& lists) {
    ImapAccount account;
    account.server = "127.0.0.1:" + std::to_string(server.ImapPort());
    account.security = Security::None;
    account.userId = server.User();
    account.password = server.Password();
    ImapSession session(account);
    const Clock::time_point t0 = Clock::now();
    if (!session.Open())
        throw std::runtime_error("session: " + session.FailureReason());
    const std::string junk = session.RejectFolder("");
    if (junk.empty() || !session.OpenFolder("INBOX", false))
        throw std::runtime_error("session: " + session.FailureReason());
    const double opened = Seconds(t0);
    const std::vector<ImapMessage> messages = session.FetchHeaderSummaries(1);
    const double fetched = Seconds(t0);
    std::vector<std::uint32_t> rejected;
    for (const ImapMessage& m : messages) {
        if (!Judge(m.summary, lists.stamps, lists.senders, lists.mailingLists))
            rejected.push_back(m.uid);
    }
    const double judged = Seconds(t0);
    const std::vector<ImapActionOutcome> outcomes =
        session.Move(session.Folder().uidValidity, rejected, junk);
    const double movedAt = Seconds(t0);
    session.Logout();
    if (std::getenv("IMAP_BENCH_SPLITS"))
        std::printf("    session: open %.3f fetch %.3f judge %.3f move %.3f logout %.3f\n", opened,
                    fetched - opened, judged - fetched, movedAt - judged, Seconds(t0) - movedAt);
    const std::size_t moved = static_cast<std::size_t>(
        std::count(outcomes.begin(), outcomes.end(), ImapActionOutcome::Moved));
    if (moved != rejected.size())
        throw std::runtime_error("session: not every rejected message moved: " +
                                 session.FailureReason());
    return moved;
}

} // namespace

int main(int argc, char** argv) {
    int size = 10000;
    int reps = 5;
    std::vector<std::string> probes;
    bench::Arguments args(argc, argv);
    while (args.Next()) {
        std::string word;
        bool ok = true;
        if (args.Is("--probe") && args.Value(word))
            probes.push_back(word);
        else if (args.Is("--size"))
            ok = args.Number(1, 1000000, size);
        else if (args.Is("--reps"))
            ok = args.Number(1, 99, reps);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr,
                         "usage: imap_pass_bench [--size N] [--reps N] [--probe NAME]...\n");
            return 2;
        }
    }
    try {
        DovecotOptions options;
        options.imap = true;
        DovecotServer server(options);
        bench::MaildirWriter writer(bench::FixtureMaildir(server.Port(), server.User()), true,
                                    bench::LineEnds::CrLf);
        bench::MailMaker maker(20261226u);
        std::size_t unauthorized = 0;
        int serial = 0;
        auto deliver = [&](bench::Kind kind) {
            std::size_t headerBytes = 0;
            writer.Deliver(maker.Make(kind, serial++, headerBytes));
        };
        for (int i = 0; i < size; ++i) {
            const bench::Kind kind = maker.NextKind();
            unauthorized += kind == bench::Kind::Unauthorized ? 1 : 0;
            deliver(kind);
        }
        if (!probes.empty()) {
            ProbeFetch(server, "UID"); // the index built
            for (int r = 0; r < reps; ++r) {
                for (const std::string& items : probes)
                    std::printf("  %-60s %.3f s\n", items.c_str(), ProbeFetch(server, items));
            }
            return 0;
        }
        const Lists lists;
        // One untimed round builds the server's index and checks that both agree.
        const std::size_t first = SessionPass(server, lists);
        for (std::size_t i = 0; i < first; ++i)
            deliver(bench::Kind::Unauthorized);
        const std::size_t floorFirst = FloorPass(server);
        for (std::size_t i = 0; i < floorFirst; ++i)
            deliver(bench::Kind::Unauthorized);
        if (first != unauthorized || floorFirst != unauthorized)
            throw std::runtime_error("the session moved " + std::to_string(first) + ", the floor " +
                                     std::to_string(floorFirst) + ", of " +
                                     std::to_string(unauthorized) + " unauthorized");
        std::vector<double> sessionTimes, floorTimes, sessionCpu, floorCpu;
        for (int r = 0; r < reps; ++r) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool sessionTurn = (turn == 0) == (r % 2 == 0);
                const Clock::time_point start = Clock::now();
                const double cpu = ThreadCpu();
                const std::size_t moved =
                    sessionTurn ? SessionPass(server, lists) : FloorPass(server);
                (sessionTurn ? sessionTimes : floorTimes).push_back(Seconds(start));
                (sessionTurn ? sessionCpu : floorCpu).push_back(ThreadCpu() - cpu);
                if (moved != unauthorized)
                    throw std::runtime_error("a round moved " + std::to_string(moved) + " of " +
                                             std::to_string(unauthorized));
                for (std::size_t i = 0; i < moved; ++i)
                    deliver(bench::Kind::Unauthorized);
            }
        }
        const double s = Median(sessionTimes);
        const double f = Median(floorTimes);
        std::printf("%d messages, %zu unauthorized moved per round, medians of %d\n", size,
                    unauthorized, reps);
        std::printf("  session (fetch, judge, move): %.3f s (its own CPU %.3f s)\n", s,
                    Median(sessionCpu));
        std::printf("  floor (one fetch, one move):  %.3f s (its own CPU %.3f s)\n", f,
                    Median(floorCpu));
        std::printf("  ratio %.2f (target <= 1.30): %s\n", s / f, s / f <= 1.3 ? "met" : "MISSED");
        return s / f <= 1.3 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "imap_pass_bench: %s\n", e.what());
        return 2;
    }
}
