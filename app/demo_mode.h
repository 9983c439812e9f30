// The demo mailbox run: a temporary data directory of its own, the password in memory, and
// the loopback POP3 server serving the sample mailbox. It leaves nothing behind: the
// directory goes with the object, the server with the program.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/demo_server.h"
#include "core/filter_pass.h"
#include "core/in_memory_credential_store.h"

// Removes the demo directories in tempDir that this user's demos left when they were killed
// outright: those whose lock no running demo holds. Raises nothing.
void RemoveAbandonedDemoDirectories(const QString& tempDir);

class DemoMode {
public:
    // Creates the directory (in the system's temporary directory, mode 0700), locks it as in
    // use, removes what killed demos left there, writes its files and starts the server
    // with a fresh sample mailbox. Throws std::runtime_error saying
    // what failed.
    explicit DemoMode(CalendarDate today);
    ~DemoMode();
    DemoMode(const DemoMode&) = delete;
    DemoMode& operator=(const DemoMode&) = delete;

    // Ends with '/'.
    const std::string& DataDir() const { return dataDir_; }
    CredentialStore& Store() { return store_; }
    // "127.0.0.1:<port>", the account's server.
    const std::string& Server() const { return mailServer_->Address(); }
    const DemoServer& MailServer() const { return *mailServer_; }

    // The session of a pass, for the demo's server only: an account changed to reach another
    // server is refused (UserError), so the demo never leaves this machine. A stamp
    // new in the pass's list first gets a reply that carries it, so its effect shows.
    std::unique_ptr<MailboxSession> MakeSession(const PassInput& input) {
        return mailServer_->MakeSession(input);
    }

    // Removes the directory now, for an end of the process that runs no destructor.
    void RemoveDataDir();

private:
    QTemporaryDir dir_;
    std::string dataDir_;
    int lockFd_ = -1; // held while the demo runs: the directory is in use
    InMemoryCredentialStore store_;
    std::unique_ptr<DemoServer> mailServer_;
};
