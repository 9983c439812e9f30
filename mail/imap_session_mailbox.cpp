// The mailbox commands of the IMAP session: the header fetch, the actions and IDLE.
#include "mail/imap_session.h"

#include "mail/imap_session_parts.h"
#include "mail/mail_errors.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>

using namespace imap_parts;

namespace {

// One message's literal reading for each address state it may start in, and the state
// each leaves behind: the literal rules carry that state from one message to the one read
// next, and a POP3 pass reads from the last message to the first.
struct FetchedMessage {
    std::uint32_t uid = 0;
    HeaderSummary summary;
    // Indexed by the start state: literal[0] is the reading when the message before left the state
    // false, literal[1] when it left it true. FetchHeaderSummaries picks one once every message is
    // in.
    std::array<HeaderReading, 2> literal;
    std::array<bool, 2> stateAfter{};
    bool oneReading = false; // both starts read alike: literal[0] stands for both
};

// Feeds onLine the lines TOP n 1 would give: the header, its empty line and the body's
// first line, each without its line end and with every CR dropped, as the line reader
// gives them. Lines without a CR inside go as views, with no copy.
template <typename OnLine>
void ForEachTopLine(std::string_view header, std::string_view body, OnLine onLine) {
    // One buffer serves every line that needs copying, so a line handed to onLine is good only
    // until that call returns.
    std::string copy;
    // The CR of a CR LF line end is cut without copying; only a CR left inside the line costs a
    // copy. "a\rb\r" goes out as "ab".
    auto give = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.find('\r') == std::string_view::npos) {
            onLine(line);
            return;
        }
        copy.clear();
        for (char c : line) {
            if (c != '\r') {
                copy += c;
            }
        }
        onLine(std::string_view(copy));
    };
    const std::string_view text = header;
    std::size_t at = 0;
    // A header that ends in LF gives no extra line after it, while text behind the last LF still
    // counts as one. "A: b\r\n\r\n" gives "A: b" and then an empty line.
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos) {
            give(text.substr(at));
            break;
        }
        give(text.substr(at, lf - at));
        at = lf + 1;
    }
    // An empty or absent body adds no line at all, but a body that begins with a line end adds one
    // empty line. Without an LF the whole excerpt is taken as the line.
    if (!body.empty()) {
        give(body.substr(0, body.find('\n')));
    }
}

// Whether the literal rules leave the address state the same from either start: true when
// the first line ends it at once (a field name with its colon), as in nearly every header.
bool StartStateIrrelevant(std::string_view header) {
    const std::size_t end = header.find('\n');
    const std::size_t colon = header.find(':');
    const std::size_t cr = header.find('\r');
    // The colon must stand after at least one octet and before the first LF and the first CR, each
    // of which may be missing. "To: a\r\n" has its colon at 2, CR at 5 and LF at 6, so one reading
    // is enough; ": a" has it at 0 and is read from both starts.
    return colon != std::string_view::npos && colon >= 1 &&
           (end == std::string_view::npos || colon < end) &&
           (cr == std::string_view::npos || cr > colon);
}

// Builds everything that can be known of a message on its own. The state left by its neighbour is
// not known yet, as messages arrive in the server's order, so the literal reading is made for both
// starts unless the first line makes them equal.
FetchedMessage Summarise(std::uint32_t uid, std::uint32_t number, std::int64_t size,
                         const std::optional<std::string_view>& header,
                         const std::optional<std::string_view>& body) {
    FetchedMessage m;
    m.uid = uid;
    // The summary's number is signed, so a sequence number above 2147483647 is held at that value
    // instead of turning negative.
    m.summary.number = static_cast<std::int32_t>(std::min<std::uint32_t>(number, 0x7FFFFFFF));
    m.summary.size = size;
    m.summary.uniqueId = std::to_string(uid);
    if (!header) {
        m.summary.headerWhole = false;
        m.summary.notWholeReason = "the server gave no header for UID " + std::to_string(uid);
        m.literal[0] = m.literal[1] = RefusedHeaderReading(m.summary.number);
        m.summary.decoded = m.literal[0];
        // A message without a header passes the state on as it got it: false stays false and true
        // stays true.
        m.stateAfter = {false, true};
        return m;
    }
    m.summary.headerWhole = true;
    m.summary.headerDigest = ImapHeaderDigest(*header);
    // A body given as NIL reads like an empty one, so it adds no line and is not an error.
    const std::string_view text = body.value_or(std::string_view());
    const bool once = StartStateIrrelevant(*header);
    // Start 0 reads with the state false, start 1 with it true. A second run costs a full pass
    // over the header, which is why it is left out when it cannot differ.
    for (int start = 0; start < (once ? 1 : 2); ++start) {
        bool state = start == 1;
        HeaderSummaryBuilder builder(state);
        ForEachTopLine(*header, text, [&builder](std::string_view line) { builder.AddLine(line); });
        m.literal[start] = builder.TakeLiteral();
        // state is read back after the lines went through the builder: it now holds what this
        // start leaves for the message read next.
        m.stateAfter[start] = state;
        if (start == 0) {
            // The decoded reading is taken from the first start alone; the later choice between
            // two starts concerns the literal reading.
            m.summary.decoded = builder.TakeDecoded();
        }
    }
    if (once) {
        m.oneReading = true;
        // literal[1] stays unfilled here, so whoever picks a reading must look at oneReading
        // first, as the loop at the end of FetchHeaderSummaries does.
        m.stateAfter[1] = m.stateAfter[0];
    }
    return m;
}

// Reads one FETCH response's items, "(" to ")". onItem gets each item's name in upper case
// with the reader at its value, and reads the value; false: the value is skipped.
template <typename OnItem> void ReadFetchItems(ImapTokenReader& reader, OnItem onItem) {
    reader.ExpectSpace();
    reader.Expect('(', "\"(\" before the message's data");
    // An empty list "()" is accepted and gives no items. Between two items a space is demanded, so
    // a malformed list ends in an error instead of a shifted reading.
    for (bool first = true; !reader.Skip(')'); first = false) {
        if (!first) {
            reader.ExpectSpace();
        }
        const std::string item = UpperAZ(reader.Word("a fetch item"));
        reader.ExpectSpace();
        // onItem must either read the value completely and return true, or leave the reader
        // untouched and return false. Anything in between would make SkipValue start in the middle
        // of a value.
        if (!onItem(item)) {
            reader.SkipValue();
        }
    }
}

// The UIDs as sets of at most maxLength characters, with the index of each UID in uids. A
// range covers only UIDs that are all named, so no set reaches a message not asked for.
struct UidSet {
    std::string text;
    // Positions in the caller's list, in UID order. A UID named twice appears once in text but
    // with both positions here, so both entries get the result.
    std::vector<std::size_t> indices;
};

// Sorts positions, not the UIDs, so the caller's order survives for the results. {7, 5, 6, 9, 5}
// becomes the text "5:7,9" with the indices 1, 4, 2, 0, 3.
std::vector<UidSet> UidSets(const std::vector<std::uint32_t>& uids, std::size_t maxLength) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < uids.size(); ++i) {
        // Zero is no valid UID. Leaving it out here lets Retrieve put 0 in the places a pass
        // should not fetch, and lets ActOnSets leave such an entry Kept.
        if (uids[i] != 0) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&uids](std::size_t a, std::size_t b) { return uids[a] < uids[b]; });
    std::vector<UidSet> sets;
    std::size_t i = 0;
    while (i < order.size()) {
        std::size_t j = i;
        std::vector<std::size_t> run{order[i]};
        // A difference of 0 is a duplicate and 1 a direct neighbour; both extend the run. The
        // ascending order keeps the unsigned subtraction from wrapping.
        while (j + 1 < order.size() && uids[order[j + 1]] - uids[order[j]] <= 1) {
            ++j;
            run.push_back(order[j]);
        }
        const std::uint32_t low = uids[order[i]];
        const std::uint32_t high = uids[order[j]];
        const std::string piece =
            low == high ? std::to_string(low) : std::to_string(low) + ":" + std::to_string(high);
        // The 1 is for the comma. A run is not split over two sets: it moves to a new one whole,
        // and it has at most 21 characters, two ten-digit numbers and a colon. The limit covers
        // the set's text, not the command around it.
        if (sets.empty() || sets.back().text.size() + 1 + piece.size() > maxLength) {
            sets.push_back({});
        }
        UidSet& set = sets.back();
        set.text += set.text.empty() ? piece : "," + piece;
        set.indices.insert(set.indices.end(), run.begin(), run.end());
        i = j + 1;
    }
    return sets;
}

} // namespace

// SHA-256 over the header lines without the empty line that ends them, in lower-case hex. Stopping
// there is what makes a header fetched alone and the same header at the top of a whole message
// agree.
std::string ImapHeaderDigest(std::string_view octets) {
    std::size_t end = octets.size();
    // The header ends at the first empty line, whichever line ends the server used.
    for (std::size_t at = 0; at < octets.size();) {
        const std::size_t lf = octets.find('\n', at);
        const std::size_t stop = lf == std::string_view::npos ? octets.size() : lf;
        const std::string_view line = octets.substr(at, stop - at);
        if (line.empty() || line == "\r") {
            // The empty line itself stays out. In "A: b\r\n\r\nbody" the line at 6 is a lone CR,
            // so the digest covers the first 6 octets, "A: b\r\n". Without an empty line it covers
            // all octets.
            end = at;
            break;
        }
        // For a last line without LF this steps past the end, which ends the loop.
        at = stop + 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(octets.data(), end, digest, &length, EVP_sha256(), nullptr);
    static const char* const hex = "0123456789abcdef";
    std::string out(std::size_t{2} * length, '0');
    for (std::size_t i = 0; i < length; ++i) {
        // High half of the octet first: 0xA7 becomes "a7".
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

// Each FETCH answer is turned into a FetchedMessage while it is being read; once the last command
// is done the messages are sorted, and a walk from the highest UID down chooses each literal
// reading. A lost connection does not throw here: the messages read until then are returned, so a
// caller has to look at Connected and FailureReason to know whether the list is complete.
std::vector<ImapMessage>
ImapSession::FetchHeaderSummaries(std::uint32_t firstUid, const ImapProgress& progress,
                                  const std::vector<std::uint32_t>& again) {
    if (!connected_ || !folderOpen_ || folder_.exists == 0) {
        return {};
    }
    // UID 0 does not exist, so a caller's 0 means from the start and asks for "1:*".
    firstUid = std::max<std::uint32_t>(firstUid, 1);
    std::vector<std::uint32_t> below;
    // UIDs of again at or above firstUid are dropped, because the closing "n:*" fetch brings them
    // anyway; asking for them in both would make the second answer look like a duplicate and end
    // the session.
    for (const std::uint32_t uid : again) {
        if (uid != 0 && uid < firstUid) {
            below.push_back(uid);
        }
    }
    const std::unordered_set<std::uint32_t> askedAgain(below.begin(), below.end());
    return Guarded([&] {
        std::vector<FetchedMessage> fetched;
        // Covers all commands of this call, not one at a time, so a message given in an earlier
        // set and again in a later one is noticed.
        std::unordered_set<std::uint32_t> seen;
        // The folder's count is only a hint (more may come), but it spares the rehashing.
        const std::size_t expected = std::min<std::size_t>(folder_.exists, MaxFetchedMessages);
        // The room reserved is capped by MaxFetchedMessages, so an absurd EXISTS count cannot by
        // itself cause a huge allocation.
        fetched.reserve(expected);
        seen.reserve(expected);
        bool fetchingAgain = false;
        // Messages whose items the server spread over several FETCH responses, as it may:
        // kept as copies until all are there or the command ends.
        struct Spread {
            std::uint32_t number = 0;
            std::optional<std::int64_t> size;
            // Kept apart from header, since a header given as NIL and one not given yet both leave
            // header empty, yet only the second may still be filled in.
            bool headerGiven = false;
            std::optional<std::string> header;
            bool bodyGiven = false;
            std::optional<std::string> body;
        };
        std::map<std::uint32_t, Spread> spread;
        std::size_t spreadOctets = 0;
        // Takes views and summarises them at once, so a usual answer is not copied. The limit is
        // checked before adding, so message 1000001 is the one that fails.
        const auto add = [&](std::uint32_t uid, std::uint32_t number, std::int64_t size,
                             const std::optional<std::string_view>& header,
                             const std::optional<std::string_view>& body) {
            if (fetched.size() == MaxFetchedMessages) {
                throw ProtocolError("The server sent more than " +
                                    std::to_string(MaxFetchedMessages) + " messages");
            }
            seen.insert(uid);
            fetched.push_back(Summarise(uid, number, size, header, body));
            if (progress) {
                // The total is raised to the number fetched when more messages come than the
                // folder counted: with 3 in the folder, the fourth reports (4, 4).
                progress(fetched.size(), std::max<std::size_t>(folder_.exists, fetched.size()));
            }
        };
        const auto addSpread = [&](std::uint32_t uid, const Spread& m) {
            // Without a header ever given it reads as a header the server refused.
            const auto view = [](const std::optional<std::string>& text) {
                // Wraps a stored copy in a view for add; the view points into the Spread entry,
                // which therefore must outlive the call.
                return text ? std::optional<std::string_view>(*text) : std::nullopt;
            };
            add(uid, m.number, m.size.value_or(0), m.headerGiven ? view(m.header) : std::nullopt,
                view(m.body));
        };
        const UntaggedHandler onFetch = [&](const std::string& word, std::uint32_t number,
                                            ImapTokenReader& reader) {
            if (word != "FETCH") {
                return;
            }
            std::optional<std::uint32_t> uid;
            std::optional<std::int64_t> size;
            bool headerGiven = false;
            bool bodyGiven = false;
            std::optional<std::string_view> header;
            std::optional<std::string_view> body;
            ReadFetchItems(reader, [&](const std::string& item) {
                if (item == "UID") {
                    uid = reader.Number("a UID");
                } else if (item == "RFC822.SIZE") {
                    size = static_cast<std::int64_t>(reader.Number64("a message size"));
                } else if (item == "BODY[HEADER]") {
                    headerGiven = true;
                    header = reader.NStringView("the message's header");
                } else if (item.rfind("BODY[TEXT]", 0) == 0) {
                    // Matched by its beginning, because the answer to a partial fetch carries its
                    // origin behind the bracket, as in "BODY[TEXT]<0>".
                    bodyGiven = true;
                    body = reader.NStringView("the message's first octets");
                } else {
                    return false;
                }
                return true;
            });
            if (!headerGiven && !bodyGiven && !size) {
                return; // news of flags, say, not an answer to our fetch
            }
            // A UID FETCH answer has to carry the UID. Without it the data could not be tied to a
            // message, and the sequence number is no substitute as it shifts with every expunge.
            if (!uid || *uid == 0) {
                throw ProtocolError("The server sent data of message " + std::to_string(number) +
                                    " without its UID");
            }
            // While the older messages are fetched, any UID not asked for is passed over. That
            // also keeps an early answer for a new message from being recorded now and then
            // counted as a duplicate when the last command brings it.
            if (fetchingAgain ? askedAgain.count(*uid) == 0 : *uid < firstUid) {
                return; // "n:*" names the last message even when its UID is below n
            }
            if (body && body->size() > BodyLineOctets) {
                throw ProtocolError("The server sent " + std::to_string(body->size()) +
                                    " octets of the body of UID " + std::to_string(*uid) +
                                    " where " + std::to_string(BodyLineOctets) + " were asked for");
            }
            const auto twice = [&] {
                throw ProtocolError("The server sent UID " + std::to_string(*uid) +
                                    " twice in one fetch");
            };
            // seen holds messages already complete, so even one further item for such a UID counts
            // as sending it twice. Items of a message still incomplete are compared further down.
            if (seen.count(*uid) != 0) {
                twice();
            }
            const auto at = spread.find(*uid);
            // Needs no earlier part to be waiting: otherwise a complete answer after a partial one
            // would slip past the check for repeated items.
            if (at == spread.end() && headerGiven && bodyGiven && size) {
                add(*uid, number, *size, header, body); // all in one response, as is usual
                return;
            }
            Spread& m = spread[*uid];
            m.number = number;
            // Each of the three items may come once per message. A repeat is refused, not
            // overwritten, as it would be unclear which one the message really has.
            if ((size && m.size) || (headerGiven && m.headerGiven) || (bodyGiven && m.bodyGiven)) {
                twice();
            }
            if (size) {
                m.size = size;
            }
            if (headerGiven) {
                m.headerGiven = true;
                m.header = header ? std::optional<std::string>(*header) : std::nullopt;
            }
            if (bodyGiven) {
                m.bodyGiven = true;
                m.body = body ? std::optional<std::string>(*body) : std::nullopt;
            }
            // Each header and body part is counted once, when its copy is made, and the same sizes
            // are taken off when the message is complete.
            spreadOctets += (header ? header->size() : 0) + (body ? body->size() : 0);
            // Copies held at once stay bounded as the literals are.
            constexpr std::size_t MaxSpreadOctets = MaxHeaderLiteral * 4;
            // The limit is four times MaxHeaderLiteral, 16 MiB, for all incomplete messages of one
            // command together.
            if (spreadOctets > MaxSpreadOctets) {
                throw ProtocolError("The server spread more than " +
                                    std::to_string(MaxSpreadOctets / (std::size_t{1024} * 1024)) +
                                    " MiB of headers over its answers");
            }
            // m refers into spread, so the entry is erased last, after add has read it and its
            // sizes have been subtracted.
            if (m.headerGiven && m.bodyGiven && m.size) {
                addSpread(*uid, m);
                spreadOctets -= (m.header ? m.header->size() : 0) + (m.body ? m.body->size() : 0);
                spread.erase(*uid);
            }
        };
        // Messages judged before whose action was not carried out, then the new ones.
        std::vector<std::string> sets;
        for (const UidSet& set : UidSets(below, MaxUidSetLength)) {
            sets.push_back(set.text);
        }
        // Always the last entry, which the loop relies on to tell the two kinds apart. With 3, 4
        // and 9 below a firstUid of 20 the sets are "3:4,9" and "20:*", and fetchingAgain is true
        // for the first alone.
        sets.push_back(std::to_string(firstUid) + ":*");
        for (std::size_t i = 0; i < sets.size(); ++i) {
            fetchingAgain = i + 1 < sets.size();
            std::string reply;
            // One response may hold a header of 4 MiB, the 1024 octets of body and 64 KiB for
            // everything around them. The handler runs during this call, so fetched is filled when
            // it returns.
            const Status status = Command(
                "UID FETCH " + sets[i] + " (UID RFC822.SIZE BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0." +
                    std::to_string(BodyLineOctets) + ">)",
                reply, onFetch, {}, MaxHeaderLiteral + BodyLineOctets + std::size_t{64} * 1024);
            // Parts still waiting in spread are given up here: with the connection gone, a missing
            // header says nothing about the message.
            if (status == Status::Lost) {
                break;
            }
            // A refusal does not stop the loop. What the server gave before it is kept, and the
            // remaining sets are still asked for.
            if (status == Status::No || status == Status::Bad) {
                failure_ =
                    UserText("MailErrors", "The server refused to give the headers: %1").Arg(reply);
            }
            // What the command's answer left incomplete is judged as it stands.
            for (const auto& [uid, m] : spread) {
                // A missing size becomes 0 and a missing header reads as a refused one. The
                // message also enters seen, so its missing parts arriving with a later command
                // would count as a duplicate.
                addSpread(uid, m);
            }
            spread.clear();
            spreadOctets = 0;
        }
        const auto byUid = [](const FetchedMessage& a, const FetchedMessage& b) {
            return a.uid < b.uid;
        };
        // Servers answer in UID order; the sort is for those that do not.
        if (!std::is_sorted(fetched.begin(), fetched.end(), byUid)) {
            std::sort(fetched.begin(), fetched.end(), byUid);
        }
        std::vector<ImapMessage> out(fetched.size());
        bool state = false;
        // Runs from the highest UID to the lowest, with the state starting false, to give the same
        // literal readings as a POP3 pass. If UID 12 leaves the state true, UID 11 takes
        // literal[1], unless one reading stands for both.
        for (std::size_t k = fetched.size(); k-- > 0;) {
            FetchedMessage& m = fetched[k];
            const int start = state && !m.oneReading ? 1 : 0;
            m.summary.literal = std::move(m.literal[start]);
            state = m.stateAfter[start];
            // Written back to its own place, so the result stays in ascending UID order although
            // it is filled from the end.
            out[k] = ImapMessage{m.uid, std::move(m.summary)};
        }
        return out;
    });
}

// The one gate before anything that changes the mailbox. It is asked again between the commands of
// one action, since each answer may end the connection or announce another UIDVALIDITY. A refusal
// leaves its reason in failure_.
bool ImapSession::ActionsAllowed(std::uint32_t uidValidity) {
    std::string why;
    if (!connected_ || !folderOpen_) {
        if (!failure_.Empty()) {
            return false; // what ended the session says more
        }
        why = "The session is not connected to an open folder";
    } else if (folder_.readOnly) {
        why = "The folder \"" + folder_.name + "\" is open read-only";
    } else if (folderChanged_ || folder_.uidValidity != uidValidity) {
        why = "The folder \"" + folder_.name +
              "\" was replaced since its messages were judged (another UIDVALIDITY)";
    } else {
        return true;
    }
    failure_ = why + "; nothing was changed";
    return false;
}

// Runs act once per set and collects what it settles. An entry nobody settles stays Kept: UID 0, a
// set the server refused, and the sets not reached after the connection or the folder was lost.
std::vector<ImapActionOutcome> ImapSession::ActOnSets(
    std::uint32_t uidValidity, const std::vector<std::uint32_t>& uids,
    const std::function<void(const std::string& set, const Settle& settle)>& act) {
    std::vector<ImapActionOutcome> out(uids.size(), ImapActionOutcome::Kept);
    // An empty list returns before ActionsAllowed is asked, so it leaves no failure text behind.
    if (uids.empty() || !ActionsAllowed(uidValidity)) {
        return out;
    }
    return Guarded([&] {
        for (const UidSet& set : UidSets(uids, MaxUidSetLength)) {
            if (!ActionsAllowed(uidValidity)) {
                break;
            }
            // May be called several times for one set, and the last call counts. Move uses this to
            // go from Copied over CopiedAndFlagged to Moved as each step is confirmed.
            act(set.text, [&](ImapActionOutcome outcome) {
                for (std::size_t i : set.indices) {
                    out[i] = outcome;
                }
            });
        }
        return out;
    });
}

// Shared by Delete and the COPY path of Move; steps holds what differs between them. Each outcome
// is settled only after the server's OK, so a failure at any point leaves the last confirmed one.
void ImapSession::FlagAndExpunge(const std::string& set, std::uint32_t uidValidity,
                                 bool expungeByUid, const Settle& settle, const FlagSteps& steps) {
    std::string reply;
    // .SILENT asks the server not to answer with the new flags of each message, which nothing here
    // would read.
    Status status = Command("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)", reply);
    if (status != Status::Ok) {
        if (status == Status::Lost) {
            // Empty for Move, where the messages are known to be copied already and that outcome
            // should stand. Delete has nothing confirmed before this step and reports Unconfirmed.
            if (steps.lost) {
                settle(*steps.lost);
            }
        } else {
            failure_ = steps.flagRefused.Arg(reply);
        }
        return;
    }
    // Settled before the expunge is tried, so a refused or lost expunge still reports the messages
    // as flagged.
    settle(steps.flagged);
    // Without UIDPLUS only a plain EXPUNGE would remove them, and that would also remove
    // what other clients flagged.
    if (!expungeByUid || !ActionsAllowed(uidValidity)) {
        return;
    }
    // Names the same set again, so messages another client flagged \Deleted stay untouched unless
    // they are in it.
    status = Command("UID EXPUNGE " + set, reply);
    if (status == Status::Ok) {
        settle(steps.expunged);
    } else if (status != Status::Lost) {
        failure_ = steps.expungeRefused.Arg(reply);
    }
}

std::vector<ImapActionOutcome> ImapSession::Move(std::uint32_t uidValidity,
                                                 const std::vector<std::uint32_t>& uids,
                                                 const std::string& folder) {
    // Stands outside Guarded, so an error thrown for the name does not close the session.
    CheckFolderName(folder);
    // Cleared before any check can refuse the move, so CopiedUids does not show the UIDs of an
    // earlier Move after one that sent nothing.
    copiedUids_.clear();
    copyUidsAsked_ = 0;
    const bool move = HasCapability("MOVE");
    const bool expungeByUid = HasCapability("UIDPLUS");
    return ActOnSets(uidValidity, uids, [&](const std::string& set, const Settle& settle) {
        // The whole Move's count, not this set's, is the bound for a COPYUID code. It is set here,
        // right before a command that can bring one.
        copyUidsAsked_ = uids.size();
        std::string reply;
        const Status status =
            Command((move ? "UID MOVE " : "UID COPY ") + set + " " + Quoted(folder), reply);
        // The server may have carried out the command without its answer arriving, so this set is
        // neither Kept nor Moved. ActOnSets then sends no further set.
        if (status == Status::Lost) {
            settle(ImapActionOutcome::Unconfirmed);
            return;
        }
        // The set stays Kept and the next one is still tried; failure_ ends up with the text of
        // the last refusal.
        if (status != Status::Ok) {
            failure_ =
                (move ? UserText("MailErrors", "The server refused to move messages to \"%1\": %2")
                      : UserText("MailErrors", "The server refused to copy messages to \"%1\": %2"))
                    .Arg(folder)
                    .Arg(reply);
            return;
        }
        if (move) {
            settle(ImapActionOutcome::Moved);
            return;
        }
        // Recorded before flagging starts: from here on the messages exist in both folders,
        // whatever happens to the later commands.
        settle(ImapActionOutcome::Copied);
        // Asked once more because the answer to the COPY may have announced another UIDVALIDITY,
        // after which the same UIDs could flag other messages.
        if (ActionsAllowed(uidValidity)) {
            // A flag that did not go through leaves them copied, in both folders.
            FlagAndExpunge(
                set, uidValidity, expungeByUid, settle,
                {std::nullopt, ImapActionOutcome::CopiedAndFlagged, ImapActionOutcome::Moved,
                 UserText("MailErrors", "The server refused to flag copied messages: %1"),
                 UserText("MailErrors", "The server refused to expunge copied messages: %1")});
        }
    });
}

std::vector<ImapActionOutcome> ImapSession::Delete(std::uint32_t uidValidity,
                                                   const std::vector<std::uint32_t>& uids) {
    const bool expungeByUid = HasCapability("UIDPLUS");
    return ActOnSets(uidValidity, uids, [&](const std::string& set, const Settle& settle) {
        FlagAndExpunge(set, uidValidity, expungeByUid, settle,
                       {ImapActionOutcome::Unconfirmed, ImapActionOutcome::Flagged,
                        ImapActionOutcome::Deleted,
                        UserText("MailErrors", "The server refused to flag messages deleted: %1"),
                        UserText("MailErrors", "The server refused to expunge messages: %1")});
    });
}

// Gathers all results first and hands them to sink at the end, so the contents are held in memory
// together. When the fetch throws, sink gets nothing.
void ImapSession::Retrieve(std::uint32_t uidValidity,
                           const std::vector<ImapRetrieveRequest>& requests,
                           const std::function<void(ImapRetrievedMessage&&)>& sink) {
    std::vector<ImapRetrievedMessage> results(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        results[i].uid = requests[i].uid;
        results[i].failure = "The message was not fetched";
    }
    // Unlike ActionsAllowed this accepts a folder opened read-only, as nothing is changed, and it
    // leaves failure_ alone.
    const bool allowed =
        connected_ && folderOpen_ && !folderChanged_ && folder_.uidValidity == uidValidity;
    if (allowed) {
        Guarded([&] {
            // Whole messages and headers need different commands, so they go in two passes, the
            // whole ones first.
            for (const bool headerOnly : {false, true}) {
                std::vector<std::uint32_t> uids;
                uids.reserve(requests.size());
                for (const ImapRetrieveRequest& r : requests) {
                    // A request of the other kind becomes 0 to keep the positions equal to those
                    // in requests. For 8 whole, 9 header and 10 whole the passes see {8, 0, 10}
                    // and {0, 9, 0}, so they ask for "8,10" and "9".
                    uids.push_back(r.headerOnly == headerOnly ? r.uid : 0);
                }
                for (const UidSet& set : UidSets(uids, MaxUidSetLength)) {
                    if (!connected_ || folderChanged_) {
                        return;
                    }
                    std::size_t cap = 0;
                    // The reading limit of a command is the largest cap in its set. Each request's
                    // own smaller cap is applied later, when its message has arrived.
                    for (std::size_t i : set.indices) {
                        cap = std::max(cap, requests[i].maxOctets == 0 ? MaxHeaderLiteral
                                                                       : requests[i].maxOctets);
                    }
                    const std::string item = headerOnly ? "BODY[HEADER]" : "BODY[]";
                    const UntaggedHandler onFetch = [&](const std::string& word, std::uint32_t,
                                                        ImapTokenReader& reader) {
                        if (word != "FETCH") {
                            return;
                        }
                        std::optional<std::uint32_t> uid;
                        std::optional<std::string_view> content;
                        // Tells content given as NIL, which is recorded as a failure, from an
                        // answer without content, such as news of flags, which is ignored.
                        bool given = false;
                        ReadFetchItems(reader, [&](const std::string& name) {
                            if (name == "UID") {
                                uid = reader.Number("a UID");
                            } else if (name == item) {
                                given = true;
                                content = reader.NStringView("the message");
                            } else {
                                return false;
                            }
                            return true;
                        });
                        if (!given || !uid) {
                            return;
                        }
                        // One answer serves every request for that UID, each by its own cap: with
                        // caps of 1 MiB and 4 MiB, a message of 2 MiB is too large for the first
                        // and complete for the second.
                        for (std::size_t i : set.indices) {
                            ImapRetrievedMessage& r = results[i];
                            // The first usable answer stands and later ones are ignored. After a
                            // NIL, content that still comes is accepted.
                            if (r.uid != *uid || r.complete || r.tooLarge) {
                                continue;
                            }
                            const std::size_t limit = requests[i].maxOctets == 0
                                                          ? MaxHeaderLiteral
                                                          : requests[i].maxOctets;
                            if (!content) {
                                r.failure =
                                    "The server gave no content for UID " + std::to_string(*uid);
                            } else if (content->size() > limit) {
                                r.tooLarge = true;
                                r.failure = "The message is larger than " +
                                            std::to_string(limit / 1024) + " KiB";
                            } else {
                                r.complete = true;
                                r.content.assign(content->data(), content->size());
                                r.failure.clear();
                            }
                        }
                    };
                    std::string reply;
                    const Status status = Command("UID FETCH " + set.text + " (UID BODY.PEEK[" +
                                                      (headerOnly ? "HEADER" : "") + "])",
                                                  reply, onFetch, {}, cap + std::size_t{64} * 1024);
                    // Messages that arrived whole before the refusal keep their content; the
                    // others get the server's text.
                    if (status == Status::No || status == Status::Bad) {
                        for (std::size_t i : set.indices) {
                            if (!results[i].complete && !results[i].tooLarge) {
                                results[i].failure = "The server refused the fetch: " + reply;
                            }
                        }
                    }
                    // Even complete results of this set are wiped, as the change may have come
                    // before or after their data. Sets finished earlier are kept, and the check at
                    // the top of the loop stops the rest.
                    if (folderChanged_) {
                        // Its UIDs may name other messages now: nothing of this answer counts.
                        for (std::size_t i : set.indices) {
                            results[i] = ImapRetrievedMessage{};
                            results[i].uid = requests[i].uid;
                            results[i].failure = "The folder was replaced on the server (another "
                                                 "UIDVALIDITY)";
                        }
                    }
                }
            }
        });
    }
    // Runs even when nothing was sent, so the caller can count on one result for every request.
    for (ImapRetrievedMessage& r : results) {
        if (!r.complete && !r.tooLarge && !connected_ && !failure_.Empty()) {
            r.failure = failure_.English(); // what ended the session says more
        }
        sink(std::move(r));
    }
}

// The order is IDLE, the server's continuation, untagged news until mail comes or the time is up,
// then DONE and the tagged answer. Every path that finds the connection still usable finishes this
// exchange, since no other command may be sent before IDLE has ended.
IdleOutcome ImapSession::Idle(int waitMs) {
    if (!connected_ || !folderOpen_) {
        return IdleOutcome::Ended;
    }
    if (!HasCapability("IDLE")) {
        return IdleOutcome::NotOffered;
    }
    waitMs = std::clamp(waitMs, 0, MaxIdleMs);
    return Guarded([&] {
        // A fixed end point, so news that does not end the wait does not prolong it either. With a
        // wait of 60000 ms and a receive timeout of 30000 ms, the deadline below allows 90000 ms.
        const auto until = LineConnection::Clock::now() + std::chrono::milliseconds(waitMs);
        // The wait is no pass: its own deadline, with room for the server's last answer.
        connection_.SetPassDeadline(
            until + std::chrono::milliseconds(std::max(account_.receiveTimeoutMs, 0)),
            waitMs + std::max(account_.receiveTimeoutMs, 0));
        // Reset before IDLE goes out, so mail announced while the continuation is awaited already
        // keeps the loop below from waiting.
        newMail_ = false;
        if (!SendTagged("IDLE", {})) {
            Lost();
            return IdleOutcome::Ended;
        }
        std::string reply;
        bool ended = false;
        Status status = AwaitContinuation(reply, ended);
        if (status == Status::Lost) {
            return IdleOutcome::Ended;
        }
        // The server closed the command without a continuation, so no IDLE is running and DONE
        // must not be sent.
        if (ended) {
            return status == Status::Ok ? IdleOutcome::Renew : IdleOutcome::NotOffered;
        }
        while (!newMail_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - LineConnection::Clock::now());
            // Time used up or no input is the normal end of a wait: it leaves the loop and goes on
            // to DONE.
            if (left.count() <= 0 || !connection_.WaitForInput(static_cast<int>(left.count()))) {
                break;
            }
            connection_.StartReply();
            ImapResponse response;
            if (!ReadResponse(response, std::size_t{64} * 1024)) {
                Lost();
                return IdleOutcome::Ended;
            }
            // Until DONE is sent, untagged lines are all that is accepted. The line is scrubbed
            // and escaped before it enters the error text, as it is the server's own wording.
            if (response.FirstLine().rfind("* ", 0) != 0) {
                Drop();
                throw ProtocolError("The server sent \"" +
                                    EscapedServerText(Scrubbed(response.FirstLine())) +
                                    "\" during IDLE; the session was closed");
            }
            if (!HandleUntagged(response, {})) {
                Lost();
                return IdleOutcome::Ended;
            }
        }
        // DONE goes out without a tag of its own; the status that follows carries the tag of the
        // IDLE command, which AwaitTagged waits for.
        if (!connection_.SendLines({"DONE"})) {
            Lost();
            return IdleOutcome::Ended;
        }
        status = AwaitTagged(reply, {}, std::size_t{64} * 1024);
        if (status == Status::Lost) {
            return IdleOutcome::Ended;
        }
        // Looked at again after DONE, so mail announced between the end of the wait and the tagged
        // answer still counts as NewMail.
        return newMail_ ? IdleOutcome::NewMail : IdleOutcome::Renew;
    });
}
