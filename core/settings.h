// The settings records, their files userinfo.cfg and stmpinfo.cfg, and the data paths.
#pragma once

#include <string>
#include <string_view>

#include "core/credential_store.h"
#include "core/operation_mode.h"

struct UserSettings {
    std::string userId;
    std::string password;
    std::string mailServer;
    int timerIndex = 0; // 0..6
    OperationMode operationMode = OperationMode::Normal;
};

struct StampSettings {
    int stampSizeIndex = 0; // 0..3
    int expiryIndex = 0;    // 0..5
    std::string signaturePath;
};

// Every file the program keeps in its data directory. The signature may be written to
// none of them.
struct DataPaths {
    std::string stampList;
    std::string senderList;
    std::string mailingList;
    std::string userInfo;
    std::string stampInfo;
    std::string sig1;
    std::string sig2;
    std::string defaultSignature;
    std::string config;       // sealgate.conf
    std::string filterLog;    // filter.log
    std::string filterLogOld; // filter.log.1
    std::string lock;         // sealgate.lock, held by the running program
    std::string deletedMail;  // deleted/: the copies of deleted mail, a Maildir; ends with '/'
};

extern const char* const DefaultUserId;       // "myuserid"
extern const char* const PlaceholderHostName; // under the reserved .invalid domain
extern const char* const PlaceholderPassword;

// The directory of the running executable, ending with '/'.
std::string ExecutableDirectory();

// Trimmed name; used as given when it holds '\' or ':' or begins with '/', otherwise
// dataDir (ending with '/') followed by it.
std::string ResolveDataPath(std::string_view name, const std::string& dataDir);

// The data paths for a data directory.
DataPaths ResolveDataPaths(const std::string& dataDir);

// 1 to 3 characters, all decimal digits.
bool IsSmallNumber(std::string_view text);

// The validation rule of an index line: trimmed small number within 0..maxValue, else
// defaultValue.
int ValidatedIndex(std::string_view line, int maxValue, int defaultValue);

// Milliseconds for a timer setting index 0..6. Throws std::out_of_range for another index.
int TimerIntervalFor(int index);

// "10 minute(s)" and "Normal" / "Read-only", as the main window shows them.
std::string TimerSettingText(int timerIndex);
std::string OperationSettingText(OperationMode operationMode);

// Reads userinfo.cfg (a missing file reads as empty and is not created) with every default
// applied. A legacy cleartext password on line 2 is moved into the store and the line
// emptied in the file when the store accepts it and the file may be written (a read-only
// file stays as it is); an unreachable store counts as holding no password. Throws FileError.
//
// The password is the account's own entry (user, server and port of the file; protocol as
// given), so another data directory's account never supplies or replaces it. Where the
// server is set up and its account has no entry yet, the one shared entry of earlier versions
// is moved to it.
UserSettings LoadUserSettings(const std::string& path, CredentialStore& store,
                              const std::string& protocol = "pop3");

// Writes userinfo.cfg (line 2 always empty) atomically, then stores the password under the
// account the file now names. When the
// store fails the file is still written, and CredentialStoreError is raised afterwards with
// a text that says the password could not be kept in the keyring and why.
// Throws FileError before anything is stored when the file cannot be written.
void SaveUserSettings(const std::string& path, const UserSettings& settings, CredentialStore& store,
                      const std::string& protocol = "pop3");

// Whether a server field names a server at all: not empty and not the placeholder. No pass
// runs and no name is looked up for an account that is not set up.
bool IsServerSetUp(std::string_view server);

// Reads stmpinfo.cfg (created empty when missing); signatureText receives line 3 as typed
// (trimmed), the text the dialog's box starts from. Throws FileError.
StampSettings LoadStampSettings(const std::string& path, const DataPaths& paths,
                                const std::string& dataDir, std::string& signatureText);

// Writes stmpinfo.cfg: the two indexes and signatureText as typed (trimmed), atomically,
// and returns the settings now in effect. Throws FileError; the old file stays whole.
StampSettings SaveStampSettings(const std::string& path, int stampSizeIndex, int expiryIndex,
                                std::string_view signatureText, const DataPaths& paths,
                                const std::string& dataDir);
