/*
 * Keeps a tab-separated text file of moved messages, one line of 14 escaped fields for each.
 * Loading splits a line, unescapes its fields and checks the numbers; saving builds the lines from
 * the records and rewrites the whole file. Recording and forgetting load, change and save, so the
 * functions that work on the file take one process-wide lock first and leave the work to the
 * Unlocked helpers, which expect it to be held. The header field reader and the clock at the end
 * touch neither the file nor the lock.
 */
#include "core/imap_moves.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <mutex>

#include "core/text_file.h"

const char* const ImapMovesFileName = "imapmoves.txt";

namespace {

constexpr const char* FirstLine = "# Sealgate IMAP moves 1";
// ParseMove's indexes and MoveLine's list both rest on this number and on the same field order, so
// the three change together. A line with another count is skipped on load, and so is gone after
// the next save.
constexpr std::size_t FieldCount = 14;

// The pass and a restore may change the file at once, each on its own worker.
std::mutex& FileLock() {
    // Built on first use, which the language makes safe between threads. The mutex is not
    // recursive: code that holds it must call LoadUnlocked, as LoadImapMoves would lock it a
    // second time.
    static std::mutex lock;
    return lock;
}

// Tabs separate the fields, so a tab, a backslash and every control character of a header
// text are written as \xHH.
std::string Escaped(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Without the cast, the octets of UTF-8 text from 128 up could be negative where char is
        // signed, and would then pass for control characters below.
        const auto code = static_cast<unsigned char>(c);
        // Line ends are escaped too, so a record stays on one line. A tab (9) becomes \x09 and a
        // backslash (92) becomes \x5C, which leaves a plain backslash free to start an escape.
        if (code < 32 || code == 127 || c == '\\') {
            out += "\\x";
            out += hex[code >> 4];
            out += hex[code & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool Unescaped(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // An escape takes four characters, so i + 3 must still be a valid index: with the
        // backslash at 0 the text needs at least 4 characters.
        if (i + 3 >= text.size() || text[i + 1] != 'x') {
            return false;
        }
        // At most two hex digits are read, and both must be used: "\x9z" stops after the 9 and is
        // refused.
        const auto [stop, error] =
            std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
        if (error != std::errc() || stop != text.data() + i + 4) {
            return false;
        }
        out += static_cast<char>(value);
        i += 3;
    }
    return true;
}

template <typename Number> bool Parsed(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be one number that fits the type: "12x" stops early, "-1" is no unsigned
    // number, and a value too large gives an error.
    return !text.empty() && error == std::errc() && stop == end;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Empty fields are kept, since a message may lack a subject or a date: "a", two tabs and "b"
    // give three fields, and a tab at the end gives a last empty one.
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) {
            return fields;
        }
        at = tab + 1;
    }
}

bool ParseMove(const std::string& line, ImapMove& move) {
    const std::vector<std::string> raw = Split(line);
    if (raw.size() != FieldCount) {
        return false;
    }
    // The line is split before anything is unescaped, so a tab that was part of a header text
    // cannot be taken for a separator.
    std::vector<std::string> f(FieldCount);
    for (std::size_t i = 0; i < FieldCount; ++i) {
        if (!Unescaped(raw[i], f[i])) {
            return false;
        }
    }
    move.movedAt = f[0];
    move.account = f[1];
    move.folder = f[2];
    move.rejectFolder = f[5];
    move.headerDigest = f[9];
    move.messageId = f[10];
    move.from = f[11];
    move.subject = f[12];
    move.date = f[13];
    // The reject folder's validity and UID may be 0, which marks a record that is not restorable;
    // the source UID may not. On false the move is already partly filled, and the caller must drop
    // it.
    return Parsed(f[3], move.folderValidity) && Parsed(f[4], move.uid) && move.uid != 0 &&
           Parsed(f[6], move.rejectValidity) && Parsed(f[7], move.rejectUid) &&
           Parsed(f[8], move.size) && !move.folder.empty() && !move.rejectFolder.empty();
}

std::string MoveLine(const ImapMove& m) {
    const std::vector<std::string> fields = {m.movedAt,
                                             m.account,
                                             m.folder,
                                             std::to_string(m.folderValidity),
                                             std::to_string(m.uid),
                                             m.rejectFolder,
                                             std::to_string(m.rejectValidity),
                                             std::to_string(m.rejectUid),
                                             std::to_string(m.size),
                                             m.headerDigest,
                                             m.messageId,
                                             m.from,
                                             m.subject,
                                             m.date};
    std::string line;
    for (const std::string& field : fields) {
        line += (line.empty() ? "" : "\t") + Escaped(field);
    }
    return line;
}

// Header texts are cut at this many octets (at a character's start), so that a hostile
// header cannot swell the file.
constexpr std::size_t MaxTextOctets = 1000;

std::string Cut(std::string text) {
    if (text.size() > MaxTextOctets) {
        std::size_t end = MaxTextOctets;
        // Octets of the form 10xxxxxx continue a UTF-8 character. If a three-octet character
        // starts at 999, the octet at 1000 is such a one, end steps back to 999 and the character
        // is left out whole.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        text.resize(end);
    }
    return text;
}

std::vector<ImapMove> LoadUnlocked(const std::string& path) {
    std::vector<ImapMove> moves;
    if (::access(path.c_str(), F_OK) != 0) {
        return moves;
    }
    for (const std::string& line : ReadTextLines(path)) {
        ImapMove move;
        if (!line.empty() && line.front() != '#' && ParseMove(line, move)) {
            moves.push_back(std::move(move));
        }
    }
    return moves;
}

void SaveUnlocked(const std::string& path, const std::vector<ImapMove>& moves) {
    // Created private first: the atomic write keeps an existing file's mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // With O_EXCL the open fails when the file already exists, which is the usual case and no
    // error here.
    if (fd >= 0) {
        ::close(fd);
    }
    std::vector<std::string> lines = {
        FirstLine,
        "# moved_at account folder uidvalidity uid reject_folder reject_uidvalidity reject_uid",
        "# size header_digest message_id from subject date (tab-separated, oldest first)"};
    for (const ImapMove& move : moves) {
        lines.push_back(MoveLine(move));
    }
    WriteFileAtomically(path, JoinCrLf(lines));
}

} // namespace

std::string ImapMove::Id() const {
    // Made from fields that RecordImapMoves does not shorten, so a record has the same Id before
    // it is saved and after it is loaded. Reject folder "Rejected", validity 7 and UID 42 give
    // "Rejected/7.42".
    return Restorable() ? rejectFolder + "/" + std::to_string(rejectValidity) + "." +
                              std::to_string(rejectUid)
                        : folder + "/" + std::to_string(folderValidity) + "." + std::to_string(uid);
}

std::vector<ImapMove> LoadImapMoves(const std::string& path) {
    const std::lock_guard<std::mutex> hold(FileLock());
    return LoadUnlocked(path);
}

void RecordImapMoves(const std::string& path, const std::vector<ImapMove>& moves) {
    if (moves.empty()) {
        return;
    }
    const std::lock_guard<std::mutex> hold(FileLock());
    std::vector<ImapMove> all = LoadUnlocked(path);
    for (ImapMove move : moves) {
        for (std::string* text : {&move.messageId, &move.from, &move.subject, &move.date}) {
            *text = Cut(std::move(*text));
        }
        all.push_back(std::move(move));
    }
    if (all.size() > MaxImapMoves) {
        // The oldest stand first, so the surplus goes from the front: of 1003 records the first 3
        // are erased.
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(MaxImapMoves));
    }
    SaveUnlocked(path, all);
}

void ForgetImapMove(const std::string& path, const std::string& id) {
    const std::lock_guard<std::mutex> hold(FileLock());
    std::vector<ImapMove> all = LoadUnlocked(path);
    const auto before = all.size();
    std::erase_if(all, [&id](const ImapMove& move) { return move.Id() == id; });
    // An Id that matches nothing leaves the file as it is, and a missing file is not created.
    if (all.size() != before) {
        SaveUnlocked(path, all);
    }
}

std::string HeaderFieldValue(const std::string& header, const std::string& name) {
    // The colon is part of the comparison, so "date" does not match a field named "Date-Received".
    const std::string wanted = LowerAZ(name) + ":";
    std::string value;
    bool inField = false;
    for (const std::string& line : SplitTextLines(header)) {
        if (line.empty()) {
            break; // the end of the header
        }
        const bool continued = line.front() == ' ' || line.front() == '\t';
        // Once the field is found, only folded lines extend it, and the next unfolded line ends
        // the search; that makes the first occurrence win. "Subject: a" followed by " b" gives "a
        // b".
        if (inField) {
            if (!continued) {
                break;
            }
            value += " " + Trim(line);
            continue;
        }
        if (!continued && LowerAZ(line.substr(0, wanted.size())) == wanted) {
            inField = true;
            value = Trim(line.substr(wanted.size()));
        }
    }
    // When the field's first line holds no text, the value starts with the space put before the
    // folded line; this takes it off.
    return Trim(value);
}

std::string UtcTimestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share one between threads.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
