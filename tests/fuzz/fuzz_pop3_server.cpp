// The small POP3 server's dialogue over whatever a client sends: the input is split into
// command lines. Every reply is whole lines; a multi-line reply ends with "." and no line of
// it reads as that end; no login without the account's exact user and password; messages
// leave the mailbox only at a QUIT after a login.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "mail/pop3_server.h"

namespace {

const char* const User = "demo";
const char* const Password = "0123456789abcdef";

std::vector<ServedMessage> Mailbox() {
    return {{"a", "Subject: one\r\n\r\n.\r\n..x\r\n"},
            {"b", "Subject: two\r\n"},
            {"c", "From: c@example.org\r\n\r\nbody\r\nmore\r\n"}};
}

bool MultiLine(std::string_view command, std::string_view line) {
    std::string upper;
    for (char c : command)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // "LIST " with nothing after the blank lists them all, as "LIST" does.
    const std::size_t blank = line.find(' ');
    const bool withArgument = blank != std::string_view::npos && blank + 1 < line.size();
    return upper == "CAPA" || upper == "RETR" || upper == "TOP" ||
           ((upper == "LIST" || upper == "UIDL") && !withArgument);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<ServedMessage> mailbox = Mailbox();
    Pop3ServerDialogue dialogue(mailbox, User, Password);
    std::string lastUser;
    bool loggedIn = false;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string_view line(input.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = end + 1;

        const std::size_t before = mailbox.size();
        const bool wasEnded = dialogue.Ended();
        const std::string reply = dialogue.Answer(line);
        const std::string_view command = line.substr(0, line.find(' '));

        FUZZ_CHECK(reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\r\n") == 0,
                   "a reply without its line end: '%s'", FuzzPrintable(reply).c_str());
        FUZZ_CHECK(reply.rfind("+OK", 0) == 0 || reply.rfind("-ERR", 0) == 0,
                   "a reply neither +OK nor -ERR: '%s'", FuzzPrintable(reply).c_str());
        if (reply.rfind("+OK", 0) == 0 && MultiLine(command, line)) {
            FUZZ_CHECK(reply.size() >= 5 && reply.compare(reply.size() - 5, 5, "\r\n.\r\n") == 0,
                       "a multi-line reply without its end: '%s'", FuzzPrintable(reply).c_str());
            const std::string inner = reply.substr(0, reply.size() - 3);
            FUZZ_CHECK(inner.find("\r\n.\r\n") == std::string::npos,
                       "a line of the reply reads as its end: '%s'", FuzzPrintable(reply).c_str());
        } else {
            FUZZ_CHECK(reply.find("\r\n") == reply.size() - 2, "a one-line reply of more: '%s'",
                       FuzzPrintable(reply).c_str());
        }
        if (wasEnded)
            FUZZ_CHECK(reply.rfind("-ERR", 0) == 0, "an answer after the end");

        std::string upper(command);
        for (char& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (!loggedIn && !wasEnded && upper == "USER")
            lastUser = line.size() > 5 ? std::string(line.substr(5)) : std::string();
        if (!loggedIn && !wasEnded && upper == "PASS" && reply.rfind("+OK", 0) == 0) {
            FUZZ_CHECK(lastUser == User && line.substr(5) == Password,
                       "logged in without the account's user and password");
            loggedIn = true;
        }
        if (mailbox.size() != before)
            FUZZ_CHECK(loggedIn && upper == "QUIT" && dialogue.Ended(),
                       "the mailbox changed outside a QUIT");
    }
    return 0;
}
