// Two minimal POP3 clients, the floors a real client is measured against: raw blocking
// socket on 127.0.0.1, replies read through a 64 KiB buffer, nothing else of ours.
//
// Both do USER, PASS, LIST, TOP n 1 for every message from the last to the first; for the
// messages asked for, RETR with each kept as a synced Maildir file (when given a folder;
// the syncs batched after the last RETR), then DELE; QUIT. The sequential one sends a command and
// waits for its reply; the pipelined one writes each step's commands in one write (TOPs; RETRs;
// DELEs with the QUIT), from a thread of its own while it reads the replies in order, so neither
// side can block the other however long the step.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

struct FloorRequest {
    std::uint16_t port = 0; // on 127.0.0.1
    std::string user;
    std::string password;
    std::vector<std::size_t> toDelete; // message numbers, any order
    // A Maildir folder (with tmp/ and new/) for a copy of each message before its DELE; empty:
    // no RETR and no copies.
    std::string copyFolder;
    // Pipelined client only: at most this many commands outstanding, refilled at half; 0
    // sends every command of a step in one write.
    std::size_t window = 0;
};

struct FloorOutcome {
    std::size_t messages = 0;    // entries in the LIST reply
    std::size_t listedBytes = 0; // the sizes in the LIST reply, added up
    std::size_t topBytes = 0;    // header lines received, with CR LF, dot-stuffing undone
    std::size_t refused = 0;     // TOP, RETR or DELE answered -ERR
    std::size_t deleted = 0;     // DELE answered +OK
    std::size_t copied = 0;      // messages kept as synced files before their DELE
    std::uint64_t digest = 0;    // of every header line, in order: both clients must agree
};

// One POP3 connection: a blocking socket and a buffered line reader.
class FloorConnection {
public:
    // Connects to 127.0.0.1:port. Throws std::runtime_error (with strerror) on failure.
    explicit FloorConnection(std::uint16_t port) {
        if (port == 110 || port == 995)
            throw std::runtime_error("floor client: refusing port " + std::to_string(port));
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            const std::string why = std::strerror(errno);
            if (fd_ >= 0)
                ::close(fd_);
            throw std::runtime_error("floor client: connect to 127.0.0.1:" + std::to_string(port) +
                                     ": " + why);
        }
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~FloorConnection() { ::close(fd_); }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // Writes all of text. Throws std::runtime_error when the connection is lost.
    void Send(const std::string& text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const ssize_t put = ::send(fd_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                throw std::runtime_error(std::string("floor client: send: ") +
                                         std::strerror(errno));
            at += static_cast<std::size_t>(put);
        }
    }

    // The next line without its CR LF. Throws std::runtime_error when the connection ends.
    void ReadLine(std::string& line) {
        line.clear();
        for (;;) {
            if (pos_ == end_) {
                const ssize_t got = ::recv(fd_, buf_.data(), buf_.size(), 0);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    throw std::runtime_error(got == 0 ? "floor client: connection closed"
                                                      : std::string("floor client: recv: ") +
                                                            std::strerror(errno));
                pos_ = 0;
                end_ = static_cast<std::size_t>(got);
            }
            const char* start = buf_.data() + pos_;
            const void* lf = std::memchr(start, '\n', end_ - pos_);
            if (lf) {
                const std::size_t n =
                    static_cast<std::size_t>(static_cast<const char*>(lf) - start);
                line.append(start, n);
                pos_ += n + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return;
            }
            line.append(start, end_ - pos_);
            pos_ = end_;
        }
    }

    // Reads a status line; true for +OK.
    bool Status() {
        ReadLine(line_);
        return line_.rfind("+OK", 0) == 0;
    }
    const std::string& LastLine() const { return line_; }

    // Sends one command and reads its status line; true for +OK.
    bool Command(const std::string& command) {
        Send(command + "\r\n");
        return Status();
    }

    // Reads a multi-line body up to ".", calling onLine for each line, dot-stuffing undone.
    template <typename OnLine> void ReadBlock(OnLine&& onLine) {
        for (;;) {
            ReadLine(line_);
            if (line_ == ".")
                return;
            onLine(line_[0] == '.' ? std::string_view(line_).substr(1) : std::string_view(line_));
        }
    }

private:
    int fd_ = -1;
    std::vector<char> buf_ = std::vector<char>(65536);
    std::size_t pos_ = 0, end_ = 0;
    std::string line_;
};

namespace floor_detail {

inline void Mix(std::uint64_t& digest, std::string_view line) {
    // FNV-1a over the line and its end, so both clients' transcripts compare in one number.
    for (unsigned char c : line) {
        digest ^= c;
        digest *= 1099511628211ull;
    }
    digest ^= '\n';
    digest *= 1099511628211ull;
}

inline void Login(FloorConnection& c, const FloorRequest& request, FloorOutcome& out) {
    if (!c.Status())
        throw std::runtime_error("floor client: greeting: " + c.LastLine());
    if (!c.Command("USER " + request.user))
        throw std::runtime_error("floor client: USER refused: " + c.LastLine());
    if (!c.Command("PASS " + request.password))
        throw std::runtime_error("floor client: PASS refused");
    if (!c.Command("LIST"))
        throw std::runtime_error("floor client: LIST refused: " + c.LastLine());
    c.ReadBlock([&](std::string_view line) {
        ++out.messages;
        const auto space = line.find(' ');
        if (space != std::string_view::npos)
            out.listedBytes +=
                std::strtoull(std::string(line.substr(space + 1)).c_str(), nullptr, 10);
    });
}

inline void ReadTop(FloorConnection& c, FloorOutcome& out) {
    if (!c.Status()) {
        ++out.refused;
        return;
    }
    c.ReadBlock([&](std::string_view line) {
        out.topBytes += line.size() + 2;
        Mix(out.digest, line);
    });
}

inline void ReadDele(FloorConnection& c, FloorOutcome& out) {
    if (c.Status())
        ++out.deleted;
    else
        ++out.refused;
}

inline std::vector<std::size_t> Deletions(const FloorRequest& request) {
    std::vector<std::size_t> d = request.toDelete;
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
    return d;
}

inline std::string Errno(const std::string& what) {
    return "floor client: " + what + ": " + std::strerror(errno);
}

// Copies as a Maildir delivery keeps them, with the syncs as cheap as the rule allows: each
// written into tmp/ as it arrives (its writeback started at once); after the last, every
// file synced, then every one renamed into new/ (a rename between two syncs costs a journal
// commit each), then new/ synced once, before any DELE goes out.
class CopyWriter {
public:
    explicit CopyWriter(std::string folder) : folder_(std::move(folder)) {}

    void Keep(const std::string& content) {
        std::string name = std::to_string(::time(nullptr)) + ".F" + std::to_string(::getpid()) +
                           "_" + std::to_string(++serial_) + ".floor";
        const std::string tmp = folder_ + "tmp/" + name;
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error(Errno("open " + tmp));
        std::size_t at = 0;
        while (at < content.size()) {
            const ssize_t put = ::write(fd, content.data() + at, content.size() - at);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                ::close(fd);
                throw std::runtime_error(Errno("write " + tmp));
            }
            at += static_cast<std::size_t>(put);
        }
        // The disk starts on it while the next replies arrive.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (::close(fd) != 0)
            throw std::runtime_error(Errno("close " + tmp));
        written_.push_back(std::move(name));
    }

    void Sync() {
        for (const std::string& name : written_) {
            const std::string tmp = folder_ + "tmp/" + name;
            const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0)
                throw std::runtime_error(Errno("sync " + tmp));
            ::close(fd);
        }
        for (const std::string& name : written_) {
            const std::string tmp = folder_ + "tmp/" + name;
            if (::rename(tmp.c_str(), (folder_ + "new/" + name).c_str()) != 0)
                throw std::runtime_error(Errno("rename " + tmp));
        }
        written_.clear();
        const int fd = ::open((folder_ + "new").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            throw std::runtime_error(Errno("sync " + folder_ + "new"));
        ::close(fd);
    }

private:
    std::string folder_;
    std::size_t serial_ = 0;
    std::vector<std::string> written_;
};

// A RETR reply kept as a copy; a refused one is counted.
inline void ReadRetr(FloorConnection& c, CopyWriter& copies, std::string& message,
                     FloorOutcome& out) {
    if (!c.Status()) {
        ++out.refused;
        return;
    }
    message.clear();
    c.ReadBlock([&](std::string_view line) {
        message += line;
        message += "\r\n";
    });
    copies.Keep(message);
    ++out.copied;
}

// Sends text on a thread of its own while the caller reads the replies, so a step of any
// size goes out in one write without either side waiting on the other's full buffer.
class BackgroundSend {
public:
    BackgroundSend(FloorConnection& c, std::string text)
        : text_(std::move(text)), thread_([this, &c] {
              try {
                  c.Send(text_);
              } catch (const std::exception& e) {
                  failure_ = e.what();
              }
          }) {}
    ~BackgroundSend() {
        if (thread_.joinable())
            thread_.join();
    }
    BackgroundSend(const BackgroundSend&) = delete;
    BackgroundSend& operator=(const BackgroundSend&) = delete;
    // Waits for the write; throws what it failed with.
    void Finish() {
        thread_.join();
        if (!failure_.empty())
            throw std::runtime_error(failure_);
    }

private:
    std::string text_;
    std::string failure_;
    std::thread thread_;
};

// Sends commands (each with its CR LF) and hands each reply to read, in order: all in one
// write for window 0, else at most window outstanding, refilled when half are answered.
template <typename Read>
void PipelineStep(FloorConnection& c, const std::vector<std::string>& commands, std::size_t window,
                  Read&& read) {
    if (window == 0 || window >= commands.size()) {
        std::string all;
        for (const std::string& command : commands)
            all += command;
        BackgroundSend send(c, std::move(all));
        for (std::size_t i = 0; i < commands.size(); ++i)
            read(i);
        send.Finish();
        return;
    }
    std::size_t written = 0;
    std::string batch;
    for (std::size_t answered = 0; answered < commands.size(); ++answered) {
        if (written - answered <= window / 2 && written < commands.size()) {
            batch.clear();
            while (written < commands.size() && written - answered < window)
                batch += commands[written++];
            c.Send(batch);
        }
        read(answered);
    }
}

} // namespace floor_detail

// One command at a time. Throws std::runtime_error when login fails, the connection is
// lost or a copy cannot be written; a refused TOP, RETR or DELE is counted, not thrown.
inline FloorOutcome RunSequentialFloor(const FloorRequest& request) {
    FloorConnection c(request.port);
    FloorOutcome out;
    floor_detail::Login(c, request, out);
    for (std::size_t n = out.messages; n >= 1; --n) {
        c.Send("TOP " + std::to_string(n) + " 1\r\n");
        floor_detail::ReadTop(c, out);
    }
    const std::vector<std::size_t> deletions = floor_detail::Deletions(request);
    if (!request.copyFolder.empty() && !deletions.empty()) {
        floor_detail::CopyWriter copies(request.copyFolder);
        std::string message;
        for (std::size_t n : deletions) {
            c.Send("RETR " + std::to_string(n) + "\r\n");
            floor_detail::ReadRetr(c, copies, message, out);
        }
        copies.Sync();
    }
    for (std::size_t n : deletions) {
        c.Send("DELE " + std::to_string(n) + "\r\n");
        floor_detail::ReadDele(c, out);
    }
    c.Command("QUIT");
    return out;
}

// Every TOP in one write; then every RETR of the messages to delete in one write, each
// kept as a synced file; then every DELE and the QUIT in one write. After the login that is
// three turns, as few as the data allows. request.window bounds the commands outstanding
// instead (the DELEs then go in windows, the QUIT after them). Throws as
// RunSequentialFloor.
inline FloorOutcome RunPipelinedFloor(const FloorRequest& request) {
    FloorConnection c(request.port);
    FloorOutcome out;
    floor_detail::Login(c, request, out);

    std::vector<std::string> commands;
    commands.reserve(out.messages);
    for (std::size_t n = out.messages; n >= 1; --n)
        commands.push_back("TOP " + std::to_string(n) + " 1\r\n");
    floor_detail::PipelineStep(c, commands, request.window,
                               [&](std::size_t) { floor_detail::ReadTop(c, out); });

    const std::vector<std::size_t> deletions = floor_detail::Deletions(request);
    if (!request.copyFolder.empty() && !deletions.empty()) {
        commands.clear();
        for (std::size_t n : deletions)
            commands.push_back("RETR " + std::to_string(n) + "\r\n");
        floor_detail::CopyWriter copies(request.copyFolder);
        std::string message;
        floor_detail::PipelineStep(c, commands, request.window, [&](std::size_t) {
            floor_detail::ReadRetr(c, copies, message, out);
        });
        copies.Sync();
    }

    commands.clear();
    for (std::size_t n : deletions)
        commands.push_back("DELE " + std::to_string(n) + "\r\n");
    const bool quitWithDeletions = request.window == 0;
    if (quitWithDeletions)
        commands.push_back("QUIT\r\n");
    floor_detail::PipelineStep(c, commands, request.window, [&](std::size_t i) {
        if (i < deletions.size())
            floor_detail::ReadDele(c, out);
        else
            c.Status();
    });
    if (!quitWithDeletions)
        c.Command("QUIT");
    return out;
}

// A Maildir folder (tmp/, new/, cur/) for the floors' copies, in a fresh directory under
// /tmp that goes with the object.
class FloorCopyFolder {
public:
    FloorCopyFolder() {
        char tmpl[] = "/tmp/sealgate-bench-floor-XXXXXX";
        if (!::mkdtemp(tmpl))
            throw std::runtime_error(floor_detail::Errno("mkdtemp"));
        path_ = std::string(tmpl) + "/";
        for (const char* sub : {"tmp", "new", "cur"}) {
            if (::mkdir((path_ + sub).c_str(), 0700) != 0)
                throw std::runtime_error(floor_detail::Errno("mkdir " + path_ + sub));
        }
    }
    ~FloorCopyFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    FloorCopyFolder(const FloorCopyFolder&) = delete;
    FloorCopyFolder& operator=(const FloorCopyFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
