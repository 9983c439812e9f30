// The mailbox commands of the POP3 session: TOP for the header summaries, RETR, DELE and
// QUIT, one at a time or in pipelined windows.
#include "mail/pop3_session.h"

#include "mail/header_summary.h"
#include "mail/mail_errors.h"

#include <openssl/evp.h>

#include <algorithm>
#include <new>
#include <string_view>

namespace {

constexpr std::size_t RetrieveSlack = std::size_t{1024} * 1024;
// A SHA-256 cut to what a std::string holds without a heap block: a million summaries stay
// small, and an accidental match of two different headers stays out of reach.
constexpr std::size_t DigestLength = 15;

// The fingerprint of a message's header lines (those before its first empty line), fed one
// received line at a time with dot-stuffing removed. The lines are gathered and hashed in
// one call at the end: a call into the library for every line cost more than the hash.
// The buffer is the caller's, so one serves every message of a command sequence.
class HeaderDigest {
public:
    explicit HeaderDigest(std::string& buffer) : header_(buffer) { header_.clear(); }

    void Add(std::string_view unstuffed) {
        if (ended_) {
            return;
        }
        if (unstuffed.empty()) {
            ended_ = true;
            return;
        }
        header_.append(unstuffed);
        header_ += '\n';
    }
    std::string Finish() const { return DigestOf(header_); }

    // The fingerprint of header lines gathered as Add gathers them.
    static std::string DigestOf(std::string_view gathered) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(gathered.data(), gathered.size(), digest, &length, EVP_sha256(), nullptr) !=
            1) {
            throw std::bad_alloc();
        }
        return std::string(reinterpret_cast<const char*>(digest),
                           std::min<std::size_t>(length, DigestLength));
    }

private:
    std::string& header_;
    bool ended_ = false;
};

std::string_view Unstuffed(const std::string& line) {
    std::string_view view = line;
    if (!view.empty() && view[0] == '.') {
        view.remove_prefix(1);
    }
    return view;
}

} // namespace

void Pop3Session::RunCommands(
    std::size_t count, const std::function<std::string(std::size_t)>& command,
    const std::function<bool(std::size_t, Status, const std::string&)>& onReply,
    const std::function<void()>& whileWaiting) {
    const std::size_t window = pipelining_ ? PipelineWindow : 1;
    std::size_t sent = 0;
    bool sending = true;
    std::string reply;
    for (std::size_t i = 0; i < count; ++i) {
        // Refill when half the window has been answered, so writes stay few and large, and
        // also whenever the replies received so far are used up with a good part of the
        // window free: the next read would wait for the server anyway, and the server then
        // has more to work on meanwhile.
        const std::size_t outstanding = sent - i;
        const bool refill = outstanding < window &&
                            (outstanding <= window / 2 ||
                             (!connection_.InputBuffered() && window - outstanding >= window / 8));
        if (sending && !lost_ && sent < count && refill) {
            if (sent == i && connected_) {
                ThrowIfUnasked(UserText("MailErrors", "before the next command went out"));
            }
            std::vector<std::string> batch;
            while (sent < count && sent - i < window) {
                batch.push_back(command(sent++));
            }
            // A failed send shows as a lost reply below.
            connection_.SendLines(batch);
            if (whileWaiting) {
                whileWaiting();
            }
        }
        Status status = Status::Lost;
        if (i < sent) {
            status = ReadStatus(reply);
        } else {
            reply.clear();
        }
        if (!onReply(i, status, reply)) {
            sending = false;
        }
    }
    if (count > 0 && connected_ && !lost_) {
        ThrowIfUnasked(UserText("MailErrors", "after the last reply that was asked for"));
    }
}

std::vector<HeaderSummary> Pop3Session::FetchHeaderSummaries(const ProgressFunction& progress) {
    return FetchAndJudgeHeaders(progress, [](std::size_t, HeaderSummary&) { return true; });
}

std::vector<HeaderSummary> Pop3Session::FetchAndJudgeHeaders(const ProgressFunction& progress,
                                                             const SummaryJudge& judge) {
    const std::size_t count = listing_.size();
    std::vector<HeaderSummary> summaries(count);
    for (std::size_t i = 0; i < count; ++i) {
        summaries[i].number = listing_[i].number;
        summaries[i].size = listing_[i].size;
        summaries[i].uniqueId = listing_[i].uniqueId;
        summaries[i].literal = summaries[i].decoded = RefusedHeaderReading(listing_[i].number);
    }
    std::vector<bool> judged(count, false);
    // Refused, cut off or never answered: judged as they stand, after the last reply.
    auto judgeTheRest = [&] {
        for (std::size_t i = 0; i < count; ++i) {
            if (!judged[i]) {
                judged[i] = true;
                judge(i, summaries[i]);
            }
        }
    };
    if (!connected_) {
        judgeTheRest();
        return summaries;
    }
    // The literal rules carry their address state from one message to the next.
    bool inAddressHeader = false;
    std::string digestBuffer;
    // The last header read, summarised and judged once the next TOP is out (or before the
    // next reply is read): the server then works on the next messages meanwhile. Summaries
    // are still made one after another in the order the replies came. Its fingerprint is
    // made only for a message the verdict may act on: most are authorized.
    struct PendingHeader {
        std::size_t index = 0;
        bool waiting = false;
        std::string text;
        std::vector<std::size_t> lineEnds;
        std::string digestInput; // the lines the fingerprint is made of
        bool whole = false;
    } pending;
    auto summarise = [&] {
        if (!pending.waiting) {
            return;
        }
        pending.waiting = false;
        HeaderSummary& summary = summaries[pending.index];
        HeaderSummaryBuilder builder(inAddressHeader);
        const std::string_view text = pending.text;
        std::size_t begin = 0;
        for (std::size_t end : pending.lineEnds) {
            builder.AddLine(text.substr(begin, end - begin));
            begin = end;
        }
        summary.headerWhole = pending.whole;
        summary.literal = builder.TakeLiteral();
        summary.decoded = builder.TakeDecoded();
        judged[pending.index] = true;
        if (judge(pending.index, summary) && pending.whole) {
            summary.headerDigest = HeaderDigest::DigestOf(pending.digestInput);
        }
    };
    try {
        // From the last message to the first, as the filter always has.
        RunCommands(
            count,
            [this, count](std::size_t k) {
                return "TOP " + std::to_string(listing_[count - 1 - k].number) + " 1";
            },
            [&](std::size_t k, Status status, const std::string& reply) {
                summarise();
                const std::size_t index = count - 1 - k;
                HeaderSummary& summary = summaries[index];
                if (status == Status::Ok) {
                    pending.text.clear();
                    pending.lineEnds.clear();
                    HeaderDigest digest(digestBuffer);
                    const BodyEnd end = ReadBody(
                        [&pending, &digest](const std::string& line, bool) {
                            digest.Add(Unstuffed(line));
                            // The readings have always gone by the line without its CRs
                            // (a CR inside a line is rare: copied in runs between them).
                            std::string_view rest = line;
                            for (std::size_t cr;
                                 (cr = rest.find('\r')) != std::string_view::npos;) {
                                pending.text.append(rest.substr(0, cr));
                                rest.remove_prefix(cr + 1);
                            }
                            pending.text.append(rest);
                            pending.lineEnds.push_back(pending.text.size());
                        },
                        MaxTopReply);
                    pending.whole = end.body == Body::Whole;
                    if (pending.whole) {
                        // Kept for the verdict; the next reply gathers into the old buffer.
                        pending.digestInput.swap(digestBuffer);
                    } else if (end.body == Body::TooLarge) {
                        summary.notWholeReason = "its header is too large: " + end.why;
                    } else {
                        summary.notWholeReason = "the connection ended in its header";
                    }
                    pending.index = index;
                    pending.waiting = true;
                } else if (status == Status::Err) {
                    connected_ = false;
                    failure_ = Scrubbed(reply);
                    summary.refused = true;
                    summary.notWholeReason =
                        "the server refused its header (" + Scrubbed(reply) + ")";
                }
                if (progress) {
                    progress(k + 1, count);
                }
                return true;
            },
            summarise);
        summarise();
        judgeTheRest();
    } catch (const MailError&) {
        Drop();
        throw;
    }
    return summaries;
}

void Pop3Session::Retrieve(const std::vector<RetrieveRequest>& requests,
                           const std::function<void(RetrievedMessage&&)>& sink) {
    // The listing is in ascending order (ReadListing refuses any other).
    auto sizeOf = [this](std::int32_t number) -> std::int64_t {
        auto at =
            std::lower_bound(listing_.begin(), listing_.end(), number,
                             [](const ListingEntry& e, std::int32_t n) { return e.number < n; });
        return at == listing_.end() || at->number != number ? 0 : at->size;
    };
    if (!connected_) {
        for (const RetrieveRequest& request : requests) {
            RetrievedMessage message;
            message.number = request.number;
            message.failure = "The session is not connected";
            sink(std::move(message));
        }
        return;
    }
    std::string digestBuffer;
    try {
        RunCommands(
            requests.size(),
            [&requests](std::size_t i) {
                const RetrieveRequest& r = requests[i];
                return r.headerOnly ? "TOP " + std::to_string(r.number) + " 0"
                                    : "RETR " + std::to_string(r.number);
            },
            [&](std::size_t i, Status status, const std::string& reply) {
                const RetrieveRequest& request = requests[i];
                RetrievedMessage message;
                message.number = request.number;
                if (status == Status::Ok) {
                    const std::size_t cap = request.headerOnly
                                                ? MaxTopReply
                                                : static_cast<std::size_t>(std::max<std::int64_t>(
                                                      0, sizeOf(request.number))) *
                                                          2 +
                                                      RetrieveSlack;
                    HeaderDigest digest(digestBuffer);
                    const BodyEnd end = ReadBody(
                        [&message, &digest](const std::string& line, bool endedByCrLf) {
                            // Dot-stuffing: a line that begins with "." was sent with a
                            // second one in front.
                            const std::string_view unstuffed = Unstuffed(line);
                            digest.Add(unstuffed);
                            // The copy keeps each line end as it came, so it is the
                            // server's message octet for octet.
                            message.content += unstuffed;
                            message.content += endedByCrLf ? "\r\n" : "\n";
                        },
                        cap);
                    message.receivedOctets = end.octets;
                    message.complete = end.body == Body::Whole;
                    if (message.complete) {
                        message.headerDigest = digest.Finish();
                    } else {
                        message.content.clear();
                        message.content.shrink_to_fit();
                        message.tooLarge = end.body == Body::TooLarge;
                        message.failure = message.tooLarge
                                              ? "the message is too large to keep: " + end.why
                                              : LostText().English();
                    }
                } else if (status == Status::Err) {
                    connected_ = false;
                    failure_ = Scrubbed(reply);
                    message.failure = Scrubbed(reply);
                } else {
                    message.failure = LostText().English();
                }
                sink(std::move(message));
                return true;
            });
    } catch (const MailError&) {
        Drop();
        throw;
    }
}

std::vector<DeleteReply> Pop3Session::Delete(const std::vector<std::int32_t>& numbers) {
    std::vector<DeleteReply> replies(numbers.size(), DeleteReply::NoReply);
    if (!connected_) {
        return replies;
    }
    bool stopped = false;
    try {
        RunCommands(
            numbers.size(),
            [&numbers](std::size_t i) { return "DELE " + std::to_string(numbers[i]); },
            [&](std::size_t i, Status status, const std::string& reply) {
                if (stopped) {
                    return false; // what comes after the first failure says nothing
                }
                if (status == Status::Ok) {
                    replies[i] = DeleteReply::Accepted;
                    return true;
                }
                stopped = true;
                connected_ = false;
                if (status == Status::Err) {
                    replies[i] = DeleteReply::Refused;
                    failure_ = Scrubbed(reply);
                }
                return false;
            });
    } catch (const MailError&) {
        Drop();
        throw;
    }
    return replies;
}

QuitOutcome Pop3Session::Quit() {
    if (!connected_ || !connection_.IsOpen() || connection_.Cancelled()) {
        Drop();
        return QuitOutcome::NotSent;
    }
    try {
        if (connection_.InputWaiting()) {
            // A reply nobody asked for: whatever QUIT would commit is not what was judged.
            Drop();
            failure_ = UserText("MailErrors", "The server sent a reply where no reply was due; "
                                              "the session was out of step and ended without QUIT");
            return QuitOutcome::NotSent;
        }
        std::string reply;
        connection_.SendLines({"QUIT"});
        const Status status = ReadStatus(reply);
        if (status == Status::Ok) {
            // The server closes the connection after it has committed; anything else after
            // its +OK says that +OK may have answered something else.
            const bool ended = connection_.AwaitEnd();
            Drop();
            if (ended) {
                return QuitOutcome::Confirmed;
            }
            failure_ = UserText("MailErrors",
                                "The server's +OK to QUIT was not followed by the end of the "
                                "connection; the session may have been out of step");
            return QuitOutcome::Unconfirmed;
        }
        Drop();
        if (status == Status::Err) {
            failure_ = Scrubbed(reply);
            return QuitOutcome::Refused;
        }
        failure_ = UserText("MailErrors", "The server did not answer QUIT");
    } catch (const MailError& e) {
        failure_ = e.Text();
        Drop();
    }
    return QuitOutcome::Unconfirmed;
}

void Pop3Session::Abandon() {
    Drop();
}

void Pop3Session::Cancel() {
    connection_.Shutdown();
}
