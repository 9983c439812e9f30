// Where the program keeps its files: the data directory.
#pragma once

#include <optional>
#include <string>

// What the choice of the data directory depends on, gathered once at start.
struct DataDirectoryFacts {
    std::optional<std::string> dataDirOption; // --data-dir DIR
    std::string executableDir;                // ends with '/'
    bool executableDirHasUserInfo = false;    // userinfo.cfg there
    bool executableDirHasPortable = false;    // a file named "portable" there
    std::optional<std::string> xdgConfigHome; // $XDG_CONFIG_HOME
    std::string home;                         // $HOME, or the password database's home
};

// The data directory, ending with '/': the option when given; else the executable's
// directory when it holds userinfo.cfg or "portable" (build trees, portable copies and
// older set-ups keep working); else $XDG_CONFIG_HOME/sealgate/ (an absolute value only, as
// the base directory rules say), else ~/.config/sealgate/. Pure.
std::string ChooseDataDirectory(const DataDirectoryFacts& facts);

// The facts of this process: the executable's directory (/proc/self/exe), the environment.
// dataDirOption is made absolute against the current directory.
DataDirectoryFacts GatherDataDirectoryFacts(std::optional<std::string> dataDirOption);

// Creates dir (and missing parents) when it is missing; the directory itself gets mode 0700,
// as it holds the user's account details. An existing directory is left as it is.
// Throws FileError when it cannot be created or a non-directory is in the way.
void EnsureDataDirectory(const std::string& dir);
