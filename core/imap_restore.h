// Bringing a message a pass moved into the reject folder back to the folder it came from,
// on the server, and making sure the next pass leaves it there. Runs a session of its own
// and blocks: call it from a worker, never from the window's thread.
#pragma once

#include <string>

#include "core/imap_moves.h"
#include "mail/imap_session.h"

struct ImapRestoreResult {
    bool restored = false; // it is back in its folder and gone from the reject folder
    // What the user is told: why it was not restored, or what is left to do after it was.
    // In the shown language; empty after a plain success.
    std::string message;
};

struct ImapRestorePaths {
    std::string statePath; // the folder state (imapstate.cfg)
    std::string movesPath; // the record of moved mail (imapmoves.txt)
};

// Opens the reject folder, checks that its UIDVALIDITY is the recorded one and that the
// message under the recorded UID is the one moved (its header digest), then moves that one
// UID back (UID MOVE; else UID COPY, flag and UID EXPUNGE of it alone, never a plain
// EXPUNGE). The UID it gets in its folder (COPYUID) is recorded in the folder state as
// restored, so no pass judges it again, and the record of the move is dropped. Nothing is
// changed when any check fails. Never throws for a server's or a file's fault.
ImapRestoreResult RestoreImapMove(const ImapAccount& account, const ImapMove& move,
                                  const ImapRestorePaths& paths, TraceFunction trace = {});
