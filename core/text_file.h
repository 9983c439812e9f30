// Reading and writing the program's small text files.
//
// Reading: a line ends at CR (an LF right after it belongs to the line end) or at a lone LF;
// Ctrl-Z (code 26) or the end of the data ends the text; the last line needs no line end.
// Writing: every line ends with CR LF, and a file is replaced atomically.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mail/user_text.h"
#include "text/ascii_case.h"

// A file step that failed; the text names the path and the system's reason.
class FileError : public UserError {
public:
    FileError(const std::string& path, const UserText& reason);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Removes the characters of codes 0 to 32 at both ends.
std::string Trim(std::string_view text);

// Splits text held in memory into lines by the reading rules above.
std::vector<std::string> SplitTextLines(std::string_view text);

// Creates an empty file (mode 0600) at path when nothing exists there. Throws FileError.
void EnsureFileExists(const std::string& path);

// Reads the whole file and splits it into lines. Something that is not a regular file (a
// FIFO, a device, a directory) is refused without blocking. Throws FileError (the file is
// closed).
std::vector<std::string> ReadTextLines(const std::string& path);

// Whether path names an existing file this process may write (the system's access rule).
bool IsWritableFile(const std::string& path);

// Each line followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

// Replaces the file at path with content: writes a temporary file in the same directory,
// flushes it to disk and renames it over the old one. On failure the old file is whole,
// the temporary file is removed, and FileError names path and the reason. An existing file
// the user may not write is refused before anything is written; a new file gets mode 0600.
// Where the directory is not writable but the file is, the whole new size is reserved in
// the file (posix_fallocate) and the file overwritten in place and flushed; when the room
// cannot be reserved the file is left untouched and the error says so.
void WriteFileAtomically(const std::string& path, std::string_view content);
