// The settings: the data paths, userinfo.cfg, stmpinfo.cfg and sealgate.conf.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "core/filter_core.h"
#include "core/localized_text.h"
#include "core/pass_log.h"
#include "core/settings.h"
#include "core/text_file.h"

FilterCore::FilterCore(std::string dataDir, CredentialStore& store, Clock& clock,
                       RandomSource& random)
    : dataDir_(std::move(dataDir)), store_(store), clock_(clock), random_(random),
      paths_(ResolveDataPaths(dataDir_)) {
    std::error_code ec;
    firstStart_ = !std::filesystem::exists(paths_.userInfo, ec);
}

void FilterCore::LoadUserSettings() {
    // The keyring entry belongs to the account and its protocol.
    const std::string protocol = ProtocolName(config_.protocol);
    user_ = ::LoadUserSettings(paths_.userInfo, store_, protocol);
    userLoaded_ = true;
    userProtocol_ = protocol;
}

bool FilterCore::AccountSetUp() const {
    return IsServerSetUp(user_.mailServer);
}

UserSettings FilterCore::SettingsToEdit() const {
    UserSettings shown = user_;
    if (firstStart_) {
        shown.operationMode = OperationMode::ReadOnly;
    }
    return shown;
}

std::string FilterCore::NormalModeQuestion(OperationMode newMode) const {
    const bool switching = newMode == OperationMode::Normal &&
                           (firstStart_ || user_.operationMode != OperationMode::Normal);
    if (!switching || !senders_.Empty() || !mailingLists_.Empty()) {
        return {};
    }
    return Localized("WindowTexts",
                     "The trusted senders and the mailing lists are both empty. In Normal mode "
                     "every waiting message that carries none of your stamps would be deleted "
                     "from the server. Switch to Normal all the same?");
}

void FilterCore::SaveUserSettings(const UserSettings& fromDialog) {
    // Empty texts are kept empty: the defaults apply only when loading.
    UserSettings entered = fromDialog;
    entered.userId = Trim(fromDialog.userId);
    entered.password = Trim(fromDialog.password);
    entered.mailServer = Trim(fromDialog.mailServer);
    reportCleared_ = false;
    // Applied once the file holds the new settings, also when the keyring then refuses the
    // password: the password lives on in memory for this run.
    auto apply = [this, &entered] {
        // The report belongs to the mode that made it.
        if (userLoaded_ && entered.operationMode != user_.operationMode) {
            report_.clear();
            reportCleared_ = true;
        }
        user_ = std::move(entered);
        userLoaded_ = true;
        // The password was stored under the protocol now in effect.
        userProtocol_ = ProtocolName(config_.protocol);
        firstStart_ = false;
        if (configWritePending_) {
            configWritePending_ = false;
            try {
                SaveConfigFile(paths_.config, configFile_);
            } catch (const FileError&) {
                // The choice holds for this run; the next change of a setting writes again.
            }
        }
    };
    try {
        ::SaveUserSettings(paths_.userInfo, entered, store_, ProtocolName(config_.protocol));
    } catch (const CredentialStoreError&) {
        apply();
        throw;
    }
    apply();
}

void FilterCore::LoadStampSettings() {
    stampSettings_ = ::LoadStampSettings(paths_.stampInfo, paths_, dataDir_, signatureText_);
    // The signature's parts and file are there to be edited from the start. A folder that
    // refuses them is reported when a stamp is printed, not at every start.
    for (const std::string* path : {&paths_.sig1, &paths_.sig2, &paths_.defaultSignature}) {
        try {
            EnsureFileExists(*path);
        } catch (const FileError&) {
        }
    }
    // At start-up the box shows the entry that sorts last, which the loader selected.
    selectedStamp_ = stamps_.Empty() ? std::string() : stamps_.Entries().back();
}

void FilterCore::SaveStampSettings(int stampSizeIndex, int expiryIndex,
                                   std::string_view signatureText) {
    stampSettings_ = ::SaveStampSettings(paths_.stampInfo, stampSizeIndex, expiryIndex,
                                         signatureText, paths_, dataDir_);
    signatureText_ = Trim(signatureText);
}

int FilterCore::AutoFilterIntervalMs() const {
    return TimerIntervalFor(user_.timerIndex);
}

void FilterCore::LoadConfig() {
    try {
        // Created empty for the user to edit; a missing file still reads as an empty one.
        try {
            EnsureFileExists(paths_.config);
        } catch (const FileError&) {
        }
        ConfigFile file = LoadConfigFile(paths_.config);
        ProgramConfig config = ReadProgramConfig(file, paths_.config);
        // A new user starts encrypted; files from before the key existed keep plain POP3.
        // Written only when the first start's settings are confirmed: a cancelled first
        // start leaves nothing behind.
        if (firstStart_ && !config.securityGiven) {
            file.Set("security", SecurityName(Security::Tls));
            config.security = Security::Tls;
            config.securityGiven = true;
            configWritePending_ = true;
        }
        configFile_ = std::move(file);
        config_ = std::move(config);
        configError_.clear();
        configErrorText_ = {};
        configLoaded_ = true;
    } catch (const std::exception& e) {
        configError_ = e.what();
        configErrorText_ = TextOf(e);
        LogConfigProblems();
        throw;
    }
    LogConfigProblems();
    // Read after userinfo.cfg at start-up: another protocol names another keyring entry.
    if (userLoaded_ && userProtocol_ != ProtocolName(config_.protocol)) {
        LoadUserSettings();
    }
}

std::vector<std::string> FilterCore::ConfigProblems() const {
    std::vector<std::string> problems;
    for (const UserText& problem : ConfigProblemTexts()) {
        problems.push_back(problem.English());
    }
    return problems;
}

std::vector<UserText> FilterCore::ConfigProblemTexts() const {
    if (!configError_.empty()) {
        return {configErrorText_};
    }
    return config_.unknownKeys;
}

void FilterCore::LogConfigProblems() {
    std::vector<std::string> problems = ConfigProblems();
    if (problems.empty() || problems == loggedConfigProblems_) {
        loggedConfigProblems_ = std::move(problems);
        return;
    }
    std::vector<std::string> lines;
    lines.reserve(problems.size());
    const std::string time = LocalIsoTime(std::chrono::system_clock::now());
    for (const std::string& problem : problems) {
        lines.push_back(time + " settings: " + DisplayText(problem));
    }
    try {
        AppendPassLog(paths_.filterLog, lines);
    } catch (const FileError&) {
        // The status still names them; the next pass's log write reports a log that fails.
    }
    loggedConfigProblems_ = std::move(problems);
}

void FilterCore::SaveConfigChange(const std::string& key, const std::string& value) {
    // A file that could not be read is never rewritten from what little was understood.
    if (!configLoaded_ || !configError_.empty()) {
        LoadConfig();
    }
    ConfigFile changed = configFile_;
    changed.Set(key, value);
    const ProgramConfig config = ReadProgramConfig(changed, paths_.config);
    SaveConfigFile(paths_.config, changed);
    configFile_ = std::move(changed);
    config_ = config;
}

void FilterCore::SetSecurity(Security security) {
    SaveConfigChange("security", SecurityName(security));
}

void FilterCore::TrustCertificate(const std::string& fingerprint, const std::string& server) {
    const std::string trimmed = Trim(fingerprint);
    if (!IsFingerprint(trimmed)) {
        throw ConfigError(
            UserText("CoreErrors", "'%1' is not a SHA-256 certificate fingerprint").Arg(trimmed));
    }
    if (server.find_first_of(" \t\r\n") != std::string::npos) {
        throw ConfigError(UserText("CoreErrors", "'%1' is not a server address").Arg(server));
    }
    SaveConfigChange("tls_fingerprint", server.empty() ? trimmed : server + " " + trimmed);
}

void FilterCore::ClearTrustedCertificate() {
    SaveConfigChange("tls_fingerprint", "");
}

void FilterCore::SetSignIn(SignIn signIn, const OAuthSettings& oauth) {
    if (!configLoaded_ || !configError_.empty()) {
        LoadConfig();
    }
    ConfigFile changed = configFile_;
    changed.Set("auth", SignInName(signIn));
    changed.Set("oauth_provider", OAuthProviderName(oauth.provider));
    changed.Set("oauth_client_id", oauth.clientId);
    changed.Set("oauth_client_secret", oauth.clientSecret);
    changed.Set("oauth_authorize_url", oauth.authorizeUrl);
    changed.Set("oauth_token_url", oauth.tokenUrl);
    changed.Set("oauth_scope", oauth.scope);
    const ProgramConfig config = ReadProgramConfig(changed, paths_.config);
    SaveConfigFile(paths_.config, changed);
    configFile_ = std::move(changed);
    config_ = config;
}

void FilterCore::SetMailbox(MailProtocol protocol, const ImapSettings& imap) {
    if (!configLoaded_ || !configError_.empty()) {
        LoadConfig();
    }
    ConfigFile changed = configFile_;
    bool any = false;
    const auto change = [&changed, &any](const char* key, const std::string& value, bool differs) {
        if (differs) {
            changed.Set(key, value);
            any = true;
        }
    };
    const std::string folder = imap.folder.empty() ? ImapSettings{}.folder : imap.folder;
    change("protocol", ProtocolName(protocol), protocol != config_.protocol);
    change("imap_folder", folder, folder != config_.imap.folder);
    change("imap_reject_folder", imap.rejectFolder, imap.rejectFolder != config_.imap.rejectFolder);
    change("imap_reject", ImapRejectName(imap.reject), imap.reject != config_.imap.reject);
    if (!any) {
        return;
    }
    const ProgramConfig config = ReadProgramConfig(changed, paths_.config);
    SaveConfigFile(paths_.config, changed);
    configFile_ = std::move(changed);
    config_ = config;
}

void FilterCore::SetMailboxByName(const std::string& protocol, const std::string& folder,
                                  const std::string& rejectFolder, const std::string& reject) {
    const std::optional<MailProtocol> parsedProtocol = ParseProtocolName(protocol);
    if (!parsedProtocol) {
        throw ConfigError(
            UserText("CoreErrors", "'%1' is not a protocol setting (pop3 or imap)").Arg(protocol));
    }
    const std::optional<ImapRejectAction> parsedReject = ParseImapRejectName(reject);
    if (!parsedReject) {
        throw ConfigError(
            UserText("CoreErrors", "'%1' is not an IMAP reject setting (move or delete)")
                .Arg(reject));
    }
    SetMailbox(*parsedProtocol, {folder, rejectFolder, *parsedReject});
}

void FilterCore::SetSecurityByName(const std::string& name) {
    const std::optional<Security> security = ParseSecurityName(name);
    if (!security) {
        throw ConfigError(
            UserText("CoreErrors", "'%1' is not a security setting (none, starttls or tls)")
                .Arg(name));
    }
    if (*security != config_.security) {
        SetSecurity(*security);
    }
}

std::string FilterCore::DeletedMailFolderToOpen() const {
    // 0700: the folders hold the user's mail.
    const std::string& folder = paths_.deletedMail;
    for (const std::string& dir : {folder, folder + "tmp", folder + "new", folder + "cur"}) {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            throw FileError(dir, std::string(std::strerror(errno)));
        }
    }
    return folder + "new";
}

std::optional<std::string> FilterCore::FilterLogToOpen(std::string& notYet) const {
    // Not a failure: the first pass has not ended yet.
    if (::access(paths_.filterLog.c_str(), F_OK) != 0) {
        notYet = FormatText(Localized("WindowTexts", "There is no filter log yet: %1 is written "
                                                     "at the end of each filter pass."),
                            {paths_.filterLog});
        return std::nullopt;
    }
    return paths_.filterLog;
}
