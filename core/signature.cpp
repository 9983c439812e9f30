// The signature file: the head, the selected stamp as one line, the tail.
#include "core/signature.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/text_file.h"

namespace {

namespace fs = std::filesystem;

// Whether a and b name one file: by identity when both exist, which sees through links
// and other spellings; otherwise by their resolved path.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        const bool same = fs::equivalent(a, b, ec);
        return !ec && same;
    }
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) {
        return false;
    }
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// Whether path lies inside the folder (both resolved; a folder that does not exist holds
// nothing).
bool InsideFolder(const std::string& path, const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return false;
    const fs::path resolvedFolder = fs::canonical(folder, ec);
    if (ec)
        return false;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    const auto [end, at] = std::mismatch(resolvedFolder.begin(), resolvedFolder.end(),
                                         resolved.begin(), resolved.end());
    return end == resolvedFolder.end() && at != resolved.end();
}

[[noreturn]] void RefuseAsDataFile(const std::string& signaturePath, const std::string& data) {
    throw FileError(signaturePath,
                    UserText("Files", "cannot create: %1 (it is the program's data file %2)")
                        .Arg(std::string(std::strerror(EACCES)))
                        .Arg(data));
}

// Writing the signature over one of the program's own files would destroy it: a part
// while it is being copied, a list or a settings file for good, a kept copy of deleted
// mail (the only one left).
void RefuseDataFile(const std::string& signaturePath, const DataPaths& paths) {
    for (const std::string* data :
         {&paths.sig1, &paths.sig2, &paths.stampList, &paths.senderList, &paths.mailingList,
          &paths.userInfo, &paths.stampInfo, &paths.config, &paths.filterLog, &paths.filterLogOld,
          &paths.lock}) {
        if (!data->empty() && SameFile(signaturePath, *data))
            RefuseAsDataFile(signaturePath, *data);
    }
    if (InsideFolder(signaturePath, paths.deletedMail))
        RefuseAsDataFile(signaturePath, paths.deletedMail);
}

} // namespace

void PrintCurrentStampToFile(const DataPaths& paths, const std::string& signaturePath,
                             const std::string& currentStamp) {
    RefuseDataFile(signaturePath, paths);
    EnsureFileExists(paths.sig1);
    EnsureFileExists(paths.sig2);
    // Now that both parts exist, identity is certain even for a link that pointed nowhere.
    RefuseDataFile(signaturePath, paths);

    const std::vector<std::string> head = ReadTextLines(paths.sig1);
    const std::vector<std::string> tail = ReadTextLines(paths.sig2);
    WriteFileAtomically(signaturePath, JoinCrLf(head) + currentStamp + "\r\n" + JoinCrLf(tail));
}
