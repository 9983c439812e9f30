// The benchmark mailbox: a seeded generator of realistic messages (2-4 KB headers, most
// of them authorized by the lists below), and a writer that puts them straight into a
// maildir under names that carry their sizes, as delivery agents name them, so the server
// need not read a file to learn its size.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace bench {

constexpr int TrustedSenders = 50;
constexpr int TrustedLists = 10;
constexpr int Stamps = 20;

inline std::string SenderEntry(int k) {
    return "friend" + std::to_string(k) + "@friends.example";
}
inline std::string ListEntry(int k) {
    return "list" + std::to_string(k) + "@lists.example";
}
inline std::string StampEntry(int k) {
    static const char* const codes[] = {"QX7KD", "M3PZA", "R8TWE", "K2HJN", "B5VCY"};
    return std::string(codes[k % 5]) + std::to_string(k) + " 12/31/2026";
}

enum class Kind { Sender, List, Stamp, Unauthorized };

class MailMaker {
public:
    explicit MailMaker(std::uint32_t seed) : rng_(seed) {}

    // Most mail is authorized: trusted senders, then mailing lists and stamps; one in
    // twelve is not.
    Kind NextKind() {
        int r = Pick(0, 99);
        if (r < 80)
            return Kind::Sender;
        if (r < 88)
            return Kind::List;
        if (r < 92)
            return Kind::Stamp;
        return Kind::Unauthorized;
    }

    // A message with a 2-4 KB header: a chain of Received lines, authentication results,
    // a folded DKIM signature, and a folded To line with as many recipients as fill it.
    std::string Make(Kind kind, int index, std::size_t& headerBytes) {
        const std::size_t target = static_cast<std::size_t>(Pick(2048, 4096));
        const std::string domain = kind == Kind::Unauthorized
                                       ? "bulk" + std::to_string(Pick(1, 300)) + ".example"
                                       : "mail" + std::to_string(Pick(1, 40)) + ".example";
        std::string from;
        std::string subject = "Report " + std::to_string(index) + " on item " + Token(6);
        std::string listId;
        std::string firstRecipient = "me@home.example";
        switch (kind) {
        case Kind::Sender:
            from = "Friend Number " + std::to_string(index % TrustedSenders) + " <" +
                   SenderEntry(Pick(0, TrustedSenders - 1)) + ">";
            break;
        case Kind::List: {
            const std::string list = ListEntry(Pick(0, TrustedLists - 1));
            from = "Member " + Token(5) + " <m" + std::to_string(index) + "@" + domain + ">";
            firstRecipient = list;
            listId = "List-Id: Club discussion <" + list + ">\r\n";
            break;
        }
        case Kind::Stamp:
            from = "Stranger " + Token(4) + " <s" + std::to_string(index) + "@" + domain + ">";
            subject = "Re: your note " + StampEntry(Pick(0, Stamps - 1));
            break;
        case Kind::Unauthorized:
            from = "Special Offers <offers" + std::to_string(index) + "@" + domain + ">";
            subject = "Limited offer " + std::to_string(index) + " just for you";
            break;
        }

        std::string h;
        h += "Return-Path: <bounce-" + Token(12) + "@" + domain + ">\r\n";
        h += "Delivered-To: me@home.example\r\n";
        // Appends each part in turn, without a temporary for the whole line.
        const auto add = [&h](const auto&... parts) { ((h += parts), ...); };
        const int hops = Pick(3, 6);
        for (int i = 0; i < hops; ++i) {
            const std::string hop = std::to_string(i);
            add("Received: from relay", hop, ".", domain, " (relay", hop, ".", domain,
                " [198.51.100.", std::to_string(Pick(1, 254)), "])\r\n\tby mx", hop,
                ".home.example with ESMTPS id ", Token(14),
                "\r\n\tfor <me@home.example>; Tue, 22 Dec 2026 09:", std::to_string(10 + i), ":",
                std::to_string(10 + Pick(0, 49)), " +0000\r\n");
        }
        h += "Authentication-Results: mx0.home.example;\r\n\tdkim=pass header.d=" + domain +
             " header.s=sel1 header.b=" + Token(8) + ";\r\n\tspf=pass smtp.mailfrom=" + domain +
             ";\r\n\tdmarc=pass (p=none) header.from=" + domain + "\r\n";
        h += "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" + domain +
             "; s=sel1;\r\n\tt=1798016400; x=1798621200;\r\n"
             "\th=from:to:cc:subject:date:message-id:mime-version:content-type;\r\n\tbh=" +
             Base64(44) + ";\r\n\tb=";
        const std::string sig = Base64(344);
        for (std::size_t at = 0; at < sig.size(); at += 72) {
            h += (at ? "\r\n\t " : "") + sig.substr(at, 72);
        }
        h += "\r\n";
        h += "Message-ID: <" + Token(20) + "@" + domain + ">\r\n";
        h += "Date: Tue, 22 Dec 2026 09:59:" + std::to_string(10 + Pick(0, 49)) + " +0000\r\n";
        h += "From: " + from + "\r\n";
        h += listId;
        h += "Subject: " + subject + "\r\n";
        h += "MIME-Version: 1.0\r\n";
        h += "Content-Type: text/plain; charset=\"utf-8\"\r\n";
        h += "Content-Transfer-Encoding: 8bit\r\n";
        h += "X-Mailer: Bulk Composer 4.2\r\n";

        // The recipients fill what is left of the target size.
        std::string to = "To: " + firstRecipient;
        const std::size_t rest = target > h.size() ? target - h.size() : 0;
        while (to.size() + 40 < rest) {
            to += ",\r\n\t\"Colleague " + Token(4) + "\" <user" + std::to_string(Pick(1, 9999)) +
                  "@corp" + std::to_string(Pick(1, 99)) + ".example>";
        }
        h += to + "\r\n";
        headerBytes = h.size() + 2; // with the blank line that ends the header
        return h + "\r\n" + Body(index);
    }

private:
    std::mt19937 rng_;

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Token(int n) {
        static const char alnum[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::string s;
        for (int i = 0; i < n; ++i)
            s += alnum[Pick(0, 31)];
        return s;
    }

    std::string Base64(int n) {
        static const char b64[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string s;
        for (int i = 0; i < n; ++i)
            s += b64[Pick(0, 63)];
        return s;
    }

    std::string Body(int index) {
        std::string b = "Hello,\r\n\r\nThis is message " + std::to_string(index) + ".\r\n";
        for (int i = 0; i < 8; ++i) {
            b += "Some ordinary text of a body line that nobody reads in a filter pass.\r\n";
        }
        return b;
    }
};

enum class LineEnds { CrLf, Lf };

// Writes messages into maildir/new through maildir/tmp. With sizesInName the file is named
// `<unique>,S=<size>,W=<vsize>`: S is the size of the file as written, W its size with
// CR LF line ends (what the server counts in LIST and sends). Names sort in delivery order,
// which is the order the server numbers the messages.
class MaildirWriter {
public:
    MaildirWriter(std::filesystem::path maildir, bool sizesInName, LineEnds lineEnds)
        : maildir_(std::move(maildir)), sizesInName_(sizesInName), lineEnds_(lineEnds) {}

    // Writes one message (any line ends) and returns its file name. Throws
    // std::runtime_error (path and strerror) when the file cannot be written; nothing is
    // left in new/ then.
    std::string Deliver(const std::string& message) {
        std::string text;
        text.reserve(message.size() + message.size() / 32);
        std::size_t lines = 0;
        for (char c : message) {
            if (c == '\r')
                continue;
            if (c == '\n') {
                ++lines;
                if (lineEnds_ == LineEnds::CrLf)
                    text += '\r';
            }
            text += c;
        }
        const std::size_t size = text.size();
        const std::size_t vsize = lineEnds_ == LineEnds::CrLf ? size : size + lines;

        char base[96];
        std::snprintf(base, sizeof base, "%010u.M%uP%d.sealgate-bench", 2000000000u + sequence_,
                      sequence_, static_cast<int>(::getpid()));
        ++sequence_;
        std::string name = base;
        if (sizesInName_)
            name += ",S=" + std::to_string(size) + ",W=" + std::to_string(vsize);

        const std::filesystem::path tmp = maildir_ / "tmp" / name;
        const std::filesystem::path dst = maildir_ / "new" / name;
        {
            std::ofstream out(tmp, std::ios::binary);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            if (!out) {
                const std::string why = std::strerror(errno);
                std::error_code ec;
                std::filesystem::remove(tmp, ec);
                throw std::runtime_error("cannot write " + tmp.string() + ": " + why);
            }
        }
        // The server reads mail as nobody when the bench runs as root.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("nobody");
            const group* gr = ::getgrnam("nogroup");
            if (pw && gr && ::chown(tmp.c_str(), pw->pw_uid, gr->gr_gid) != 0)
                throw std::runtime_error("chown " + tmp.string() + ": " + std::strerror(errno));
        }
        if (::rename(tmp.c_str(), dst.c_str()) != 0)
            throw std::runtime_error("rename " + tmp.string() + " to " + dst.string() + ": " +
                                     std::strerror(errno));
        lastVirtualSize_ = vsize;
        return name;
    }

    // The size with CR LF line ends of the message written last.
    std::size_t LastVirtualSize() const { return lastVirtualSize_; }

private:
    std::filesystem::path maildir_;
    bool sizesInName_;
    LineEnds lineEnds_;
    unsigned sequence_ = 0;
    std::size_t lastVirtualSize_ = 0;
};

// The maildir of the test fixture's Dovecot listening on `port` for `user`: the fixture
// writes its config (with the port in the instance name) into /tmp/sealgate-dovecot-*.
// Throws std::runtime_error when no such server is found.
inline std::filesystem::path FixtureMaildir(std::uint16_t port, const std::string& user) {
    const std::string mark = "instance_name = sealgate-test-" + std::to_string(port) + "\n";
    for (const auto& e : std::filesystem::directory_iterator("/tmp")) {
        if (e.path().filename().string().rfind("sealgate-dovecot-", 0) != 0)
            continue;
        std::ifstream in(e.path() / "dovecot.conf");
        const std::string conf((std::istreambuf_iterator<char>(in)), {});
        if (conf.find(mark) != std::string::npos) {
            auto maildir = e.path() / "mail" / user;
            if (std::filesystem::is_directory(maildir / "new"))
                return maildir;
        }
    }
    throw std::runtime_error("no maildir found for the Dovecot on port " + std::to_string(port));
}

} // namespace bench
