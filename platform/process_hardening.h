// Hardening of the running process: it holds the mail password, so a crash must not leave a
// core file with it on disk, and other processes of the same user must not read its memory.
#pragma once

#include <stdexcept>

// A hardening step the kernel refused; what() names the call and the system's reason.
class ProcessHardeningError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Clears the dumpable flag (no core file, no ptrace attach by the same user) and sets the
// core-file size limit to 0. Call at the start of main(). Throws ProcessHardeningError when a
// step fails; the steps that succeeded before it stay in force.
void DisableCoreDumps();
