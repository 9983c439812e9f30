// Choosing and creating the data directory.
#include "core/data_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/settings.h"
#include "core/text_file.h"

namespace {

// The results are joined with file names by plain concatenation, so the slash must be there. An
// empty string becomes "/".
std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// Keeps an unset variable (nullopt) apart from one set to nothing.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

// Decides from the gathered facts alone, without touching the disk. The order is the option, the
// executable's directory if it holds either marker file, XDG_CONFIG_HOME, then .config under the
// home directory.
std::string ChooseDataDirectory(const DataDirectoryFacts& facts) {
    if (facts.dataDirOption && !facts.dataDirOption->empty()) {
        return WithSlash(*facts.dataDirOption);
    }
    if (facts.executableDirHasUserInfo || facts.executableDirHasPortable) {
        return WithSlash(facts.executableDir);
    }
    // A relative XDG_CONFIG_HOME is ignored, as it would depend on the working directory.
    if (facts.xdgConfigHome && !facts.xdgConfigHome->empty() &&
        facts.xdgConfigHome->front() == '/') {
        return WithSlash(*facts.xdgConfigHome) + "sealgate/";
    }
    return WithSlash(facts.home) + ".config/sealgate/";
}

DataDirectoryFacts GatherDataDirectoryFacts(std::optional<std::string> dataDirOption) {
    namespace fs = std::filesystem;
    DataDirectoryFacts facts;
    if (dataDirOption && !dataDirOption->empty()) {
        std::error_code ec;
        // Made absolute now, so a later change of working directory does not move the data. If
        // that fails, the text stays as typed.
        const fs::path absolute = fs::absolute(*dataDirOption, ec);
        facts.dataDirOption = ec ? *dataDirOption : absolute.string();
    }
    facts.executableDir = ExecutableDirectory();
    std::error_code ec;
    // The overload with an error code does not throw for a failed lookup; it counts as "not
    // there".
    facts.executableDirHasUserInfo = fs::exists(facts.executableDir + "userinfo.cfg", ec);
    facts.executableDirHasPortable = fs::exists(facts.executableDir + "portable", ec);
    facts.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    // HOME wins over the password database, which is asked only when HOME is unset or empty.
    if (const std::optional<std::string> home = Environment("HOME"); home && !home->empty()) {
        facts.home = *home;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        facts.home = entry->pw_dir;
    }
    return facts;
}

void EnsureDataDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::string path = dir;
    // With "a/b/", parent_path() would give "a/b" and create_directories would make the data
    // directory itself, without the private mode. A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            throw FileError(dir,
                            UserText("Files", "cannot create the data directory: not a directory"));
        }
        // An existing directory is accepted with the mode it has.
        return;
    }
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        // Missing parents get the default mode; only the last directory is made private.
        fs::create_directories(parent, ec);
        if (ec) {
            throw FileError(parent.string(),
                            UserText("Files", "cannot create: %1").Arg(ec.message()));
        }
    }
    // EEXIST is no error here: the directory may have appeared since the stat above. Asking for
    // 0700 at creation means it is never open to others, even before the chmod.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        throw FileError(
            dir, UserText("Files", "cannot create: %1").Arg(std::string(std::strerror(errno))));
    }
    // The mask may have taken bits the directory needs; set the mode exactly.
    if (::chmod(path.c_str(), 0700) != 0) {
        throw FileError(
            dir, UserText("Files", "cannot create: %1").Arg(std::string(std::strerror(errno))));
    }
}
