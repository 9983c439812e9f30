/*
 * Moves one recorded message from the reject folder back to the folder it came from and puts the
 * result into words for the user. Restore first makes sure that the folder and the message are
 * still the ones recorded, and only then moves; a check that fails ends it before that. After the
 * move it notes the new UID in the folder state and takes the record out of the moves file, and a
 * failure in either does not undo the move. RestoreImapMove owns the session and turns a mail
 * error into a result.
 */
#include "core/imap_restore.h"

#include <algorithm>
#include <mutex>

#include "core/imap_folder_state.h"
#include "core/localized_text.h"
#include "core/text_file.h"
#include "mail/mail_errors.h"

namespace {

std::string Shown(const char* pattern, std::initializer_list<std::string> values) {
    // The pattern is looked up before the values go in, so the lookup sees the bare text with its
    // %1 and not a folder's name.
    return FormatText(Localized("WindowTexts", pattern), values);
}

std::string Reason(const std::string& reason) {
    return reason.empty() ? Localized("WindowTexts", "the server gave no reason") : reason;
}

// Marks uid of folder (under validity) as brought back by the user. Where the state is of
// another UIDVALIDITY, or there is none, the next pass starts at the folder's UIDNEXT, above
// the message, and nothing needs recording.
void NoteRestored(const std::string& statePath, const std::string& account, std::uint32_t validity,
                  std::uint32_t uid) {
    // Held from the load to the save, so that no other holder of this lock can write the state in
    // between and have its change overwritten.
    const std::lock_guard<std::mutex> hold(ImapFolderStateLock());
    std::optional<ImapFolderState> state = LoadImapFolderState(statePath, account);
    if (!state || state->uidValidity != validity) {
        return;
    }
    // A UID left in this list would be judged again however low it is.
    std::erase(state->judgeAgain, uid);
    // The next pass judges what lies above the last judged UID, so only such a message needs the
    // mark: with 50 judged last, UID 57 is noted and UID 50 is not.
    if (uid > state->lastJudgedUid) {
        state->restored.push_back(uid);
        // unique drops only neighbours that are equal, so the list must be sorted first.
        std::sort(state->restored.begin(), state->restored.end());
        state->restored.erase(std::unique(state->restored.begin(), state->restored.end()),
                              state->restored.end());
    }
    SaveImapFolderState(statePath, *state);
}

ImapRestoreResult Restore(ImapSession& session, const ImapMove& move,
                          const ImapRestorePaths& paths) {
    ImapRestoreResult result;
    if (!move.Restorable()) {
        result.message =
            Shown(LocalizedNoop("WindowTexts",
                                "This message cannot be brought back from here: the server did "
                                "not say where in %1 it put it. Look for it there with your mail "
                                "program."),
                  {move.rejectFolder});
        return result;
    }
    if (!session.Open()) {
        result.message = Shown(
            LocalizedNoop("WindowTexts",
                          "Could not sign in to the server to restore the message: %1. Check the "
                          "account in User Information and try again."),
            {Reason(session.FailureReason())});
        return result;
    }
    // Opened for writing, since the move has to take the message out of this folder.
    if (!session.OpenFolder(move.rejectFolder, false)) {
        result.message =
            Shown(LocalizedNoop("WindowTexts",
                                "The folder %1 could not be opened: %2. Nothing was changed."),
                  {move.rejectFolder, Reason(session.FailureReason())});
        session.Logout();
        return result;
    }
    // A UID names a message only under one UIDVALIDITY. In a replaced folder the same number could
    // belong to different mail.
    if (session.Folder().uidValidity != move.rejectValidity) {
        result.message =
            Shown(LocalizedNoop("WindowTexts",
                                "The folder %1 was replaced on the server since the message was "
                                "moved (its UIDVALIDITY changed), so the message cannot be found "
                                "by its number. Nothing was changed; look for it there with your "
                                "mail program."),
                  {move.rejectFolder});
        session.Logout();
        return result;
    }
    // The UID must still name the message moved, and nothing else.
    bool found = false;
    // Both stay false when the server returns no message for the UID, and that is then reported as
    // a message no longer there.
    bool same = false;
    session.Retrieve(move.rejectValidity, {{move.rejectUid, true, 0}},
                     [&](ImapRetrievedMessage&& fetched) {
                         // A message that did not arrive whole counts as not found, as its digest
                         // would prove nothing.
                         found = fetched.complete;
                         // Without a recorded digest there is nothing to compare, and the UID
                         // under the unchanged UIDVALIDITY has to be enough.
                         same = found && (move.headerDigest.empty() ||
                                          ImapHeaderDigest(fetched.content) == move.headerDigest);
                     });
    if (!found || !same) {
        result.message =
            found
                ? Shown(
                      LocalizedNoop("WindowTexts",
                                    "Another message than the one moved is in %1 under its number. "
                                    "Nothing was changed."),
                      {move.rejectFolder})
                : Shown(
                      LocalizedNoop("WindowTexts",
                                    "The message is no longer in %1: another mail program moved or "
                                    "deleted it. Nothing was changed."),
                      {move.rejectFolder});
        session.Logout();
        return result;
    }
    const std::vector<ImapActionOutcome> done =
        session.Move(move.rejectValidity, {move.rejectUid}, move.folder);
    // No outcome at all is treated as Kept, which ends in the refusal text below.
    const ImapActionOutcome outcome = done.empty() ? ImapActionOutcome::Kept : done.front();
    const std::string why = Reason(session.FailureReason());
    std::uint32_t newUid = 0;
    std::uint32_t newValidity = 0;
    // Finds the number the message got in its old folder. Both values stay 0 when the server did
    // not report it, and nothing can then be noted in the folder state.
    for (const ImapCopiedUid& copied : session.CopiedUids()) {
        if (copied.sourceUid == move.rejectUid) {
            newUid = copied.targetUid;
            newValidity = copied.targetValidity;
        }
    }
    // In these three cases the message is known to be in its old folder, even if a copy also
    // remains in the reject folder. Unconfirmed is left out because nobody knows where the message
    // is.
    const bool inFolder = outcome == ImapActionOutcome::Moved ||
                          outcome == ImapActionOutcome::Copied ||
                          outcome == ImapActionOutcome::CopiedAndFlagged;
    std::string stateFailure;
    if (inFolder && newUid != 0) {
        // The message is already back by now, so a state file that cannot be written must not make
        // the restore fail; the error is kept for the text below.
        try {
            NoteRestored(paths.statePath, move.account, newValidity, newUid);
        } catch (const FileError& error) {
            stateFailure = error.what();
        }
    }
    session.Logout();
    switch (outcome) {
    case ImapActionOutcome::Moved:
        result.restored = true;
        break;
    case ImapActionOutcome::Copied:
    case ImapActionOutcome::CopiedAndFlagged:
        result.message =
            Shown(LocalizedNoop("WindowTexts",
                                "The message was copied back into %1, but the server did not "
                                "remove it from %2: %3. Delete it there with your mail program."),
                  {move.folder, move.rejectFolder, why});
        break;
    // Returns at once, so the record stays in the moves file and the user can try again after
    // looking.
    case ImapActionOutcome::Unconfirmed:
        result.message =
            Shown(LocalizedNoop("WindowTexts",
                                "The connection ended before the server confirmed the move: %1. "
                                "Look in %2 and %3 with your mail program."),
                  {why, move.folder, move.rejectFolder});
        return result;
    default:
        result.message = Shown(
            LocalizedNoop("WindowTexts", "The server refused to move the message back to %1: %2. "
                                         "Nothing was changed."),
            {move.folder, why});
        return result;
    }
    // Why the next pass may judge the message again, after what became of it.
    std::string judgedAgain;
    // Either way the next pass has no mark that tells it to leave the message out, and the user is
    // told why.
    if (newUid == 0) {
        judgedAgain =
            Shown(LocalizedNoop("WindowTexts",
                                "The server did not say which number the message got in %1, so "
                                "the next pass may judge it again; use Trust Sender to keep mail "
                                "from this sender."),
                  {move.folder});
    } else if (!stateFailure.empty()) {
        judgedAgain =
            Shown(LocalizedNoop("WindowTexts",
                                "Where filtering stands could not be saved (%1), so the next "
                                "pass may judge the message again; use Trust Sender to keep mail "
                                "from this sender."),
                  {stateFailure});
    }
    if (!judgedAgain.empty()) {
        // After a full move the message is still empty and this text stands alone; after a copy it
        // follows the sentence about the one left behind. A result can thus be restored and still
        // carry a message.
        result.message += (result.message.empty() ? "" : " ") + judgedAgain;
    }
    // Only a full move removes the record. After a copy the message still lies in the reject
    // folder, and the record goes on naming it.
    if (result.restored) {
        try {
            ForgetImapMove(paths.movesPath, move.Id());
        } catch (const FileError&) {
            // The record stays; a second Restore finds the message gone and says so.
        }
    }
    return result;
}

} // namespace

ImapRestoreResult RestoreImapMove(const ImapAccount& account, const ImapMove& move,
                                  const ImapRestorePaths& paths, TraceFunction trace) {
    ImapSession session(account, std::move(trace));
    try {
        // A mail error can come before, during or after the move, so the text below does not say
        // that nothing was changed but asks the user to look.
        return Restore(session, move, paths);
    } catch (const MailError& error) {
        ImapRestoreResult result;
        result.message =
            Shown(LocalizedNoop(
                      "WindowTexts",
                      "The message could not be restored: %1. Check in %2 with your mail program "
                      "whether it moved."),
                  {error.what(), move.rejectFolder});
        return result;
    }
}
