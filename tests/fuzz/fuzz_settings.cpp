// The settings readers: userinfo.cfg through LoadUserSettings against a credential store in
// memory (empty, holding a password, unreachable), stmpinfo.cfg through LoadStampSettings,
// and sealgate.conf through ConfigFile and ReadProgramConfig.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config_file.h"
#include "core/settings.h"
#include "core/text_file.h"
#include "fixtures/fakes.h"
#include "fuzz_check.h"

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
    const std::string id = Trim(LineOf(lines, 0));
    const std::string host = Trim(LineOf(lines, 2));
    const std::string shownId = id.empty() ? std::string(DefaultUserId) : id;
    const std::string shownHost = host.empty() ? std::string(PlaceholderHostName) : host;
    MemoryCredentialStore store;
    if (kind == Store::Holding) {
        store.Put(shownId, shownHost, KeptPassword);
    }
    store.Reachable = kind != Store::Unreachable;

    const UserSettings s = LoadUserSettings(path, store);

    FUZZ_CHECK(s.userId == shownId, "user id '%s'", FuzzPrintable(s.userId).c_str());
    FUZZ_CHECK(s.mailServer == (host.empty() ? std::string(PlaceholderHostName) : host),
               "mail server '%s'", FuzzPrintable(s.mailServer).c_str());
    FUZZ_CHECK(IsTrimmed(s.userId) && IsTrimmed(s.mailServer), "untrimmed user id or server");
    FUZZ_CHECK(s.timerIndex >= 0 && s.timerIndex <= 6, "timer index %d", s.timerIndex);
    const int storedMode = s.operationMode == OperationMode::ReadOnly ? 1 : 0;
    FUZZ_CHECK(s.timerIndex == ExpectedIndex(LineOf(lines, 3), 6, 3), "timer index %d for '%s'",
               s.timerIndex, FuzzPrintable(LineOf(lines, 3)).c_str());
    FUZZ_CHECK(storedMode == ExpectedIndex(LineOf(lines, 4), 1, 0), "operation mode %d for '%s'",
               storedMode, FuzzPrintable(LineOf(lines, 4)).c_str());
    // The window shows these texts; a stray index would throw here.
    FUZZ_CHECK(!TimerSettingText(s.timerIndex).empty(), "no timer text");
    FUZZ_CHECK(!OperationSettingText(s.operationMode).empty(), "no operation text");

    const std::string legacy = Trim(LineOf(lines, 1));
    const std::string after = FuzzReadFile(path);
    if (legacy.empty()) {
        const std::string expected = kind == Store::Holding ? KeptPassword : PlaceholderPassword;
        FUZZ_CHECK(s.password == expected, "password not taken from the store");
        FUZZ_CHECK(after == input, "a file without a legacy password was rewritten");
        return;
    }
    FUZZ_CHECK(s.password == legacy, "legacy password not used");
    if (kind == Store::Unreachable) {
        // The store refused it: the file keeps the only copy of the password.
        FUZZ_CHECK(after == input, "legacy password removed although the store refused it");
        return;
    }
    FUZZ_CHECK(store.Get(shownId, shownHost) == legacy, "legacy password not moved into the store");
    // Line 2 emptied, every other line kept.
    std::vector<std::string> expected = lines;
    expected[1].clear();
    FUZZ_CHECK(ReadTextLines(path) == expected, "rewritten userinfo.cfg lost or changed lines");

    // Loading again gives the same settings, the password now from the store.
    const UserSettings again = LoadUserSettings(path, store);
    FUZZ_CHECK(again.userId == s.userId && again.password == s.password &&
                   again.mailServer == s.mailServer && again.timerIndex == s.timerIndex &&
                   again.operationMode == s.operationMode,
               "second load after moving the password differs");
}

void CheckStamp(const std::string& input, const std::vector<std::string>& lines) {
    const std::string dir = FuzzScratchDir();
    const std::string path = dir + "stmpinfo.cfg";
    FuzzWriteFile(path, input);
    const DataPaths paths = ResolveDataPaths(dir);
    std::string typed;
    const StampSettings s = LoadStampSettings(path, paths, dir, typed);

    FUZZ_CHECK(s.stampSizeIndex >= 0 && s.stampSizeIndex <= 3, "stamp size index %d",
               s.stampSizeIndex);
    FUZZ_CHECK(s.expiryIndex >= 0 && s.expiryIndex <= 5, "expiry index %d", s.expiryIndex);
    FUZZ_CHECK(s.stampSizeIndex == ExpectedIndex(LineOf(lines, 0), 3, 3),
               "stamp size index %d for '%s'", s.stampSizeIndex,
               FuzzPrintable(LineOf(lines, 0)).c_str());
    FUZZ_CHECK(s.expiryIndex == ExpectedIndex(LineOf(lines, 1), 5, 3), "expiry index %d for '%s'",
               s.expiryIndex, FuzzPrintable(LineOf(lines, 1)).c_str());
    FUZZ_CHECK(typed == Trim(LineOf(lines, 2)), "signature text '%s'",
               FuzzPrintable(typed).c_str());
    FUZZ_CHECK(!s.signaturePath.empty(), "empty signature path");
    if (typed.empty()) {
        FUZZ_CHECK(s.signaturePath == paths.defaultSignature, "default signature not used");
    } else if (typed.front() == '/' || typed.find_first_of("\\:") != std::string::npos) {
        FUZZ_CHECK(s.signaturePath == typed, "full signature path not used as given");
    } else {
        FUZZ_CHECK(s.signaturePath == dir + typed, "bare signature name not in data dir");
    }
    FUZZ_CHECK(FuzzReadFile(path) == input, "loading changed stmpinfo.cfg");

    // What the dialog saves from these settings reads back the same.
    SaveStampSettings(path, s.stampSizeIndex, s.expiryIndex, typed, paths, dir);
    std::string typedAgain;
    const StampSettings again = LoadStampSettings(path, paths, dir, typedAgain);
    FUZZ_CHECK(again.stampSizeIndex == s.stampSizeIndex && again.expiryIndex == s.expiryIndex &&
                   again.signaturePath == s.signaturePath && typedAgain == typed,
               "stamp settings changed across a save");
}

void CheckConfig(const std::string& input, const std::vector<std::string>& lines) {
    const ConfigFile file = ConfigFile::Parse(input);
    // Every line survives a rewrite as it was read.
    FUZZ_CHECK(SplitTextLines(file.Text()) == lines, "rewrite changed the lines");
    bool readable = true;
    ProgramConfig config;
    try {
        config = ReadProgramConfig(file, "sealgate.conf");
    } catch (const ConfigError& e) {
        readable = false;
        FUZZ_CHECK(std::string(e.what()).rfind("sealgate.conf, line ", 0) == 0,
                   "error does not name the file and the line: %s", e.what());
    }
    if (readable) {
        FUZZ_CHECK(config.tlsFingerprint.empty() || IsFingerprint(config.tlsFingerprint),
                   "fingerprint '%s'", FuzzPrintable(config.tlsFingerprint).c_str());
        FUZZ_CHECK(config.keepDeleted.days >= 0 && config.keepDeleted.maxKb >= 0,
                   "negative copy settings");
        FUZZ_CHECK(config.securityGiven == file.Value("security").has_value(),
                   "security line seen wrongly");
    }
    // Setting one key changes that key only, and reads back.
    ConfigFile changed = file;
    changed.Set("security", "tls");
    FUZZ_CHECK(changed.Value("security") == std::optional<std::string>("tls"), "set not read back");
    const ConfigFile reread = ConfigFile::Parse(changed.Text());
    FUZZ_CHECK(reread.Value("tls_fingerprint") == file.Value("tls_fingerprint") &&
                   reread.Value("keep_deleted_days") == file.Value("keep_deleted_days"),
               "setting security changed another key");
    FUZZ_CHECK(reread.UnreadableLines().size() == file.UnreadableLines().size(),
               "setting security changed the unreadable lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitTextLines(input);
    CheckUser(input, lines, Store::Empty);
    CheckUser(input, lines, Store::Holding);
    CheckUser(input, lines, Store::Unreachable);
    CheckStamp(input, lines);
    CheckConfig(input, lines);
    return 0;
}
