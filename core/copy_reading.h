// A kept copy read for review: the headline of its row, the preview, the whole message for
// Restore and Save As, and which of its addresses may go on a trusted list. The reading
// itself (MIME, charsets, HTML) is the message library's.
#pragma once

#include <string>
#include <vector>

#include "message/message_reading.h"

// The row's From, its address and Subject, from the copy's header lines. Throws FileError.
MessageHeadline ReadCopyHeadline(const std::string& path);

// The copy for the preview: at most 32 MiB of it is read, and textCut is set when the text
// shown is not the whole message. Throws FileError.
MessageView ReadCopyPreview(const std::string& path);

// The whole copy, for Restore and Save As, which never write part of a message: a copy over
// 1 GiB throws FileError, as a copy that cannot be read does.
std::string ReadWholeCopy(const std::string& path);

// Whether an address may go on a trusted list: one plain address, nothing else.
bool IsTrustableAddress(const std::string& address);

// The first trustable mailbox of a From text already decoded (a report line's, a move's);
// "" when it names none.
std::string TrustableSender(const std::string& fromText);

// The trustable To and Cc addresses of the copy, each once, in the order they come.
// Throws FileError.
std::vector<std::string> TrustableRecipients(const std::string& path);
