#include "mail/pop3_server.h"
#include "text/ascii_case.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Commands are short (RFC 1939 allows 255 octets in a reply line, less in a command); a
// longer one is no client of ours.
constexpr std::size_t MaxCommandLength = 1024;

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool SameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The lines of a message without their line ends (CR LF, or a lone LF).
std::vector<std::string_view> SplitLines(std::string_view message) {
    std::vector<std::string_view> lines;
    while (!message.empty()) {
        const std::size_t end = message.find('\n');
        std::string_view line = message.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        message.remove_prefix(end + 1);
    }
    return lines;
}

std::string Stuffed(const std::vector<std::string_view>& lines) {
    std::string body;
    for (std::string_view line : lines) {
        if (!line.empty() && line.front() == '.')
            body += '.';
        body.append(line);
        body += "\r\n";
    }
    body += ".\r\n";
    return body;
}

std::system_error SystemError(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

// Sends all of text; false when the connection broke (or the peer stopped reading for the
// send time-out).
bool SendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

} // namespace

std::string DotStuffed(std::string_view message) {
    return Stuffed(SplitLines(message));
}

Pop3ServerDialogue::Pop3ServerDialogue(std::vector<ServedMessage>& mailbox, std::string user,
                                       std::string password)
    : mailbox_(mailbox), user_(std::move(user)), password_(std::move(password)),
      marked_(mailbox.size(), false) {}

std::string Pop3ServerDialogue::Greeting() {
    return "+OK Sealgate demo mailbox ready\r\n";
}

std::size_t Pop3ServerDialogue::LiveCount() const {
    std::size_t count = 0;
    for (bool marked : marked_)
        count += marked ? 0 : 1;
    return count;
}

std::size_t Pop3ServerDialogue::LiveOctets() const {
    std::size_t octets = 0;
    for (std::size_t i = 0; i < mailbox_.size(); ++i)
        octets += marked_[i] ? 0 : mailbox_[i].content.size();
    return octets;
}

const ServedMessage* Pop3ServerDialogue::Find(std::string_view argument, std::size_t& index,
                                              std::string& error) {
    if (!AllDigits(argument)) {
        error = "-ERR Invalid message number\r\n";
        return nullptr;
    }
    const unsigned long number = std::stoul(std::string(argument));
    if (number == 0 || number > mailbox_.size()) {
        error = "-ERR There's no message " + std::string(argument) + "\r\n";
        return nullptr;
    }
    index = number - 1;
    if (marked_[index]) {
        error = "-ERR Message " + std::string(argument) + " is already deleted\r\n";
        return nullptr;
    }
    return &mailbox_[index];
}

std::string Pop3ServerDialogue::Answer(std::string_view line) {
    const std::size_t blank = line.find(' ');
    const std::string command = UpperAZ(line.substr(0, blank));
    const std::string_view argument =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);

    if (state_ == State::Ended)
        return "-ERR The session has ended\r\n";
    if (command == "CAPA")
        return "+OK Capability list follows\r\nUSER\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n";
    switch (state_) {
    case State::Ended:
        break;
    case State::Transaction:
        return AnswerInTransaction(command, argument);
    case State::Authorization:
        break;
    }
    if (command == "USER") {
        userGiven_ = true;
        // The same answer for any name: the reply to PASS is the only verdict.
        userMatches_ = SameSecret(std::string(argument), user_);
        return "+OK\r\n";
    }
    if (command == "PASS") {
        if (!userGiven_)
            return "-ERR USER first\r\n";
        if (!userMatches_ || !SameSecret(std::string(argument), password_)) {
            // No second guess on this connection.
            state_ = State::Ended;
            return "-ERR Invalid user name or password\r\n";
        }
        state_ = State::Transaction;
        marked_.assign(mailbox_.size(), false);
        return "+OK Logged in, " + std::to_string(LiveCount()) + " messages\r\n";
    }
    if (command == "QUIT") {
        state_ = State::Ended;
        return "+OK Bye\r\n";
    }
    return "-ERR Log in first\r\n";
}

std::string Pop3ServerDialogue::AnswerInTransaction(const std::string& command,
                                                    std::string_view argument) {
    std::size_t index = 0;
    std::string error;
    if (command == "STAT")
        return "+OK " + std::to_string(LiveCount()) + " " + std::to_string(LiveOctets()) + "\r\n";
    if (command == "LIST" || command == "UIDL") {
        const bool sizes = command == "LIST";
        auto item = [&](std::size_t i) {
            return std::to_string(i + 1) + " " +
                   (sizes ? std::to_string(mailbox_[i].content.size()) : mailbox_[i].uniqueId);
        };
        if (!argument.empty()) {
            if (!Find(argument, index, error))
                return error;
            return "+OK " + item(index) + "\r\n";
        }
        std::string reply = "+OK " + std::to_string(LiveCount()) + " messages\r\n";
        for (std::size_t i = 0; i < mailbox_.size(); ++i) {
            if (!marked_[i])
                reply += item(i) + "\r\n";
        }
        return reply + ".\r\n";
    }
    if (command == "RETR") {
        const ServedMessage* message = Find(argument, index, error);
        if (!message)
            return error;
        return "+OK " + std::to_string(message->content.size()) + " octets\r\n" +
               DotStuffed(message->content);
    }
    if (command == "TOP") {
        const std::size_t blank = argument.find(' ');
        const std::string_view count =
            blank == std::string_view::npos ? std::string_view() : argument.substr(blank + 1);
        if (!AllDigits(count))
            return "-ERR Usage: TOP message lines\r\n";
        const ServedMessage* message = Find(argument.substr(0, blank), index, error);
        if (!message)
            return error;
        // The header, its empty line, then at most count lines of the body.
        std::vector<std::string_view> lines = SplitLines(message->content);
        std::size_t keep = 0;
        while (keep < lines.size() && !lines[keep].empty())
            ++keep;
        if (keep < lines.size())
            keep = std::min(lines.size(), keep + 1 + std::stoul(std::string(count)));
        lines.resize(keep);
        return "+OK\r\n" + Stuffed(lines);
    }
    if (command == "DELE") {
        if (!Find(argument, index, error))
            return error;
        marked_[index] = true;
        return "+OK Marked to be deleted\r\n";
    }
    if (command == "RSET") {
        marked_.assign(mailbox_.size(), false);
        return "+OK " + std::to_string(LiveCount()) + " messages\r\n";
    }
    if (command == "NOOP")
        return "+OK\r\n";
    if (command == "QUIT") {
        // The update state: only now do the marked messages leave the mailbox.
        std::vector<ServedMessage> kept;
        for (std::size_t i = 0; i < mailbox_.size(); ++i) {
            if (!marked_[i])
                kept.push_back(std::move(mailbox_[i]));
        }
        mailbox_ = std::move(kept);
        marked_.assign(mailbox_.size(), false);
        state_ = State::Ended;
        return "+OK Bye\r\n";
    }
    return "-ERR Unknown command\r\n";
}

LoopbackPop3Server::LoopbackPop3Server(std::vector<ServedMessage> mailbox, std::string user,
                                       std::string password, int idleTimeoutMs)
    : mailbox_(std::move(mailbox)), user_(std::move(user)), password_(std::move(password)),
      idleTimeoutMs_(idleTimeoutMs) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw SystemError("pipe");
    wakeRead_ = pipe[0];
    wakeWrite_ = pipe[1];
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::system_error error = SystemError("listening on 127.0.0.1");
        CloseDescriptors();
        throw std::system_error(error);
    }
    port_ = ntohs(address.sin_port);
    try {
        thread_ = std::thread(&LoopbackPop3Server::Serve, this);
    } catch (...) {
        CloseDescriptors();
        throw;
    }
}

LoopbackPop3Server::~LoopbackPop3Server() {
    if (thread_.joinable()) {
        const char wake = 1;
        while (::write(wakeWrite_, &wake, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    CloseDescriptors();
}

void LoopbackPop3Server::CloseDescriptors() {
    for (int fd : {listenFd_, wakeRead_, wakeWrite_}) {
        if (fd >= 0)
            ::close(fd);
    }
    listenFd_ = wakeRead_ = wakeWrite_ = -1;
}

void LoopbackPop3Server::Deliver(ServedMessage message) {
    const std::lock_guard lock(mutex_);
    delivered_.push_back(std::move(message));
}

std::size_t LoopbackPop3Server::MessageCount() const {
    const std::lock_guard lock(mutex_);
    return mailbox_.size() + delivered_.size();
}

void LoopbackPop3Server::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++sessions_;
                ServeClient(client);
                ::close(client);
            }
        }
    }
}

void LoopbackPop3Server::ServeClient(int client) {
    // A peer that stops reading must not hold the thread (nor the program's end).
    timeval sendTimeout{10, 0};
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    {
        const std::lock_guard lock(mutex_);
        for (ServedMessage& message : delivered_)
            mailbox_.push_back(std::move(message));
        delivered_.clear();
    }
    Pop3ServerDialogue dialogue(mailbox_, user_, password_);
    if (!SendAll(client, Pop3ServerDialogue::Greeting()))
        return;
    std::string received;
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 3, idleTimeoutMs_);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || fds[1].revents != 0)
            return; // idle too long, or the server ends: nothing is committed
        if (fds[0].revents != 0) {
            char buffer[4096];
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return; // the connection ended without QUIT
            received.append(buffer, static_cast<std::size_t>(got));
            // Pipelined commands are answered one after the other, in order.
            std::size_t end;
            while ((end = received.find('\n')) != std::string::npos) {
                std::string_view line(received.data(), end);
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                std::string reply;
                {
                    const std::lock_guard lock(mutex_);
                    reply = dialogue.Answer(line);
                }
                received.erase(0, end + 1);
                if (!SendAll(client, reply) || dialogue.Ended())
                    return;
            }
            if (received.size() > MaxCommandLength) {
                SendAll(client, "-ERR Command line too long\r\n");
                return;
            }
        }
        // Only after the session's own input: a client that hung up and connects again at
        // once finds its old session ended, not in the way.
        if (fds[2].revents & POLLIN) {
            const int other = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (other >= 0) {
                SendAll(other, "-ERR Another session is open; try again later\r\n");
                ::close(other);
            }
        }
    }
}
