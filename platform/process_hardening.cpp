#include "platform/process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void ThrowSystemError(const char* what) {
    throw ProcessHardeningError(std::string(what) + " failed: " + std::strerror(errno));
}

} // namespace

void DisableCoreDumps() {
    // Both: the limit alone is ignored when the kernel pipes cores to a handler
    // (core_pattern "|..."), and the flag alone is reset by an exec of a set-id program.
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0) {
        ThrowSystemError("setrlimit(RLIMIT_CORE, 0)");
    }
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        ThrowSystemError("prctl(PR_SET_DUMPABLE, 0)");
    }
}
