// The pass log is appended, not replaced: a failed write loses at most this pass's lines.
#include "core/pass_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void AppendPassLog(const std::string& path, const std::vector<std::string>& lines,
                   std::size_t rotateAt) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && static_cast<std::size_t>(info.st_size) > rotateAt) {
        const std::string older = path + ".1";
        if (::rename(path.c_str(), older.c_str()) != 0) {
            throw FileError(older, std::strerror(errno));
        }
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw FileError(path, std::strerror(errno));
    }
    // One write, so a pass's lines are not interleaved with anything else appended.
    const std::string text = JoinCrLf(lines);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            throw FileError(path, std::strerror(error));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        throw FileError(path, std::strerror(errno));
    }
}
