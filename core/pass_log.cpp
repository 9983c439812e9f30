// The pass log is appended, not replaced: a failed write loses at most this pass's lines.
#include "core/pass_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/descriptor.h"
#include "core/text_file.h"

std::string LocalIsoTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[40] = {};
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    if (length < 5) {
        return std::string(text, length);
    }
    // strftime gives +0100; ISO 8601's extended form wants +01:00.
    std::string out(text, length - 2);
    out += ':';
    out.append(text + length - 2, 2);
    return out;
}

std::vector<std::string> PassLogLines(const PassLogRecord& record,
                                      const std::vector<ReportEntry>& entries) {
    std::vector<std::string> lines;
    std::string pass = LocalIsoTime(record.time) + " pass server=" + DisplayText(record.server) +
                       " mode=" + record.mode + " judged=" + std::to_string(record.judged) +
                       " deleted=" + std::to_string(record.deleted) +
                       " kept=" + std::to_string(record.kept);
    if (record.unconfirmed > 0) {
        pass += " unconfirmed=" + std::to_string(record.unconfirmed);
    }
    if (!record.withheld.empty()) {
        pass += " withheld=" + DisplayText(record.withheld);
    }
    if (!record.note.empty()) {
        pass += " note=" + DisplayText(record.note);
    }
    if (!record.error.empty()) {
        pass += " error=" + DisplayText(record.error);
    }
    lines.push_back(std::move(pass));
    for (const ReportEntry& entry : entries) {
        std::string line = std::string(VerdictWord(entry.verdict)) + " [" +
                           DisplayText(entry.fromText) + "] [" + DisplayText(entry.subjectText) +
                           "] size=" + std::to_string(entry.size);
        if (!entry.copyFile.empty()) {
            line += " copy=" + DisplayText(entry.copyFile);
        }
        if (!entry.reason.empty()) {
            line += " reason=" + DisplayText(entry.reason);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// Moves the full log aside: to path.1, or, where that name is blocked by something that is not
// a plain file (a directory), to the next free name, so the log keeps rotating. Where no name
// can be used the log grows on rather than lose lines.
void Rotate(const std::string& path) {
    for (int n = 1; n <= 9; ++n) {
        const std::string older = path + "." + std::to_string(n);
        struct stat info {};
        // rename replaces a file or a link by that name and never follows the link.
        if (::lstat(older.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
            !S_ISLNK(info.st_mode)) {
            continue;
        }
        if (::rename(path.c_str(), older.c_str()) == 0) {
            return;
        }
    }
}

void AppendChunk(const std::string& path, const std::string& text) {
    // Never through a link: the log is the program's own file in the data directory.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        throw FileError(path, error == ELOOP ? UserText("Files", "it is a symbolic link; the log "
                                                                 "is never written through one")
                                             : UserText(std::string(std::strerror(error))));
    }
    // One write, so a pass's lines are not interleaved with anything else appended.
    if (const int error = WriteAll(fd, text); error != 0) {
        ::close(fd);
        throw FileError(path, std::string(std::strerror(error)));
    }
    if (::close(fd) != 0) {
        throw FileError(path, std::string(std::strerror(errno)));
    }
}

} // namespace

void AppendPassLog(const std::string& path, const std::vector<std::string>& lines,
                   std::size_t rotateAt) {
    // A long pass is written in runs of at most rotateAt octets, rotating between them, so
    // the log stays bounded even within one pass.
    std::size_t next = 0;
    do {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode)) {
                throw FileError(path, UserText("Files", "it is a symbolic link; the log is "
                                                        "never written through one"));
            }
            if (static_cast<std::size_t>(info.st_size) > rotateAt) {
                Rotate(path);
            }
        }
        std::string text;
        while (next < lines.size() && (text.empty() || text.size() + lines[next].size() + 2 <=
                                                           std::max<std::size_t>(rotateAt, 1))) {
            text += lines[next++];
            text += "\r\n";
        }
        AppendChunk(path, text);
    } while (next < lines.size());
}
