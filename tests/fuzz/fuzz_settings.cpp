// The settings readers: userinfo.cfg through LoadUserSettings against a credential store in
// memory (empty, holding a password, unreachable), and stmpinfo.cfg through LoadStampSettings.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/credential_store.h"
#include "fuzz_check.h"
#include "core/settings.h"
#include "core/text_file.h"

namespace {

const char* const KeptPassword = "kept-in-store";

std::string LineOf(const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() ? lines[index] : std::string();
}

bool IsTrimmed(const std::string& text) {
    return Trim(text) == text;
}

// The index a line stands for, read a second way: at most three decimal digits once trimmed,
// within 0..maxValue.
int ExpectedIndex(const std::string& line, int maxValue, int defaultValue) {
    const std::string text = Trim(line);
    if (text.empty() || text.size() > 3) {
        return defaultValue;
    }
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text[0] == '-' ||
        text[0] == '+' || value > maxValue) {
        return defaultValue;
    }
    return value;
}

enum class Store { Empty, Holding, Unreachable };

void CheckUser(const std::string& input, const std::vector<std::string>& lines, Store kind) {
    const std::string path = FuzzScratchDir() + "userinfo.cfg";
    FuzzWriteFile(path, input);
    MemoryCredentialStore store;
    if (kind == Store::Holding) {
        store.Stored = KeptPassword;
    }
    store.Reachable = kind != Store::Unreachable;

    const UserSettings s = LoadUserSettings(path, store);

    const std::string id = Trim(LineOf(lines, 0));
    FUZZ_CHECK(s.UserId == (id.empty() ? std::string(DefaultUserId) : id), "user id '%s'",
               FuzzPrintable(s.UserId).c_str());
    const std::string host = Trim(LineOf(lines, 2));
    FUZZ_CHECK(s.MailServer == (host.empty() ? std::string(PlaceholderHostName) : host),
               "mail server '%s'", FuzzPrintable(s.MailServer).c_str());
    FUZZ_CHECK(IsTrimmed(s.UserId) && IsTrimmed(s.MailServer), "untrimmed user id or server");
    FUZZ_CHECK(s.TimerIndex >= 0 && s.TimerIndex <= 6, "timer index %d", s.TimerIndex);
    FUZZ_CHECK(s.OperationMode == 0 || s.OperationMode == 1, "operation mode %d", s.OperationMode);
    FUZZ_CHECK(s.TimerIndex == ExpectedIndex(LineOf(lines, 3), 6, 3), "timer index %d for '%s'",
               s.TimerIndex, FuzzPrintable(LineOf(lines, 3)).c_str());
    FUZZ_CHECK(s.OperationMode == ExpectedIndex(LineOf(lines, 4), 1, 0),
               "operation mode %d for '%s'", s.OperationMode,
               FuzzPrintable(LineOf(lines, 4)).c_str());
    // The window shows these texts; a stray index would throw here.
    FUZZ_CHECK(!TimerSettingText(s.TimerIndex).empty(), "no timer text");
    FUZZ_CHECK(!OperationSettingText(s.OperationMode).empty(), "no operation text");

    const std::string legacy = Trim(LineOf(lines, 1));
    const std::string after = FuzzReadFile(path);
    if (legacy.empty()) {
        const std::string expected = kind == Store::Holding ? KeptPassword : PlaceholderPassword;
        FUZZ_CHECK(s.Password == expected, "password not taken from the store");
        FUZZ_CHECK(after == input, "a file without a legacy password was rewritten");
        return;
    }
    FUZZ_CHECK(s.Password == legacy, "legacy password not used");
    if (kind == Store::Unreachable) {
        // The store refused it: the file keeps the only copy of the password.
        FUZZ_CHECK(after == input, "legacy password removed although the store refused it");
        return;
    }
    FUZZ_CHECK(store.Stored == legacy, "legacy password not moved into the store");
    // Line 2 emptied, every other line kept.
    std::vector<std::string> expected = lines;
    expected[1].clear();
    FUZZ_CHECK(ReadTextLines(path) == expected, "rewritten userinfo.cfg lost or changed lines");

    // Loading again gives the same settings, the password now from the store.
    const UserSettings again = LoadUserSettings(path, store);
    FUZZ_CHECK(again.UserId == s.UserId && again.Password == s.Password &&
                   again.MailServer == s.MailServer && again.TimerIndex == s.TimerIndex &&
                   again.OperationMode == s.OperationMode,
               "second load after moving the password differs");
}

void CheckStamp(const std::string& input, const std::vector<std::string>& lines) {
    const std::string dir = FuzzScratchDir();
    const std::string path = dir + "stmpinfo.cfg";
    FuzzWriteFile(path, input);
    const DataPaths paths = ResolveDataPaths(dir);
    std::string typed;
    const StampSettings s = LoadStampSettings(path, paths, dir, typed);

    FUZZ_CHECK(s.StampSizeIndex >= 0 && s.StampSizeIndex <= 3, "stamp size index %d",
               s.StampSizeIndex);
    FUZZ_CHECK(s.ExpiryIndex >= 0 && s.ExpiryIndex <= 5, "expiry index %d", s.ExpiryIndex);
    FUZZ_CHECK(s.StampSizeIndex == ExpectedIndex(LineOf(lines, 0), 3, 3),
               "stamp size index %d for '%s'", s.StampSizeIndex,
               FuzzPrintable(LineOf(lines, 0)).c_str());
    FUZZ_CHECK(s.ExpiryIndex == ExpectedIndex(LineOf(lines, 1), 5, 3), "expiry index %d for '%s'",
               s.ExpiryIndex, FuzzPrintable(LineOf(lines, 1)).c_str());
    FUZZ_CHECK(typed == Trim(LineOf(lines, 2)), "signature text '%s'",
               FuzzPrintable(typed).c_str());
    FUZZ_CHECK(!s.SignaturePath.empty(), "empty signature path");
    if (typed.empty()) {
        FUZZ_CHECK(s.SignaturePath == paths.DefaultSignaturePath, "default signature not used");
    } else if (typed.front() == '/' || typed.find_first_of("\\:") != std::string::npos) {
        FUZZ_CHECK(s.SignaturePath == typed, "full signature path not used as given");
    } else {
        FUZZ_CHECK(s.SignaturePath == dir + typed, "bare signature name not in program dir");
    }
    FUZZ_CHECK(FuzzReadFile(path) == input, "loading changed stmpinfo.cfg");

    // What the dialog saves from these settings reads back the same.
    SaveStampSettings(path, s.StampSizeIndex, s.ExpiryIndex, typed, paths, dir);
    std::string typedAgain;
    const StampSettings again = LoadStampSettings(path, paths, dir, typedAgain);
    FUZZ_CHECK(again.StampSizeIndex == s.StampSizeIndex && again.ExpiryIndex == s.ExpiryIndex &&
                   again.SignaturePath == s.SignaturePath && typedAgain == typed,
               "stamp settings changed across a save");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitTextLines(input);
    CheckUser(input, lines, Store::Empty);
    CheckUser(input, lines, Store::Holding);
    CheckUser(input, lines, Store::Unreachable);
    CheckStamp(input, lines);
    return 0;
}
