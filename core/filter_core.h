// The model behind the main window: the three trusted lists, both settings records,
// sealgate.conf, the data paths, the state between passes and every text the window
// shows. The window's handlers call these operations and then show Texts(); nothing here
// knows about widgets. Everything runs on the user-interface thread except the network
// part of a pass, which gets a snapshot (PreparePass) and hands back a PassResult
// (ApplyPassResult).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/config_file.h"
#include "core/credential_store.h"
#include "core/filter_pass.h"
#include "core/settings.h"
#include "core/trusted_list.h"
#include "core/window_texts.h"
#include "mail/mailbox_session.h"
#include "mail/user_text.h"

// The three trusted lists.
enum class ListName { Stamps, Senders, MailingLists };

// How the auto-filter waits for its next pass.
enum class WaitMode {
    Interval,            // at the interval (POP3, or until an IMAP wait for new mail begins)
    Push,                // in IDLE: the IMAP server announces new mail, a pass follows
    IntervalWithoutPush, // at the interval, though the mailbox is IMAP: no IDLE, or it failed
};

// A pass error handed on by RunPass: the text the user is shown.
class PassError : public UserError {
public:
    using UserError::UserError;
};

class FilterCore {
public:
    // dataDir ends with '/'; the references must outlive the core. Whether userinfo.cfg is
    // there now decides FirstStart(). Sets the first status texts; touches no file.
    FilterCore(std::string dataDir, CredentialStore& store, Clock& clock, RandomSource& random);

    const std::string& DataDir() const { return dataDir_; }
    const DataPaths& Paths() const { return paths_; }
    // No userinfo.cfg existed when the core was made, and none has been saved since: loading
    // creates none, so a first start that was cancelled is a first start again next time.
    bool FirstStart() const { return firstStart_; }
    // Whether the account names a server (not empty, not the placeholder). No pass starts
    // and no name is looked up until it does; the status says where to enter one.
    bool AccountSetUp() const;

    // --- the lists ----------------------------------------------------------------------
    const TrustedList& Stamps() const { return stamps_; }
    const TrustedList& Senders() const { return senders_; }
    const TrustedList& MailingLists() const { return mailingLists_; }

    // Each reads its file into its list (created empty when missing). Until a load has
    // succeeded (none made yet, or it failed and raised FileError) the list counts as not
    // loaded: its Save refuses and a Normal pass deletes nothing.
    void LoadStampList();
    void LoadSenderList();
    void LoadMailingList();
    // Whether the list is not loaded, and why (empty when it is).
    bool LoadFailed(ListName list) const;
    const std::string& LoadFailure(ListName list) const;
    UserText LoadFailureText(ListName list) const; // the same, for the window

    // Each writes its list to its file atomically. Throws FileError: for a list that was not
    // loaded (the file is left untouched), or when the file cannot be written (the old file
    // stays whole).
    void SaveStampList();
    void SaveSenderList();
    void SaveMailingList();

    // What the user typed in an Add dialog: trimmed, lower-cased; empty adds nothing. The
    // selection is left alone. Returns whether an entry was added.
    bool AddSender(std::string_view typed);
    bool AddMailingList(std::string_view typed);
    // The user selected an entry (nullopt or out of range selects nothing).
    void SelectSender(std::optional<std::size_t> index);
    void SelectMailingList(std::optional<std::size_t> index);
    // Removes the selected entry; nothing is selected afterwards.
    void DeleteSender();
    void DeleteMailingList();

    // Trust Sender / Trust Mailing List: adds each address (trimmed, lower-cased) that the
    // list (Senders or MailingLists) does not hold yet, then saves the list when it changed.
    // Returns how many were added. Throws FileError from the save (the entries stay in
    // memory, the list marked as changed) and std::invalid_argument for the stamp list.
    std::size_t TrustAddresses(ListName list, const std::vector<std::string>& addresses);

    // Lists changed since their last load or save.
    bool HasUnsavedChanges() const;
    bool HasUnsavedChanges(ListName list) const;
    // The file names of the changed lists ("sender.lst", ...), for the question on Quit.
    std::vector<std::string> UnsavedListFiles() const;
    // Saves every changed list. Tries each one; throws the first FileError afterwards, and
    // a list that failed stays marked as changed.
    void SaveChangedLists();
    // The same on the way out of the program: raises nothing, logs each list that failed in
    // filter.log (where it can be written) and returns one "<path>: <reason>" each, so the
    // user can be told which changes would be lost. Empty: all saved.
    std::vector<std::string> SaveChangedListsAtExit();
    // What the user is told of those failures: each file and why it was not saved.
    static std::string ListsNotSavedText(const std::vector<std::string>& failures);

    // --- stamps -------------------------------------------------------------------------
    // Each ends by selecting the last entry and showing it in the Selected Stamp box.
    void GenerateStamp();
    bool AddOwnStamp(std::string_view typed); // trimmed, non-empty; returns whether added
    void DeleteStamp();
    // The user selected an entry; the box shows it (empty for nothing).
    void SelectStamp(std::optional<std::size_t> index);
    const std::string& SelectedStampText() const { return selectedStamp_; }
    // Removes expired entries; saves stamp.lst when it removed any. Throws FileError from
    // the save; the removal stays in memory and the list stays marked as changed.
    void PurgeExpiredStamps();

    // --- settings -----------------------------------------------------------------------
    // Empty texts and index 0 until loaded.
    const UserSettings& User() const { return user_; }
    const StampSettings& StampConfig() const { return stampSettings_; }
    // Line 3 of stmpinfo.cfg as typed, the text the Stamp Configuration box starts from.
    const std::string& SignatureText() const { return signatureText_; }

    // Reads userinfo.cfg (a missing one reads as empty and is not created). Throws
    // FileError; the settings are then unchanged.
    void LoadUserSettings();
    // What User Information starts from: the settings, but Read-only on a first start, so
    // pressing OK through it deletes nothing.
    UserSettings SettingsToEdit() const;
    // The question to ask before the dialog's mode takes effect, or empty: switching to
    // Normal while the senders and mailing lists are both empty would delete every waiting
    // message that carries no stamp.
    std::string NormalModeQuestion(OperationMode newMode) const;
    // fromDialog holds the dialog's texts (trimmed here) and indexes. A change of mode
    // clears the report (ReportCleared tells). A first start's settings of sealgate.conf are
    // written with it. Throws FileError (no change) or CredentialStoreError (the file and the
    // settings are changed all the same).
    void SaveUserSettings(const UserSettings& fromDialog);
    // Whether the last SaveUserSettings cleared the report.
    bool ReportCleared() const { return reportCleared_; }
    // Reads stmpinfo.cfg, then shows the last stamp of the list in the Selected Stamp box.
    // Throws FileError.
    void LoadStampSettings();
    // Throws FileError; the settings are then unchanged.
    void SaveStampSettings(int stampSizeIndex, int expiryIndex, std::string_view signatureText);

    // The auto-filter interval the user chose, in milliseconds.
    int AutoFilterIntervalMs() const;

    // --- sealgate.conf ------------------------------------------------------------------
    // Reads sealgate.conf. On a first start without a security line, takes and writes
    // "security = tls" (a failed write leaves it in memory for this run). Throws FileError
    // or ConfigError (file, line, value); until a later load succeeds, PreparePass raises
    // the same error, so no pass connects.
    void LoadConfig();
    const ProgramConfig& Config() const { return config_; }
    // What the last load found wrong in sealgate.conf, one sentence each: unknown keys, or
    // the error that stops passes. Also written to filter.log when they are new.
    std::vector<std::string> ConfigProblems() const;
    // The same problems as the window shows them, in the user's language.
    std::vector<UserText> ConfigProblemTexts() const;
    Security SecurityMode() const { return config_.security; }
    const std::string& TrustedFingerprint() const { return config_.tlsFingerprint; }
    // Each writes sealgate.conf at once, keeping its other lines. Throws FileError; the
    // setting in memory is then unchanged.
    void SetSecurity(Security security);
    // Stored for server ("host:port"; empty: for any). Throws ConfigError for bad text.
    void TrustCertificate(const std::string& fingerprint, const std::string& server = {});
    void ClearTrustedCertificate();
    // How the account signs in (auth, oauth_* in sealgate.conf); empty OAuth fields are
    // written empty. Throws FileError, ConfigError (an endpoint that is not allowed).
    void SetSignIn(SignIn signIn, const OAuthSettings& oauth);
    SignIn SignInMode() const { return config_.signIn; }
    // The OAuth sign-in of the configuration, presets applied. Throws OAuthSetupError.
    OAuthEndpoints OAuthSetup() const {
        return ResolveOAuthEndpoints(config_.oauth, config_.protocol);
    }
    // A refresh was refused for good: the status says "Sign-in needed" until a pass opens.
    void MarkSignInNeeded() { status_ = Status::SignInNeeded; }
    // After a new sign-in: "Not Connected" until the next pass.
    void ClearSignInNeeded() {
        if (status_ == Status::SignInNeeded)
            status_ = Status::NotConnected;
    }
    // The protocol and the IMAP settings as User Information chose them: writes only the
    // keys whose value changes, so a POP3 set-up gains no IMAP lines (an empty folder is
    // INBOX). Throws ConfigError for a folder name the file cannot hold, FileError as
    // SetSecurity; the settings in memory are then unchanged.
    void SetMailbox(MailProtocol protocol, const ImapSettings& imap);
    // The same from the settings names User Information holds: protocol "pop3" or "imap",
    // reject "move" or "delete". Throws ConfigError for another name, before anything
    // changes, and what SetMailbox throws.
    void SetMailboxByName(const std::string& protocol, const std::string& folder,
                          const std::string& rejectFolder, const std::string& reject);
    MailProtocol Protocol() const { return config_.protocol; }
    const ImapSettings& Imap() const { return config_.imap; }
    // Sets the security from its settings name ("none", "starttls", "tls") when it differs.
    // Throws ConfigError for another name, FileError as SetSecurity.
    void SetSecurityByName(const std::string& name);

    // --- folders the window opens -------------------------------------------------------
    // The Deleted Mail folder's new/ (the Maildir created 0700 when missing). Throws
    // FileError when it cannot be made.
    std::string DeletedMailFolderToOpen() const;
    // The filter log's path, or nullopt with the text to show while none was written yet.
    std::optional<std::string> FilterLogToOpen(std::string& notYet) const;

    // --- the signature ------------------------------------------------------------------
    // Writes the signature file with the Selected Stamp box's text. Throws FileError.
    void PrintCurrentStampToFile();

    // --- the filter pass ----------------------------------------------------------------
    // Whether a pass may start now: false (and the status says why) while the account is
    // not set up, so no name is looked up and no placeholder password is sent.
    bool PassMayStart() const;
    // The snapshot a pass works on: lists, account (userinfo.cfg and sealgate.conf), mode,
    // why lists are incomplete, the copy settings, the data directory. Throws ConfigError
    // while sealgate.conf cannot be read (the pass must then not connect).
    PassInput PreparePass();
    // Shows a running pass's progress in the status panel: headers read, done of total.
    void ShowProgress(std::size_t done, std::size_t total);
    // Shows the step a running pass is at; a pass that starts shows Connecting, so the last
    // pass's text never stands for this one.
    void ShowPhase(PassPhase phase, std::size_t done, std::size_t total);
    // How the report changed with the last ApplyPassResult.
    enum class ReportChange { None, Appended, Replaced };
    ReportChange LastReportChange() const { return lastReportChange_; }
    // The notification the last pass calls for, once: deletions, rejections not reported
    // before (Read-only), or a failure whose reason is new, with what to do. nullopt when
    // there is nothing new to tell.
    std::optional<TrayNotice> TakeTrayNotice();
    // Applies a finished pass: the report (appended; replaced after a read-only pass), the
    // deleted count, the count and time texts, the final status (autoFilterOn picks
    // "Finished Filtering... Waiting..." or "Disconnected"), the failure reason, then the
    // purge of expired stamps after a pass that filtered. Throws FileError from the purge's
    // save only; everything else is applied first. The result's error is not raised. The
    // report entries are moved out of result (its report is empty afterwards; everything
    // else in it is left as it was, for the caller to report).
    void ApplyPassResult(PassResult&& result, bool autoFilterOn);
    // PreparePass, RunFilterPass on session, ApplyPassResult; then raises PassError with
    // the result's error text, if any.
    void RunPass(MailboxSession& session, bool autoFilterOn);

    const std::vector<ReportEntry>& Report() const { return report_; }
    void ClearReport() { report_.clear(); }
    // Deletions the server confirmed since the program started.
    std::int64_t DeletedCount() const { return deletedCount_; }

    // --- status and texts ---------------------------------------------------------------
    void AutoFilterStarted() {
        status_ = Status::AutoFilterStarted;
        autoFilterOn_ = true;
    }
    void AutoFilterStopped() {
        status_ = Status::AutoFilterStopped;
        autoFilterOn_ = false;
    }
    Status CurrentStatus() const { return status_; }
    // How the window waits now; intervalMs is the running auto-filter's interval, reason
    // (IntervalWithoutPush) why push is not in use: empty for a server without IDLE.
    void SetWaitMode(WaitMode mode, int intervalMs = 0, std::string reason = {}) {
        waitMode_ = mode;
        waitIntervalMs_ = intervalMs;
        pushReason_ = std::move(reason);
    }
    WaitMode CurrentWaitMode() const { return waitMode_; }
    WindowTexts Texts() const;

private:
    struct ListState {
        bool loaded = false;      // the last load succeeded
        std::string loadFailure;  // why it did not: the load's error, or that none was made
        UserText loadFailureText; // the same for the window
        bool changed = false;
    };
    TrustedList& ListFor(ListName list);
    const std::string& PathFor(ListName list) const;
    void LoadList(ListName list);
    void SaveList(ListName list);
    void ShowSelectedStamp();
    void SaveConfigChange(const std::string& key, const std::string& value);
    // Writes the config problems to filter.log when they differ from the last ones written.
    void LogConfigProblems();
    // The notices of a failed and of a finished pass.
    void NoteFailure(const PassResult& result, bool deletionsNotSent);
    void NoteFinishedPass(const PassResult& result);
    // Which lists did not load, for a Normal pass; empty when all did.
    std::string IncompleteListsReason() const;
    UserText IncompleteListsText() const; // the same, to be shown in the user's language

    std::string dataDir_;
    CredentialStore& store_;
    Clock& clock_;
    RandomSource& random_;
    DataPaths paths_;
    bool firstStart_ = false;

    TrustedList stamps_{TrustedList::Kind::Stamp};
    TrustedList senders_{TrustedList::Kind::LowerCase};
    TrustedList mailingLists_{TrustedList::Kind::LowerCase};
    std::array<ListState, 3> listStates_{};
    std::string selectedStamp_;

    UserSettings user_;
    bool userLoaded_ = false;
    std::string userProtocol_; // the protocol whose keyring entry the password came from
    StampSettings stampSettings_;
    std::string signatureText_;

    ConfigFile configFile_;
    ProgramConfig config_;
    std::string configError_; // the last load's error; empty when it succeeded
    UserText configErrorText_;
    bool configLoaded_ = false;

    std::vector<ReportEntry> report_;
    std::int64_t deletedCount_ = 0;
    Status status_ = Status::Starting;
    std::optional<std::pair<std::size_t, std::size_t>> progress_;
    PassPhase phase_ = PassPhase::Filtering;
    std::string emailCountText_;   // empty until a pass filtered
    std::string lastFilteredText_; // likewise
    std::string failureReason_;
    std::string statusReason_;    // the failure as the status panel words it
    std::string lastPassSummary_; // for the tray tooltip
    std::string passNote_;        // what the last pass said about the messages it judged
    WaitMode waitMode_ = WaitMode::Interval;
    int waitIntervalMs_ = 0;
    std::string pushReason_;
    bool lastPassFailed_ = false;
    bool autoFilterOn_ = false;
    bool reportCleared_ = false;
    bool configWritePending_ = false; // a first start's sealgate.conf, written with its OK
    std::vector<std::string> loggedConfigProblems_;
    ReportChange lastReportChange_ = ReportChange::None;
    OperationMode passOperationMode_ =
        OperationMode::Normal; // the mode the running pass was prepared in
    std::optional<TrayNotice> pendingNotice_;
    std::string notifiedFailure_;              // the reason the last failure notice told
    std::vector<std::string> notifiedRejects_; // Read-only rejections already told
};
