// The POP3 session's reply handling: the input is everything the server side sends, written by
// a thread on a loopback connection that then closes its sending side and reads what the
// client sends until the client closes. Open, FetchHeaderSummaries and Quit run on it twice,
// once with a trace and the whole input in one write, once without a trace and the input in
// small writes; both runs must agree.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_peer.h"
#include "fuzz_session.h"
#include "mail/mail_errors.h"
#include "mail/pop3_session.h"

namespace {

// What the session says when a reply came where none was due.
const char* const UnaskedText = "where no reply was due";

struct Outcome {
    bool opened = false;
    std::string error; // what Open or the fetch raised
    std::vector<ListingEntry> listing;
    bool hasIds = false;
    bool pipelining = false;
    std::vector<HeaderSummary> summaries;
    std::string sent;     // every octet the client sent, as the server side received it
    bool reset = false;   // the client's close reset the connection; `sent` may lack its end
    bool unasked = false; // the session met a reply where none was due

    // The fields in which two runs differ, empty when they agree; the octets sent count only
    // where both connections ended cleanly.
    std::string Differences(const Outcome& o) const {
        FuzzDifferences differences;
        differences.Note(opened == o.opened, "opened");
        differences.Note(error == o.error, "error '" + error + "' / '" + o.error + "'");
        differences.Note(listing == o.listing, "listing");
        differences.Note(hasIds == o.hasIds, "unique ids");
        differences.Note(pipelining == o.pipelining, "pipelining");
        bool sameSummaries = summaries.size() == o.summaries.size();
        for (std::size_t i = 0; sameSummaries && i < summaries.size(); ++i) {
            sameSummaries = summaries[i].number == o.summaries[i].number &&
                            FuzzSameReading(summaries[i], o.summaries[i]);
        }
        differences.Note(sameSummaries, "summaries");
        differences.Note(reset || o.reset || sent == o.sent, "octets sent");
        return differences.Names();
    }
};

Outcome RunSession(const std::string& input, bool traced, std::size_t piece) {
    Outcome out;
    FuzzServer server(input, piece, out.sent, out.reset);

    FuzzTrace trace;
    {
        Pop3Account account;
        server.PointAt(account);
        Pop3Session session(account, FuzzTraceInto(trace, traced));
        try {
            out.opened = session.Open();
            out.listing = session.Listing();
            out.hasIds = session.HasUniqueIds();
            out.pipelining = session.Pipelining();
            if (out.opened) {
                out.summaries = session.FetchHeaderSummaries({});
                session.Quit();
                out.unasked = session.FailureReason().find(UnaskedText) != std::string::npos;
            }
        } catch (const SessionTimeout& e) {
            FUZZ_CHECK(false, "the session waited for input after the server closed: %s", e.what());
        } catch (const MailError& e) {
            out.error = e.what();
            out.listing = session.Listing();
            out.unasked = out.error.find(UnaskedText) != std::string::npos;
        } catch (const std::exception& e) {
            FUZZ_CHECK(false, "the session raised %s", e.what());
        }
        FUZZ_CHECK(!session.Connected(), "still connected after Quit or a failure");
    }
    server.Join();

    // What went out: never a DELE (none was asked for), the password only after USER, QUIT
    // only at the end, and TOP only for listed messages, from the last to the first.
    const std::vector<std::string> commands = CommandsIn(out.sent);
    std::size_t userAt = commands.size();
    std::size_t tops = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string& c = commands[i];
        FUZZ_CHECK(c.rfind("DELE", 0) != 0, "DELE sent: %s", FuzzPrintable(out.sent).c_str());
        if (c.rfind("USER ", 0) == 0) {
            userAt = std::min(userAt, i);
        }
        if (c.rfind("PASS ", 0) == 0) {
            FUZZ_CHECK(userAt < i, "PASS before USER: %s", FuzzPrintable(out.sent).c_str());
        }
        if (c == "QUIT") {
            FUZZ_CHECK(i + 1 == commands.size(), "a command after QUIT: %s",
                       FuzzPrintable(out.sent).c_str());
        }
        if (c.rfind("TOP ", 0) == 0) {
            FUZZ_CHECK(tops < out.listing.size(), "more TOPs than listed messages");
            const std::string expected =
                "TOP " + std::to_string(out.listing[out.listing.size() - 1 - tops].number) + " 1";
            FUZZ_CHECK(c == expected, "sent %s where %s belongs", c.c_str(), expected.c_str());
            ++tops;
        }
    }
    for (std::size_t i = 1; i < out.listing.size(); ++i) {
        FUZZ_CHECK(out.listing[i - 1].number < out.listing[i].number,
                   "listing not strictly increasing at %zu", i);
    }
    const auto lineEnds = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n'));
    FUZZ_CHECK(out.listing.size() <= lineEnds, "%zu listed messages from %zu lines",
               out.listing.size(), lineEnds);
    if (out.opened && out.error.empty()) {
        FUZZ_CHECK(out.summaries.size() == out.listing.size(), "%zu summaries for %zu messages",
                   out.summaries.size(), out.listing.size());
    }
    std::vector<const HeaderSummary*> summaries;
    for (const HeaderSummary& s : out.summaries) {
        summaries.push_back(&s);
    }
    FuzzCheckNothingLeaks(FuzzPassword, out.error, summaries, trace);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > FuzzMaxInput) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    const Outcome traced = RunSession(input, true, 0);
    const Outcome quiet = RunSession(input, false, 13);
    if (traced.unasked != quiet.unasked) {
        // Whether a reply nobody asked for is seen before the next command goes out depends
        // on when its octets arrive: the run that saw it must have stopped sooner, never sent
        // more.
        const Outcome& early = traced.unasked ? traced : quiet;
        const Outcome& late = traced.unasked ? quiet : traced;
        FUZZ_CHECK(early.reset || late.reset ||
                       late.sent.compare(0, early.sent.size(), early.sent) == 0,
                   "the run that saw an unasked reply sent %s, the other %s",
                   FuzzPrintable(early.sent).c_str(), FuzzPrintable(late.sent).c_str());
        return 0;
    }
    const std::string differences = traced.Differences(quiet);
    FUZZ_CHECK(differences.empty(), "traced and untraced sessions differ in: %s",
               differences.c_str());
    return 0;
}
