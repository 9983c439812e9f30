// What the session fuzzers check and compare alike, whichever protocol they drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_peer.h"
#include "mail/header_summary.h"
#include "mail/line_connection.h"
#include "mail/pop3_account.h"

constexpr const char* FuzzPassword = "Pw-never-in-trace";
// Room for a line across the client's 64 KiB read-ahead block.
constexpr std::size_t FuzzMaxInput = 1 << 17;

// The server side of one run: plays the input on a thread of its own from construction to
// Join, and collects what the client sends.
class FuzzServer {
public:
    FuzzServer(const std::string& input, std::size_t piece, std::string& sent, bool& reset)
        : listener_(Listener(port_)),
          thread_(Serve, listener_, std::cref(input), piece, std::ref(sent), std::ref(accepted_),
                  std::ref(reset)) {}
    FuzzServer(const FuzzServer&) = delete;
    FuzzServer& operator=(const FuzzServer&) = delete;

    // Plain, with FuzzPassword, and a short receive timeout: the server side always closes
    // after its octets, so no receive waits it out unless the client misses the end of the
    // input; it only bounds such a fault.
    void PointAt(MailAccount& account) const {
        account.server = "127.0.0.1:" + std::to_string(port_);
        account.security = Security::None;
        account.userId = "fuzzuser";
        account.password = FuzzPassword;
        account.connectTimeoutMs = 5000;
        account.receiveTimeoutMs = 200;
    }
    // Waits for the server side to end; stops the run when the client never connected.
    void Join() {
        thread_.join();
        FUZZ_CHECK(accepted_, "the client never connected");
    }

private:
    std::uint16_t port_ = 0;
    bool accepted_ = false;
    int listener_;
    std::thread thread_;
};

using FuzzTrace = std::vector<std::pair<std::string, TraceKind>>;

// A trace function that collects into trace, or none for an untraced run.
inline TraceFunction FuzzTraceInto(FuzzTrace& trace, bool traced) {
    if (!traced) {
        return {};
    }
    return [&trace](const std::string& text, TraceKind kind) { trace.emplace_back(text, kind); };
}

// Stops the run when the password shows in the error or the trace, or a summary's texts hold
// CR or LF (they go into single-line reports).
inline void FuzzCheckNothingLeaks(const std::string& password, const std::string& error,
                                  const std::vector<const HeaderSummary*>& summaries,
                                  const FuzzTrace& trace) {
    FUZZ_CHECK(error.find(password) == std::string::npos, "password in the error: %s",
               FuzzPrintable(error).c_str());
    for (const HeaderSummary* s : summaries) {
        for (const std::string* text :
             {&s->literal.fromText, &s->literal.listText, &s->literal.subjectText}) {
            FUZZ_CHECK(text->find_first_of("\r\n") == std::string::npos,
                       "summary holds CR or LF: %s", FuzzPrintable(*text).c_str());
        }
    }
    for (const auto& [text, kind] : trace) {
        FUZZ_CHECK(text.find(password) == std::string::npos, "password in trace: %s",
                   FuzzPrintable(text).c_str());
    }
}

// Whether two runs read a message's header alike.
inline bool FuzzSameReading(const HeaderSummary& a, const HeaderSummary& b) {
    return a.headerWhole == b.headerWhole && a.literal == b.literal && a.decoded == b.decoded;
}

// The names of the fields in which two runs differ, comma separated.
class FuzzDifferences {
public:
    void Note(bool same, const std::string& name) {
        if (!same) {
            names_ += names_.empty() ? name : ", " + name;
        }
    }
    const std::string& Names() const { return names_; }

private:
    std::string names_;
};
