// filter.log: what each pass did, one line for the pass and one per message judged, so a
// user can tell afterwards what left the server and why something stayed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "core/filter_rule.h"

// What the pass line says. Holds no password: the log's inputs never include it.
struct PassLogRecord {
    std::chrono::system_clock::time_point time;
    std::string server;
    std::string mode; // "Normal", "Read-only", ...
    std::size_t judged = 0;
    int deleted = 0;
    int unconfirmed = 0;
    int kept = 0;
    std::string error; // empty when the pass ended without one
    // Why deletions the pass wanted did not go out; empty when they did.
    std::string withheld;
    // What the session said about the messages it listed (an IMAP folder's first pass).
    std::string note;
};

// The local time as ISO 8601 with its offset, e.g. "2026-12-22T10:30:00+01:00".
std::string LocalIsoTime(std::chrono::system_clock::time_point time);

// The lines of one pass, without line ends: the pass line, then one per entry
// ("<word> [from] [subject] size=N", then " copy=<file>" and " reason=<why>" when set).
// Every text is shown on one line (control characters as blanks).
std::vector<std::string> PassLogLines(const PassLogRecord& record,
                                      const std::vector<ReportEntry>& entries);

// Appends the lines, each ended by CR LF, to the log at path (created 0600, never through a
// symbolic link). A log already larger than rotateAt octets is first renamed to path + ".1"
// (replacing it; where a directory blocks that name, the next free ".2", ".3", ...); lines
// past rotateAt octets are written in further runs, rotating between them. Throws
// FileError; the lines already on disk stay. The log thus stays below twice rotateAt.
void AppendPassLog(const std::string& path, const std::vector<std::string>& lines,
                   std::size_t rotateAt = std::size_t{1024} * 1024);
