// Start at login: the user's freedesktop autostart entry for the program.
#pragma once

#include <string>
#include <vector>

// $XDG_CONFIG_HOME/autostart/sealgate.desktop; ~/.config stands in for the variable when
// it is unset, empty or not an absolute path. Raises nothing.
std::string AutostartEntryPath();

// Yes while the entry exists and the desktop has not hidden it (Hidden=true). Raises
// nothing.
bool IsAutostartEnabled();

// Writes the entry (temporary file, flush, rename; the folder is created when missing):
// Exec starts program, with --data-dir dataDir when dataDir is not empty. Raises
// std::runtime_error naming the file and the reason; an old entry then stays whole.
void EnableAutostart(const std::string& program, const std::string& dataDir);

// Removes the entry; nothing to do when there is none. Raises std::runtime_error naming
// the file and the reason when it exists and cannot be removed.
void DisableAutostart();

// An Exec value starting argv[0] with the other arguments: each argument that holds a
// reserved character is quoted, '%' doubled, and the value escaped as a desktop entry
// string. Raises nothing.
std::string DesktopExecValue(const std::vector<std::string>& argv);
