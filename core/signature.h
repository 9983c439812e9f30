// The signature file: sig1.txt, the selected stamp as one line, sig2.txt.
#pragma once

#include <string>

#include "core/settings.h"

// Creates missing part files (paths.sig1, paths.sig2) empty and writes the signature file,
// every line ending CR LF, atomically. A signaturePath that is the same file as any data
// file of the program (by any name or link) is refused with FileError before anything is
// created or written. Throws FileError; a failed write leaves the old signature whole.
void PrintCurrentStampToFile(const DataPaths& paths, const std::string& signaturePath,
                             const std::string& currentStamp);
