// The filter pass as a job: judge every message first, then copy, delete and QUIT.
#include "core/filter_pass.h"

#include <exception>

#include "mail/mail_errors.h"

PassResult RunFilterPass(const PassInput& input, MailboxSession& session,
                         const ProgressFunction& progress) {
    PassResult result;
    (void)input;
    (void)progress;
    try {
        if (!session.Open()) {
            result.outcome = PassOutcome::NotConnected;
            result.failureReason = session.FailureReason();
            return result;
        }
        result.sessionOpened = true;
        session.Abandon();
        result.outcome = PassOutcome::Failed;
        result.errorText = "The filter pass is not available yet.";
    } catch (const CertificateError& error) {
        result.outcome = PassOutcome::Failed;
        result.errorText = error.what();
        result.untrustedFingerprint = error.Fingerprint();
    } catch (const std::exception& error) {
        session.Abandon();
        result.outcome = PassOutcome::Failed;
        result.errorText = error.what();
    }
    return result;
}
