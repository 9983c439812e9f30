// The IMAP session's response handling: the input is everything the server side sends,
// written by a thread on a loopback connection that then closes its sending side and reads
// what the client sends until the client closes. Open, OpenFolder, FetchHeaderSummaries, a
// Move of the odd UIDs fetched and Logout run on it twice, once with a trace and the whole
// input in one write, once without a trace and the input in small writes; both runs must
// agree.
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
#include "mail/imap_session.h"
#include "mail/mail_errors.h"

namespace {

struct Outcome {
    bool opened = false;
    bool folderOpen = false;
    std::string error; // what a step raised
    std::vector<ImapMessage> messages;
    std::vector<std::uint32_t> asked; // the UIDs the Move named
    std::vector<ImapActionOutcome> outcomes;
    std::string sent;   // every octet the client sent, as the server side received it
    bool reset = false; // the client's close reset the connection; `sent` may lack its end

    // The fields in which two runs differ, empty when they agree; the octets sent count only
    // where both connections ended cleanly.
    std::string Differences(const Outcome& o) const {
        FuzzDifferences differences;
        differences.Note(opened == o.opened, "opened");
        differences.Note(folderOpen == o.folderOpen, "folder");
        differences.Note(error == o.error, "error '" + error + "' / '" + o.error + "'");
        bool same = messages.size() == o.messages.size();
        for (std::size_t i = 0; same && i < messages.size(); ++i) {
            same = messages[i].uid == o.messages[i].uid &&
                   FuzzSameReading(messages[i].summary, o.messages[i].summary);
        }
        differences.Note(same, "messages");
        differences.Note(outcomes == o.outcomes, "outcomes");
        differences.Note(reset || o.reset || sent == o.sent, "octets sent");
        return differences.Names();
    }
};

// The UIDs a set names ("1:3,7"); ranges count every UID between their ends.
std::vector<std::uint32_t> UidsOf(const std::string& set) {
    std::vector<std::uint32_t> out;
    std::size_t at = 0;
    while (at < set.size()) {
        const std::size_t end = std::min(set.find(',', at), set.size());
        const std::string piece = set.substr(at, end - at);
        const std::size_t colon = piece.find(':');
        const unsigned long low = std::stoul(piece.substr(0, colon));
        const unsigned long high =
            colon == std::string::npos ? low : std::stoul(piece.substr(colon + 1));
        for (unsigned long uid = low; uid <= high && out.size() < 100000; ++uid) {
            out.push_back(static_cast<std::uint32_t>(uid));
        }
        at = end + 1;
    }
    return out;
}

Outcome RunSession(const std::string& input, bool traced, std::size_t piece) {
    Outcome out;
    FuzzServer server(input, piece, out.sent, out.reset);

    FuzzTrace trace;
    {
        ImapAccount account;
        server.PointAt(account);
        ImapSession session(account, FuzzTraceInto(trace, traced));
        try {
            out.opened = session.Open();
            if (out.opened) {
                out.folderOpen = session.OpenFolder("INBOX", false);
                out.messages = session.FetchHeaderSummaries(1);
                for (const ImapMessage& m : out.messages) {
                    if (m.uid % 2 == 1) {
                        out.asked.push_back(m.uid);
                    }
                }
                out.outcomes = session.Move(session.Folder().uidValidity, out.asked, "Junk");
                session.Logout();
            }
        } catch (const SessionTimeout& e) {
            FUZZ_CHECK(false, "the session waited for input after the server closed: %s", e.what());
        } catch (const MailError& e) {
            out.error = e.what();
        } catch (const std::exception& e) {
            FUZZ_CHECK(false, "the session raised %s", e.what());
        }
        FUZZ_CHECK(!session.Connected(), "still connected after Logout or a failure");
    }
    server.Join();

    // What went out: tagged commands in order, never a plain EXPUNGE, CLOSE or DELETE, and
    // every action naming only UIDs the Move was asked for, after a folder was opened.
    const std::vector<std::string> commands = CommandsIn(out.sent);
    unsigned expectedTag = 1;
    for (const std::string& c : commands) {
        const std::string tag = "a" + std::to_string(expectedTag) + " ";
        FUZZ_CHECK(c.rfind(tag, 0) == 0, "command %s where tag %s belongs", c.c_str(), tag.c_str());
        ++expectedTag;
        const std::string command = c.substr(tag.size());
        FUZZ_CHECK(command != "EXPUNGE" && command != "CLOSE" && command.rfind("DELETE", 0) != 0,
                   "sent %s", command.c_str());
        for (const char* action : {"UID MOVE ", "UID COPY ", "UID STORE ", "UID EXPUNGE "}) {
            if (command.rfind(action, 0) != 0) {
                continue;
            }
            FUZZ_CHECK(out.folderOpen, "an action without an open folder: %s", command.c_str());
            const std::string rest = command.substr(std::strlen(action));
            for (std::uint32_t uid : UidsOf(rest.substr(0, rest.find(' ')))) {
                FUZZ_CHECK(std::find(out.asked.begin(), out.asked.end(), uid) != out.asked.end(),
                           "UID %u was never asked for: %s", uid, command.c_str());
            }
        }
    }
    for (std::size_t i = 1; i < out.messages.size(); ++i) {
        FUZZ_CHECK(out.messages[i - 1].uid < out.messages[i].uid,
                   "messages out of UID order at %zu", i);
    }
    if (out.opened && out.error.empty()) {
        FUZZ_CHECK(out.outcomes.size() == out.asked.size(), "%zu outcomes for %zu UIDs",
                   out.outcomes.size(), out.asked.size());
    }
    std::vector<const HeaderSummary*> summaries;
    for (const ImapMessage& m : out.messages) {
        summaries.push_back(&m.summary);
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
    const std::string differences = traced.Differences(quiet);
    FUZZ_CHECK(differences.empty(), "traced and untraced sessions differ in: %s",
               differences.c_str());
    return 0;
}
