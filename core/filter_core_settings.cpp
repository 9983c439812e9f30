// The main window's settings operations: the data paths, both settings records and what
// the window shows of them.
#include <string>
#include <utility>

#include "core/filter_core.h"
#include "core/settings.h"
#include "core/text_file.h"

FilterCore::FilterCore(std::string programDir, CredentialStore& store, Clock& clock,
                       RandomSource& random)
    : programDir_(std::move(programDir)), store_(store), clock_(clock), random_(random) {}

void FilterCore::ResolvePaths() {
    Paths = ResolveDataPaths(programDir_);
}

void FilterCore::LoadUserSettings() {
    User = ::LoadUserSettings(Paths.UserInfoPath, store_);
    ShowUserSettings();
}

void FilterCore::SaveUserSettings(const UserSettings& fromDialog) {
    // Empty texts are kept empty: the defaults apply only when loading.
    UserSettings entered = fromDialog;
    entered.UserId = Trim(fromDialog.UserId);
    entered.Password = Trim(fromDialog.Password);
    entered.MailServer = Trim(fromDialog.MailServer);
    try {
        ::SaveUserSettings(Paths.UserInfoPath, entered, store_);
    } catch (const CredentialStoreError&) {
        // The file holds the new settings; the password lives on in memory for this run.
        User = std::move(entered);
        ShowUserSettings();
        throw;
    }
    User = std::move(entered);
    ShowUserSettings();
}

void FilterCore::ShowUserSettings() {
    edt_username = User.UserId;
    edt_password = User.Password;
    edt_hostname = User.MailServer;
    timersettingtext = TimerSettingText(User.TimerIndex);
    operationsettingtext = OperationSettingText(User.OperationMode);
}

void FilterCore::LoadStampSettings() {
    Stamp = ::LoadStampSettings(Paths.StampInfoPath, Paths, programDir_, signatureText_);
    currentstamp = stampList.Empty() ? std::string() : stampList.Entries().back();
}

void FilterCore::SaveStampSettings(int stampSizeIndex, int expiryIndex,
                                   std::string_view signatureText) {
    Stamp = ::SaveStampSettings(Paths.StampInfoPath, stampSizeIndex, expiryIndex, signatureText,
                                Paths, programDir_);
    signatureText_ = Trim(signatureText);
}
