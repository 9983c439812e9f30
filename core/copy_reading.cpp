/*
 * Reads kept copies from disk and passes their octets to the message library. The size limits
 * differ in effect: a preview over its limit is shown cut and marked, while a whole copy over its
 * limit is an error. Addresses offered for trust all pass through IsPlainAddress.
 */
#include "core/copy_reading.h"

#include <algorithm>
#include <cstddef>

#include "core/kept_copies.h"
#include "core/text_file.h"
#include "mail/user_text.h"

namespace {

// A preview of a huge copy stays cheap; a longer one shows its start.
constexpr std::size_t MaxPreviewOctets = std::size_t{32} * 1024 * 1024;
// 1 GiB.
constexpr std::size_t MaxCopyOctets = std::size_t(1) << 30;

} // namespace

// Needs only the header part, so a row costs little even for a large copy.
MessageHeadline ReadCopyHeadline(const std::string& path) {
    return ReadHeadline(ReadCopyHeader(path));
}

MessageView ReadCopyPreview(const std::string& path) {
    bool cut = false;
    MessageView view = ReadMessage(ReadCopy(path, MaxPreviewOctets, &cut));
    // ReadMessage may have set textCut for its own reasons, so the flag is combined, not
    // overwritten.
    view.textCut = view.textCut || cut;
    return view;
}

std::string ReadWholeCopy(const std::string& path) {
    bool cut = false;
    std::string content = ReadCopy(path, MaxCopyOctets, &cut);
    if (cut)
        throw FileError(path, UserText("Files", "the copy is too large to be written out"));
    return content;
}

bool IsTrustableAddress(const std::string& address) {
    return IsPlainAddress(address);
}

std::string TrustableSender(const std::string& fromText) {
    for (const MailAddress& mailbox : ParseAddresses(fromText))
        if (IsPlainAddress(mailbox.address))
            return mailbox.address;
    return {};
}

std::vector<std::string> TrustableRecipients(const std::string& path) {
    const MessageView view = ReadMessage(ReadCopyHeader(path));
    std::vector<std::string> addresses;
    // To comes before Cc, and an address is skipped if the exact same text is already in the
    // result.
    for (const std::vector<MailAddress>* list : {&view.toAddresses, &view.ccAddresses})
        for (const MailAddress& mailbox : *list)
            if (IsPlainAddress(mailbox.address) &&
                std::find(addresses.begin(), addresses.end(), mailbox.address) == addresses.end())
                addresses.push_back(mailbox.address);
    return addresses;
}
