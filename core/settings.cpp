// The two settings records and their files, the data paths and the timer table.
#include "core/settings.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/localized_text.h"
#include "core/text_file.h"

const char* const DefaultUserId = "myuserid";
// .invalid never resolves, so a pass with nothing configured fails at once instead of
// sending the placeholder password to some real host.
const char* const PlaceholderHostName = "pop.mailserver.invalid";
const char* const PlaceholderPassword = "mypassword";

namespace {

constexpr std::array<int, 7> TimerIntervals = {60000,  120000,  300000, 600000,
                                               900000, 1800000, 3600000};

constexpr int DefaultTimerIndex = 3;
constexpr OperationMode DefaultOperationMode = OperationMode::Normal;

// userinfo.cfg keeps the mode as its number in the dialog's list.
int StoredOperationMode(OperationMode mode) {
    return mode == OperationMode::ReadOnly ? 1 : 0;
}
OperationMode OperationModeOfStored(int stored) {
    return stored == 1 ? OperationMode::ReadOnly : OperationMode::Normal;
}
constexpr int DefaultStampSizeIndex = 3;
constexpr int DefaultExpiryIndex = 3;

// A line the file does not have counts as empty.
std::string LineAt(const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() ? lines[index] : std::string();
}

std::vector<std::string> ReadSettingsFile(const std::string& path) {
    EnsureFileExists(path);
    return ReadTextLines(path);
}

std::string SignaturePathFor(const std::string& typed, const DataPaths& paths,
                             const std::string& dataDir) {
    return typed.empty() ? paths.defaultSignature : ResolveDataPath(typed, dataDir);
}

// A cleartext password left on line 2 by an older version goes into the store, and only
// once the store holds it is the line emptied, so the password is never lost. When the
// store or the rewrite fails the file stays as it is and the next save empties the line.
void MoveLegacyPassword(const std::string& path, std::vector<std::string> lines,
                        const CredentialAccount& account, const std::string& password,
                        CredentialStore& store) {
    // A file the user made read-only is theirs to keep as it is: the password stays there.
    if (!IsWritableFile(path)) {
        return;
    }
    try {
        store.StorePassword(account, password);
    } catch (const CredentialStoreError&) {
        return;
    }
    lines[1].clear();
    try {
        WriteFileAtomically(path, JoinCrLf(lines));
    } catch (const FileError&) {
        // Loading itself succeeded; a failed rewrite must not stop start-up.
    }
}

// The account's password from the store. The single entry of earlier versions is moved to the
// first set-up account that finds none of its own: stored under the account first, removed
// only once that worked, so it is never lost. An unreachable store holds nothing.
std::optional<std::string> StoredPassword(const CredentialAccount& account, bool setUp,
                                          CredentialStore& store) {
    try {
        if (std::optional<std::string> own = store.LookupPassword(account)) {
            return own;
        }
        if (!setUp) {
            return std::nullopt;
        }
        std::optional<std::string> shared = store.LookupSharedPassword();
        if (shared && !shared->empty()) {
            try {
                store.StorePassword(account, *shared);
                store.ClearSharedPassword();
            } catch (const CredentialStoreError&) {
                // Used this run all the same; the move is tried again at the next start.
            }
        }
        return shared;
    } catch (const CredentialStoreError&) {
        return std::nullopt;
    }
}

} // namespace

bool IsServerSetUp(std::string_view server) {
    const std::string trimmed = Trim(server);
    return !trimmed.empty() && trimmed != PlaceholderHostName;
}

std::string ExecutableDirectory() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir = ec ? std::filesystem::current_path() : exe.parent_path();
    std::string text = dir.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

std::string ResolveDataPath(std::string_view name, const std::string& dataDir) {
    std::string trimmed = Trim(name);
    if (trimmed.find_first_of("\\:") != std::string::npos ||
        (!trimmed.empty() && trimmed.front() == '/')) {
        return trimmed;
    }
    return dataDir + trimmed;
}

DataPaths ResolveDataPaths(const std::string& dataDir) {
    DataPaths paths;
    paths.stampList = ResolveDataPath("stamp.lst", dataDir);
    paths.senderList = ResolveDataPath("sender.lst", dataDir);
    paths.mailingList = ResolveDataPath("maillist.lst", dataDir);
    paths.userInfo = ResolveDataPath("userinfo.cfg", dataDir);
    paths.stampInfo = ResolveDataPath("stmpinfo.cfg", dataDir);
    paths.sig1 = ResolveDataPath("sig1.txt", dataDir);
    paths.sig2 = ResolveDataPath("sig2.txt", dataDir);
    paths.defaultSignature = ResolveDataPath("signatur.txt", dataDir);
    paths.config = ResolveDataPath("sealgate.conf", dataDir);
    paths.filterLog = ResolveDataPath("filter.log", dataDir);
    paths.filterLogOld = ResolveDataPath("filter.log.1", dataDir);
    paths.lock = ResolveDataPath("sealgate.lock", dataDir);
    paths.deletedMail = ResolveDataPath("deleted/", dataDir);
    return paths;
}

bool IsSmallNumber(std::string_view text) {
    if (text.empty() || text.size() > 3) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

int ValidatedIndex(std::string_view line, int maxValue, int defaultValue) {
    std::string trimmed = Trim(line);
    if (!IsSmallNumber(trimmed)) {
        return defaultValue;
    }
    int value = 0;
    for (char c : trimmed) {
        value = value * 10 + (c - '0');
    }
    return value <= maxValue ? value : defaultValue;
}

int TimerIntervalFor(int index) {
    // Every source keeps the index in range; at() turns a stray one into an error report.
    return TimerIntervals.at(static_cast<std::size_t>(index));
}

std::string TimerSettingText(int timerIndex) {
    const int minutes = TimerIntervalFor(timerIndex) / 60000;
    return Localized("WindowTexts", "%n minute(s)", nullptr, minutes);
}

std::string OperationSettingText(OperationMode operationMode) {
    return operationMode == OperationMode::Normal ? Localized("WindowTexts", "Normal")
                                                  : Localized("WindowTexts", "Read-only");
}

UserSettings LoadUserSettings(const std::string& path, CredentialStore& store,
                              const std::string& protocol) {
    // Not created when missing: only a confirmed User Information writes it, so a first start
    // that was cancelled is a first start again.
    std::error_code missing;
    std::vector<std::string> lines;
    if (std::filesystem::exists(path, missing) || missing) {
        lines = ReadTextLines(path);
    }
    UserSettings settings;

    settings.userId = Trim(LineAt(lines, 0));
    if (settings.userId.empty()) {
        settings.userId = DefaultUserId;
    }
    settings.mailServer = Trim(LineAt(lines, 2));
    if (settings.mailServer.empty()) {
        settings.mailServer = PlaceholderHostName;
    }
    const CredentialAccount account = AccountFor(protocol, settings.userId, settings.mailServer);

    std::string legacy = Trim(LineAt(lines, 1));
    if (!legacy.empty()) {
        settings.password = legacy;
        MoveLegacyPassword(path, lines, account, legacy, store);
    } else {
        // No keyring this session counts as nothing stored: the placeholder.
        const std::optional<std::string> stored =
            StoredPassword(account, IsServerSetUp(settings.mailServer), store);
        settings.password = stored && !stored->empty() ? *stored : PlaceholderPassword;
    }

    settings.timerIndex = ValidatedIndex(LineAt(lines, 3), 6, DefaultTimerIndex);
    settings.operationMode = OperationModeOfStored(
        ValidatedIndex(LineAt(lines, 4), 1, StoredOperationMode(DefaultOperationMode)));
    return settings;
}

void SaveUserSettings(const std::string& path, const UserSettings& settings, CredentialStore& store,
                      const std::string& protocol) {
    // Line 2 stays empty: the password belongs to the store, not to a readable file.
    WriteFileAtomically(
        path,
        JoinCrLf({settings.userId, "", settings.mailServer, std::to_string(settings.timerIndex),
                  std::to_string(StoredOperationMode(settings.operationMode))}));
    try {
        store.StorePassword(AccountFor(protocol, settings.userId, settings.mailServer),
                            settings.password);
    } catch (const CredentialStoreError& e) {
        throw CredentialStoreError(UserText("CoreErrors",
                                            "The mail password could not be kept in the keyring: "
                                            "%1. It is kept only until the program ends.")
                                       .Arg(TextOf(e)));
    }
}

StampSettings LoadStampSettings(const std::string& path, const DataPaths& paths,
                                const std::string& dataDir, std::string& signatureText) {
    std::vector<std::string> lines = ReadSettingsFile(path);
    StampSettings settings;
    settings.stampSizeIndex = ValidatedIndex(LineAt(lines, 0), 3, DefaultStampSizeIndex);
    settings.expiryIndex = ValidatedIndex(LineAt(lines, 1), 5, DefaultExpiryIndex);
    signatureText = Trim(LineAt(lines, 2));
    settings.signaturePath = SignaturePathFor(signatureText, paths, dataDir);
    return settings;
}

StampSettings SaveStampSettings(const std::string& path, int stampSizeIndex, int expiryIndex,
                                std::string_view signatureText, const DataPaths& paths,
                                const std::string& dataDir) {
    std::string typed = Trim(signatureText);
    // The line keeps what was typed, not the resolved path, so a bare name still means the
    // program's directory after the program has moved.
    WriteFileAtomically(
        path, JoinCrLf({std::to_string(stampSizeIndex), std::to_string(expiryIndex), typed}));
    StampSettings settings;
    settings.stampSizeIndex = stampSizeIndex;
    settings.expiryIndex = expiryIndex;
    settings.signaturePath = SignaturePathFor(typed, paths, dataDir);
    return settings;
}
