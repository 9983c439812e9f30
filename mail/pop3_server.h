// A small POP3 server (RFC 1939) for a mailbox held in memory: the dialogue as a pure state
// machine, and a server on 127.0.0.1 that runs it on its own thread, one session at a time.
// It serves the demo mailbox; it is no way into the machine: loopback only, one account
// whose password the caller draws, and a session that ends at the first wrong password.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// One message of the mailbox: its unique id (UIDL) and its text with CR LF line ends, as
// RETR sends it before dot-stuffing.
struct ServedMessage {
    std::string uniqueId;
    std::string content;
};

// One session of the dialogue, over the mailbox it is given. DELE only marks a message; QUIT
// in the transaction state removes the marked ones from the mailbox (the update state), and
// a session that ends any other way removes nothing.
class Pop3ServerDialogue {
public:
    // mailbox must outlive the dialogue; user and password are the one account's.
    Pop3ServerDialogue(std::vector<ServedMessage>& mailbox, std::string user, std::string password);

    // The greeting the server sends first, with its line end.
    static std::string Greeting();
    // The reply to one command line (its line end removed), with every line end, a
    // multi-line reply dot-stuffed and closed by ".". Raises nothing but std::bad_alloc.
    std::string Answer(std::string_view line);
    // After QUIT or a refused login: the server closes the connection once the reply is out.
    bool Ended() const { return state_ == State::Ended; }

private:
    enum class State { Authorization, Transaction, Ended };

    std::string AnswerInTransaction(const std::string& command, std::string_view argument);
    // The message a number names, when it exists and is not marked; else nullptr and why.
    const ServedMessage* Find(std::string_view argument, std::size_t& index, std::string& error);
    std::size_t LiveCount() const;
    std::size_t LiveOctets() const;

    std::vector<ServedMessage>& mailbox_;
    std::string user_;
    std::string password_;
    State state_ = State::Authorization;
    bool userGiven_ = false;
    bool userMatches_ = false;
    std::vector<bool> marked_;
};

// The text of message as a multi-line reply's body: every line that begins with "." gets a
// second one, the last line gets its line end if it had none, and "." ends it.
std::string DotStuffed(std::string_view message);

// The server: listens on 127.0.0.1 at a port the system picks and serves sessions on its own
// thread, one at a time; a connection that comes while one is open is refused with -ERR. A
// session that stays silent for idleTimeoutMs is closed without committing anything.
class LoopbackPop3Server {
public:
    // Starts listening and serving. Throws std::system_error when the socket or the thread
    // cannot be made.
    LoopbackPop3Server(std::vector<ServedMessage> mailbox, std::string user, std::string password,
                       int idleTimeoutMs = 10 * 60 * 1000);
    // Closes an open session (committing nothing) and the listening socket, and waits for
    // the thread.
    ~LoopbackPop3Server();
    LoopbackPop3Server(const LoopbackPop3Server&) = delete;
    LoopbackPop3Server& operator=(const LoopbackPop3Server&) = delete;

    std::uint16_t Port() const { return port_; }
    // New mail: added at the end of the mailbox when the next session begins, so an open
    // session's numbers never change. From any thread.
    void Deliver(ServedMessage message);
    // The messages in the mailbox (what the QUITs of past sessions left), delivered ones
    // included.
    std::size_t MessageCount() const;
    // Sessions accepted so far (refused second connections not counted).
    std::size_t SessionCount() const { return sessions_.load(); }

private:
    void Serve();
    void ServeClient(int client);
    void CloseDescriptors();

    mutable std::mutex mutex_; // the mailbox and the delivered mail, between the threads
    std::vector<ServedMessage> mailbox_;
    std::vector<ServedMessage> delivered_;
    std::string user_;
    std::string password_;
    int idleTimeoutMs_;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> sessions_{0};
    std::thread thread_;
};
