// Shared by the fuzz targets: an invariant check that stops the run with a message, so that
// libFuzzer records the input and the replay test fails, and a private scratch directory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(cond, ...)                                                                      \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n  ", __FILE__, __LINE__, #cond);    \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A directory of this process's own, made once and ending with '/'. Memory-backed when the
// system has /dev/shm, so that the atomic saves' fsync does not slow the fuzzer down.
std::string FuzzScratchDir();

// Replaces the file at path with exactly these octets.
void FuzzWriteFile(const std::string& path, const std::string& content);

// The whole file, or aborts when it cannot be read.
std::string FuzzReadFile(const std::string& path);

// Text with control octets written as \xNN, for messages.
std::string FuzzPrintable(const std::string& text);
