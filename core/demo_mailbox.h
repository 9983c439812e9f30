// The demo mailbox: a sample of thirty messages written to show the filter at work, the
// trusted lists that go with it, and a data directory set up to filter it. Nothing here
// touches the network; the server that serves the sample is mail/pop3_server.
#pragma once

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/credential_store.h"
#include "core/filter_rule.h"
#include "mail/pop3_server.h"

struct DemoMessage {
    std::string name;          // what the message shows, e.g. "trusted sender, encoded subject"
    Verdict intended;          // Accept or Reject under the demo's lists
    std::string shownSubject;  // the subject as the report shows it: decoded, unfolded
    std::string senderAddress; // the address the report's From text names
    std::string content;       // the whole message, CR LF line ends
};

// The demo's trusted lists: three senders, two mailing lists, one current stamp. The
// stamps in the sample are dated from today: one expires in 30 days, one expired a week ago
// (and is no longer in the list).
struct DemoLists {
    std::vector<std::string> senders;
    std::vector<std::string> mailingLists;
    std::vector<std::string> stamps;
};
DemoLists DemoTrustedLists(CalendarDate today);

// The sample, in the mailbox's order, each with the verdict it was written to get.
std::vector<DemoMessage> DemoMessages(CalendarDate today);
// The same as the server serves it, with unique ids.
std::vector<ServedMessage> DemoServedMailbox(CalendarDate today);

// New mail for a stamp the user made during the demo: a reader who found it in the
// signature writes, so the effect of a new stamp shows in the next pass. Accepted while the
// stamp is current.
DemoMessage DemoReplyCarrying(const std::string& stampEntry, CalendarDate today);

// The demo account: a password of 128 random bits in hexadecimal, drawn afresh for each run.
std::string DrawDemoPassword(RandomSource& random);

// Fills an empty data directory (ending with '/') for the demo: userinfo.cfg (user "demo",
// the server as given, a one-minute timer, Read-only), sealgate.conf (plain POP3, which is
// all the loopback server speaks), the three lists; the password goes into store. Throws
// FileError and what store raises.
void WriteDemoDataDirectory(const std::string& dataDir, const std::string& server,
                            const std::string& password, CalendarDate today,
                            CredentialStore& store);

inline constexpr const char* DemoUserId = "demo";
