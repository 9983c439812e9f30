// Which protocol the mailbox speaks, and what an IMAP account needs beyond the server and
// sign-in: the folder filtered and what happens to rejected mail there.
#pragma once

#include <string>

// Which protocol the mailbox speaks.
enum class MailProtocol { Pop3, Imap };

// What a Normal pass does with a rejected message on IMAP.
enum class ImapRejectAction {
    Move,   // into the reject folder, where the user's mail program still finds it
    Delete, // flagged deleted and expunged, after a local copy as POP3 keeps one
};

struct ImapSettings {
    std::string folder = "INBOX"; // the folder filtered
    std::string rejectFolder;     // empty: the folder marked \Junk, else "Junk"
    ImapRejectAction reject = ImapRejectAction::Move;
};
