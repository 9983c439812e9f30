// The signature file: sig1.txt, the selected stamp as one line, sig2.txt.
#pragma once

#include <string>

// Creates missing part files empty and writes the signature file, every line ending CR LF.
// A signaturePath that is the same file as a part file is refused with FileError before
// anything is created. Throws FileError; every opened file is closed.
void PrintCurrentStampToFile(const std::string& sig1Path, const std::string& sig2Path,
                             const std::string& signaturePath, const std::string& currentStamp);
