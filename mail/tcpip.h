// T_TcpIp: one outgoing TCP connection exchanging text lines. T_Pop3: the POP3 client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

enum TTraceLevel { CommandSent = 0, ReplyReceived = 1, SocketEvent = 2 };
using TTraceProc = std::function<void(const std::string& text, TTraceLevel level)>;

// Transport failure; raised for a host name that cannot be resolved.
class ETcpIpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Declared for protocol failures; raised by nothing.
class EProtocolError : public ETcpIpError {
public:
    using ETcpIpError::ETcpIpError;
};

// A listing line whose parts are not decimal integers: "'%s' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class T_TcpIp {
public:
    T_TcpIp();
    virtual ~T_TcpIp();
    T_TcpIp(const T_TcpIp&) = delete;
    T_TcpIp& operator=(const T_TcpIp&) = delete;

    int SocketHandle = -1;
    std::string Hostname;
    TTraceProc OnTrace;
    std::uint16_t PortNumber = 0;
    std::uint32_t HostAddress = 0xFFFFFFFFu;
    bool InputEnded = false;
    std::string ReceivedData;
    std::vector<char> ReceiveBuffer; // 32,512 octets, used by RunTransfer
    bool Connected = false;

    // A connect that takes longer fails like a refused one; a receive that brings nothing
    // for this long ends the input like a closed connection, and later receives on that
    // socket end at once. A negative value waits without limit.
    int ConnectTimeoutMs = 30000;
    int ReceiveTimeoutMs = 60000;

    virtual void CreateAndConnect(int& handle, std::uint16_t port, std::uint32_t address);
    virtual void RunTransfer();
    virtual void IssueCommand(const std::string& text);
    virtual void OpenConnection();
    virtual void CloseConnection();
    virtual bool ConnectionEnded(int handle);

    void ReleaseSocket(int& handle);
    void ReceiveChunk(int handle, char* buffer, int& count, int size);
    // True when a line arrived (CR dropped, LF ends it); false when the input ended first.
    bool ReadTextLine(int handle, std::string& line);
    void SendOctets(int handle, const char* data, int count);
    void SendString(int handle, const std::string& text);
    int PeerState(int handle); // 0 no socket, 1 not connected, 2 connected, 3 other failure

protected:
    void Trace(const std::string& text, TTraceLevel level);

private:
    // The socket layer's read-ahead: octets taken from the kernel in one large receive for
    // readAheadHandle_ and not yet handed out by ReceiveChunk. Dropped when that socket closes.
    int readAheadHandle_ = -1;
    std::vector<char> readAhead_;
    std::size_t readAheadBegin_ = 0;
    std::size_t readAheadEnd_ = 0;
    // A socket whose receive timed out counts as closed: later receives end at once instead
    // of each waiting out the time-out again.
    int timedOutHandle_ = -1;

    int LayerReceive(int handle, char* buffer, int size);
    void DropReadAhead(int handle);
    void TraceReceived(int count, int handle);
    bool ReadAheadWaiting(int handle) const {
        return handle == readAheadHandle_ && readAheadBegin_ < readAheadEnd_;
    }
    bool TakeReadAhead(int handle, char& octet) {
        if (!ReadAheadWaiting(handle)) {
            return false;
        }
        octet = readAhead_[readAheadBegin_++];
        return true;
    }
};

struct t_reply {
    std::int32_t MessageNumber = 0;
    std::int32_t MessageSize = 0;
    std::string FromText;
    std::string SubjectText;
    std::string ListText;
};

class T_Pop3 : public T_TcpIp {
public:
    T_Pop3();
    ~T_Pop3() override;

    std::string UserName;
    std::string Password;
    std::vector<t_reply> MessageTable;
    std::vector<std::string> HeaderLines;
    // Parallel to HeaderLines after FetchHeaderLines: true only where the TOP reply was
    // positive and read up to its "." line.
    std::vector<bool> HeaderLineWhole;

    bool CheckReply();
    // Connect, greeting, USER, PASS, LIST and the listing. Throws ETcpIpError for a host
    // name that cannot be resolved, EConvertError for a malformed listing line, and
    // ETcpIpError before anything is sent when the user id or password holds CR, LF or NUL.
    void OpenSession();
    void FetchHeaderLines();
    // Sends DELE number. When the session has to be opened anew first, DELE goes out only if
    // the new listing shows the mailbox the verdicts were made on (same numbers and sizes, in
    // order; mail added after them does not matter); a failed login sends none. Once a login
    // showed another mailbox, or ended in an exception before its listing could be compared,
    // no DELE goes out on that session. Returns whether the DELE was sent (also when the
    // server then refused it).
    bool DeleteMessage(std::int32_t number);
    void RetrieveMessage(std::int32_t number);
    void CloseSession();

    void OpenConnection() override;  // OpenSession
    void CloseConnection() override; // CloseSession
    void RunTransfer() override;

private:
    // The listing (number, size) the last FetchHeaderLines gave its header lines for.
    std::vector<std::pair<std::int32_t, std::int32_t>> verdictListing_;
    bool haveVerdictListing_ = false;
    // Set while a fresh login has not shown the mailbox the verdicts were made on; no DELE
    // goes out until a later login shows it or the next FetchHeaderLines.
    bool deletionsBarred_ = false;

    void CheckCredentials() const;
};
