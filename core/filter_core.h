// Everything the main window owns and shows, except pixels: the three lists, both
// settings records, the data paths, the POP3 component, the pass state and every text
// the window displays. The window's handlers call these operations and then show the
// public fields; nothing here knows about widgets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/credential_store.h"
#include "core/settings.h"
#include "mail/tcpip.h"
#include "core/trusted_list.h"

class FilterCore {
public:
    // programDir ends with '/'; the references must outlive the core.
    FilterCore(std::string programDir, CredentialStore& store, Clock& clock, RandomSource& random);

    // --- state ------------------------------------------------------------------------
    TrustedList stampList{TrustedList::Kind::Stamp};
    TrustedList senderlist{TrustedList::Kind::LowerCase};
    TrustedList mailinglist{TrustedList::Kind::LowerCase};

    // Empty texts and index 0 until loaded.
    UserSettings User;
    StampSettings Stamp;
    DataPaths Paths;

    T_Pop3 Pop;

    bool SessionOpen = false;
    std::int32_t DeletedCount = 0;
    std::vector<std::string> lbx_messages;    // working copy of the pass
    std::vector<std::string> MailHeadersList; // the report, one line per entry

    // --- texts the main window shows ------------------------------------------------------
    std::string currentstamp;
    std::string edt_username, edt_password, edt_hostname;
    std::string timersettingtext, operationsettingtext;
    std::string statusbar1, statusbar2, lastfilteredtime;

    const std::string& ProgramDir() const { return programDir_; }
    CredentialStore& Store() { return store_; }
    Clock& ClockSource() { return clock_; }

    // --- start-up -------------------------------------------------------------------------
    void ResolvePaths(); // the eight data paths from the program's directory

    // --- lists ----------------------------------------------------------------------------
    void LoadStampList();
    void LoadSenderList();
    void LoadMailingList();
    void SaveStampList();
    void SaveSendersList();
    void SaveMailingList();
    bool AddSender(std::string_view typed); // trimmed, lower-cased; selection untouched
    bool AddMailingList(std::string_view typed);
    void DeleteSender(); // the selected entry; nothing selected afterwards
    void DeleteMailingList();

    // --- stamps ---------------------------------------------------------------------------
    void GenerateStamp();                     // then selects the last entry and shows it
    bool AddOwnStamp(std::string_view typed); // trimmed, non-empty; then as GenerateStamp
    void DeleteStamp();
    void SelectStamp(std::optional<std::size_t> index); // the user clicked an entry
    void printcurrentstamp();
    void purgeoldstamps(); // saves stamp.lst when it removed anything

    // --- settings -------------------------------------------------------------------------
    void LoadUserSettings();
    // fromDialog holds the dialog's texts (trimmed here) and indexes.
    void SaveUserSettings(const UserSettings& fromDialog);
    void ShowUserSettings();
    void LoadStampSettings();
    void SaveStampSettings(int stampSizeIndex, int expiryIndex, std::string_view signatureText);
    // Line 3 of stmpinfo.cfg as typed (the dialog shows the resolved Stamp.SignaturePath).
    const std::string& SignatureText() const { return signatureText_; }

    // --- signature ------------------------------------------------------------------------
    void PrintCurrentStampToFile();

    // --- the filter pass ------------------------------------------------------------------
    // One whole pass; autoFilterOn is whether Timer1 is enabled (it picks the final status).
    // The close step runs whatever happens; an error goes on to the caller afterwards.
    void ManualFilter(bool autoFilterOn);
    void btn_connect();
    void btn_close(bool autoFilterOn);
    void ClearReport() { MailHeadersList.clear(); }

private:
    std::string programDir_;
    CredentialStore& store_;
    Clock& clock_;
    RandomSource& random_;
    std::string signatureText_;
};
