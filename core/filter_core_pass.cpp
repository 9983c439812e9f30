// The filter pass: open a POP3 session, judge every waiting message, delete or report,
// purge expired stamps, show the counts, and close the session again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/filter_core.h"
#include "core/filter_rule.h"

namespace {

// Empties the working copy and clears SessionOpen when it goes out of scope, so a close
// step whose logout fails still leaves no stale listing behind for the next pass.
class ForgetSessionOnExit {
public:
    ForgetSessionOnExit(bool& sessionOpen, std::vector<std::string>& workingCopy)
        : sessionOpen_(sessionOpen), workingCopy_(workingCopy) {}
    ~ForgetSessionOnExit() {
        sessionOpen_ = false;
        workingCopy_.clear();
    }
    ForgetSessionOnExit(const ForgetSessionOnExit&) = delete;
    ForgetSessionOnExit& operator=(const ForgetSessionOnExit&) = delete;

private:
    bool& sessionOpen_;
    std::vector<std::string>& workingCopy_;
};

} // namespace

void FilterCore::btn_connect() {
    if (SessionOpen) {
        return;
    }
    Pop.Hostname = edt_hostname;
    Pop.UserName = edt_username;
    Pop.Password = edt_password;
    try {
        Pop.OpenSession();
        if (Pop.Connected) {
            Pop.FetchHeaderLines();
            lbx_messages = Pop.HeaderLines;
            statusbar1 = "Connected";
            SessionOpen = true;
        } else {
            statusbar1 = "Not Connected";
        }
    } catch (...) {
        // The pass ends here with statusbar1 as it was; but a half-opened session (a
        // malformed listing leaves the connection up) must not keep the server's mailbox
        // held until some later pass happens to close it.
        lbx_messages.clear();
        try {
            Pop.CloseSession();
        } catch (...) {
            // The error that ended the open step is the one the user needs to see.
        }
        throw;
    }
}

void FilterCore::btn_close(bool autoFilterOn) {
    if (SessionOpen) {
        ForgetSessionOnExit forget(SessionOpen, lbx_messages);
        Pop.CloseSession();
        statusbar1 = autoFilterOn ? "Finished Filtering... Waiting..." : "Disconnected";
    } else {
        statusbar1 = "Not Connected";
    }
}

void FilterCore::ManualFilter(bool autoFilterOn) {
    try {
        btn_connect();
        if (SessionOpen) {
            statusbar1 = "Filtering...";
            // Deleting only in exactly Normal mode keeps the pass in step with the window,
            // which shows every mode but 0 as "Read-only".
            const bool readOnly = User.OperationMode != 0;
            if (readOnly) {
                ClearReport();
            }
            const std::size_t n = lbx_messages.size();
            // Taken before any deletion: a fresh login inside DeleteMessage may touch Pop.
            const std::vector<bool> whole = Pop.HeaderLineWhole;
            // Once a fresh login showed a different mailbox, positions no longer name the
            // messages the verdicts were made on: nothing more is deleted in this pass.
            bool mailboxChanged = false;
            // The "*Delete* [" lines of the session now open. The server carries them out only
            // at its QUIT; a session that ends without one (a refused reply clears Connected,
            // and a fresh login drops the old connection) deletes nothing, so its lines are
            // turned into "*Kept* [" lines and leave the count again.
            std::vector<std::pair<std::size_t, HeaderFields>> uncommitted;
            const auto forgetUncommitted = [&] {
                for (const auto& [index, fields] : uncommitted) {
                    MailHeadersList[index] = ReportLine(ReportKind::Kept, fields);
                    --DeletedCount;
                }
                uncommitted.clear();
            };
            for (std::size_t p = 0; p < n; ++p) {
                const std::string& line = lbx_messages[p];
                const HeaderFields fields = SplitHeaderLine(line);
                const bool authorized = IsAuthorized(fields, stampList, senderlist, mailinglist);
                if (readOnly) {
                    MailHeadersList.push_back(
                        ReportLine(authorized ? ReportKind::Accept : ReportKind::Reject, fields));
                    continue;
                }
                if (authorized) {
                    continue;
                }
                // A header that was refused or cut off was never examined; deleting the
                // message would throw away mail nobody has judged.
                const bool headerWhole =
                    line.find('\a') != std::string::npos && p < whole.size() && whole[p];
                if (!Pop.Connected) {
                    forgetUncommitted();
                }
                const bool deleted = headerWhole && !mailboxChanged &&
                                     Pop.DeleteMessage(static_cast<std::int32_t>(p + 1));
                if (headerWhole && !deleted) {
                    mailboxChanged = true;
                }
                if (deleted) {
                    ++DeletedCount;
                    uncommitted.emplace_back(MailHeadersList.size(), fields);
                    MailHeadersList.push_back(ReportLine(ReportKind::Delete, fields));
                } else {
                    MailHeadersList.push_back(ReportLine(ReportKind::Kept, fields));
                }
            }
            if (!Pop.Connected) {
                forgetUncommitted();
            }
            purgeoldstamps();
            statusbar2 =
                std::to_string(n) + " email(s), " + std::to_string(DeletedCount) + " deleted.";
            lastfilteredtime = "Last Filtered at " + clock_.TimeOfDayText();
        }
    } catch (...) {
        // A session opened by this pass is closed before the error is reported, so the
        // next pass logs in afresh instead of deleting by the positions of a stale listing.
        if (SessionOpen) {
            try {
                btn_close(autoFilterOn);
            } catch (...) {
                // Keep the first error; the session state is cleared all the same.
            }
        }
        throw;
    }
    btn_close(autoFilterOn);
}
