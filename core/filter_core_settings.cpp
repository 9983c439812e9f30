// The settings: the data paths, userinfo.cfg, stmpinfo.cfg and sealgate.conf.
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/filter_core.h"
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
    user_ = ::LoadUserSettings(paths_.userInfo, store_);
    userLoaded_ = true;
}

void FilterCore::SaveUserSettings(const UserSettings& fromDialog) {
    // Empty texts are kept empty: the defaults apply only when loading.
    UserSettings entered = fromDialog;
    entered.userId = Trim(fromDialog.userId);
    entered.password = Trim(fromDialog.password);
    entered.mailServer = Trim(fromDialog.mailServer);
    try {
        ::SaveUserSettings(paths_.userInfo, entered, store_);
    } catch (const CredentialStoreError&) {
        // The file holds the new settings; the password lives on in memory for this run.
        user_ = std::move(entered);
        userLoaded_ = true;
        throw;
    }
    user_ = std::move(entered);
    userLoaded_ = true;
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
        if (firstStart_ && !config.securityGiven) {
            file.Set("security", SecurityName(Security::Tls));
            config.security = Security::Tls;
            config.securityGiven = true;
            try {
                SaveConfigFile(paths_.config, file);
            } catch (const FileError&) {
                // The choice holds for this run all the same; the next change of a setting
                // writes the file again, and a data directory that refuses it says so then.
            }
        }
        configFile_ = std::move(file);
        config_ = std::move(config);
        configError_.clear();
        configLoaded_ = true;
    } catch (const std::exception& e) {
        configError_ = e.what();
        throw;
    }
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

void FilterCore::TrustCertificate(const std::string& fingerprint) {
    const std::string trimmed = Trim(fingerprint);
    if (!IsFingerprint(trimmed)) {
        throw ConfigError("'" + trimmed + "' is not a SHA-256 certificate fingerprint");
    }
    SaveConfigChange("tls_fingerprint", trimmed);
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
