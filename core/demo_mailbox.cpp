#include "core/demo_mailbox.h"

#include <cstdio>
#include <utility>

#include "core/config_file.h"
#include "core/settings.h"
#include "core/stamps.h"
#include "core/trusted_list.h"

namespace {

const char* const CurrentStampCode = "Q7MWX4";
const char* const ExpiredStampCode = "H3TPZ9";

std::string StampEntry(const char* code, CalendarDate date) {
    return std::string(code) + " " + FormatStampDate(date);
}

std::string CurrentStamp(CalendarDate today) {
    return StampEntry(CurrentStampCode, AddDays(today, 30));
}

std::string ExpiredStamp(CalendarDate today) {
    return StampEntry(ExpiredStampCode, AddDays(today, -7));
}

// "24 Dec 2026 09:12:00 +0000", daysAgo before today.
std::string MailDate(CalendarDate today, int daysAgo, const char* time) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CalendarDate day = AddDays(today, -daysAgo);
    char text[48];
    std::snprintf(text, sizeof text, "%d %s %04d %s +0000", day.Day, months[day.Month - 1],
                  day.Year, time);
    return text;
}

// headers and body are written with "\n"; the message gets CR LF line ends.
std::string Message(const std::string& headers, const std::string& body) {
    std::string text;
    std::string lines = headers;
    lines += '\n';
    lines += body;
    for (const char c : lines) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

} // namespace

DemoLists DemoTrustedLists(CalendarDate today) {
    DemoLists lists;
    lists.senders = {"anna.berg@example.org", "tom.okafor@example.net",
                     "appointments@dental.example.com"};
    lists.mailingLists = {"gardening@lists.example.org", "announce@lists.example.com"};
    lists.stamps = {CurrentStamp(today)};
    return lists;
}

std::vector<DemoMessage> DemoMessages(CalendarDate today) {
    const std::string current = CurrentStamp(today);
    const std::string expired = ExpiredStamp(today);
    int serial = 0;
    // The usual header lines around the ones a message is about.
    auto head = [&](int daysAgo, const std::string& lines) {
        ++serial;
        return lines + "\nDate: " + MailDate(today, daysAgo, "09:12:00") + "\nMessage-ID: <demo-" +
               std::to_string(serial) + "@mail.example.org>" +
               "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n";
    };
    const Verdict accept = Verdict::Accept;
    const Verdict reject = Verdict::Reject;
    std::vector<DemoMessage> messages = {
        {"trusted sender", accept, "Lunch on Friday?", "anna.berg@example.org",
         Message(head(3, "From: Anna Berg <anna.berg@example.org>\nTo: you@example.com\n"
                         "Subject: Lunch on Friday?"),
                 "Are you free on Friday? The new place by the river opens at noon.\n\nAnna\n")},
        {"trusted sender, encoded name and subject", accept, "Grüße aus Köln",
         "anna.berg@example.org",
         Message(head(3, "From: =?UTF-8?Q?Anna_Berg?= <anna.berg@example.org>\n"
                         "To: you@example.com\n"
                         "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?="),
                 "Greetings from the cathedral steps. Back on Sunday.\n")},
        {"trusted sender", accept, "Photos from the weekend", "tom.okafor@example.net",
         Message(head(2, "From: Tom Okafor <tom.okafor@example.net>\nTo: you@example.com\n"
                         "Subject: Photos from the weekend"),
                 "Here are the photos. The one of the lake came out best.\n\nTom\n")},
        {"trusted sender in Reply-To only", accept, "Running late, start without me",
         "tom.okafor@example.net",
         Message(head(1, "From: Tom (phone) <tom.phone@sms.example.net>\n"
                         "Reply-To: tom.okafor@example.net\nTo: you@example.com\n"
                         "Subject: Running late, start without me"),
                 "Train is stuck. Twenty minutes.\n")},
        {"trusted sender, an organisation", accept, "Reminder: check-up on Tuesday",
         "appointments@dental.example.com",
         Message(head(4, "From: Riverside Dental <appointments@dental.example.com>\n"
                         "To: you@example.com\nSubject: Reminder: check-up on Tuesday"),
                 "Your check-up is on Tuesday at 10:30. Reply to move it.\n")},
        {"mailing list in To", accept, "[Gardening] When to plant garlic", "priya@example.com",
         Message(head(5, "From: Priya Raman <priya@example.com>\n"
                         "To: gardening@lists.example.org\n"
                         "Subject: [Gardening] When to plant garlic"),
                 "Is October too late for garlic in a cold frame?\n")},
        {"mailing list in a folded To", accept, "[Gardening] Re: When to plant garlic",
         "lars@example.net",
         Message(head(5, "From: Lars Nygaard <lars@example.net>\n"
                         "To: Gardening circle\n <gardening@lists.example.org>\n"
                         "Subject: [Gardening] Re: When to plant garlic"),
                 "Not too late. Mulch it well.\n")},
        {"mailing list in Cc", accept, "[Gardening] Seed swap on Saturday", "mei@example.org",
         Message(head(2, "From: Mei Chen <mei@example.org>\nTo: priya@example.com\n"
                         "Cc: gardening@lists.example.org\n"
                         "Subject: [Gardening] Seed swap on Saturday"),
                 "Bring what you saved; the library has lent us a room.\n")},
        {"mailing list in Sender", accept, "[Announce] Version 3.2 is out", "releases@example.com",
         Message(head(6, "From: Release team <releases@example.com>\n"
                         "Sender: announce@lists.example.com\nTo: undisclosed-recipients:;\n"
                         "Subject: [Announce] Version 3.2 is out"),
                 "Version 3.2 brings faster start-up and fixes 41 bugs.\n")},
        {"mailing list, folded subject", accept,
         "[Announce] Security update for version 3.1: please upgrade", "releases@example.com",
         Message(head(4, "From: Release team <releases@example.com>\n"
                         "To: announce@lists.example.com\n"
                         "Subject: [Announce] Security update for version 3.1:\n please upgrade"),
                 "A fix for the session handling is out. Please upgrade this week.\n")},
        {"mailing list, base64 encoded subject", accept,
         "[Announce] Call for papers \xE2\x80\x94 deadline in March", "programme@example.com",
         Message(head(1, "From: Programme committee <programme@example.com>\n"
                         "To: announce@lists.example.com\n"
                         "Subject: =?UTF-8?B?W0Fubm91bmNlXSBDYWxsIGZvciBwYXBlcnMg4oCUIGRl?=\n"
                         " =?UTF-8?B?YWRsaW5lIGluIE1hcmNo?="),
                 "Talks of 20 minutes; abstracts of 300 words.\n")},
        {"mailing list, encoded word in a plain subject", accept,
         "[Gardening] Digest \xE2\x80\x94 12 messages", "gardening-owner@lists.example.org",
         Message(head(0, "From: Gardening digest <gardening-owner@lists.example.org>\n"
                         "To: gardening@lists.example.org\n"
                         "Subject: [Gardening] =?UTF-8?Q?Digest_=E2=80=94_12_messages?="),
                 "Today's topics: garlic, seed swap, slugs.\n")},
        {"current stamp from a stranger", accept, "Question about your article " + current,
         "j.weber@example.com",
         Message(head(0, "From: Jonas Weber <j.weber@example.com>\nTo: you@example.com\n"
                         "Subject: Question about your article " +
                             current),
                 "I found your stamp in your signature. May I quote the article?\n")},
        {"trusted sender, lines beginning with a dot", accept, "Notes from the meeting",
         "anna.berg@example.org",
         Message(head(1, "From: Anna Berg <anna.berg@example.org>\nTo: you@example.com\n"
                         "Subject: Notes from the meeting"),
                 "Notes:\n.\n..the budget\n.plan for spring\n.\n")},
        {"expired stamp", reject, "Following up " + expired, "carla@example.net",
         Message(head(2, "From: Carla Diaz <carla@example.net>\nTo: you@example.com\n"
                         "Subject: Following up " +
                             expired),
                 "I wrote last month; is the offer still open?\n")},
        {"a stranger, no stamp", reject, "Hello from the conference", "karl@example.org",
         Message(head(3, "From: Karl Becker <karl@example.org>\nTo: you@example.com\n"
                         "Subject: Hello from the conference"),
                 "We met at the stand. Here is my card.\n")},
        {"spam, lines beginning with a dot", reject, "You have WON 1,000,000 !!!",
         "winner@lottery.example",
         Message(head(0, "From: Prize Department <winner@lottery.example>\n"
                         "To: you@example.com\nSubject: You have WON 1,000,000 !!!"),
                 "Congratulations!!!\n.\n.. claim now ..\n...\nSend your bank details.\n")},
        {"spam, base64 encoded subject", reject,
         "Luxury watches at half price \xE2\x80\x93 only today", "deals@bargains.example",
         Message(head(1,
                      "From: Deals <deals@bargains.example>\nTo: you@example.com\n"
                      "Subject: "
                      "=?UTF-8?B?THV4dXJ5IHdhdGNoZXMgYXQgaGFsZiBwcmljZSDigJMgb25seSB0b2RheQ==?="),
                 "Click here.\n")},
        {"phishing", reject, "Your account has been suspended", "security@bank-alerts.example",
         Message(head(0, "From: Account Security <security@bank-alerts.example>\n"
                         "To: you@example.com\nSubject: Your account has been suspended"),
                 "Confirm your password within 24 hours.\n")},
        {"spam, a fake invoice", reject, "Invoice #48213 overdue", "billing@invoices.example",
         Message(head(2, "From: Billing <billing@invoices.example>\nTo: you@example.com\n"
                         "Subject: Invoice #48213 overdue"),
                 "Open the attachment to pay.\n")},
        {"a stranger, Latin-1 encoded name", reject, "Parcel waiting for you", "joerg@example.com",
         Message(head(1, "From: =?ISO-8859-1?Q?J=F6rg_M=FCller?= <joerg@example.com>\n"
                         "To: you@example.com\nSubject: Parcel waiting for you"),
                 "Your parcel is at the depot.\n")},
        {"spam, pharmacy", reject, "Cheap meds, no prescription", "rx@pharmacy.example",
         Message(head(3, "From: Online Pharmacy <rx@pharmacy.example>\nTo: you@example.com\n"
                         "Subject: Cheap meds, no prescription"),
                 "Order today.\n")},
        {"spam, search ranking", reject, "Page one of search results guaranteed",
         "seo@rank.example",
         Message(head(4, "From: SEO Experts <seo@rank.example>\nTo: you@example.com\n"
                         "Subject: Page one of search results guaranteed"),
                 "We looked at your site.\n")},
        {"a shop's newsletter nobody trusted", reject, "Winter sale: 40% off boots",
         "news@shoes.example",
         Message(head(2, "From: Shoe Shop <news@shoes.example>\nTo: you@example.com\n"
                         "Subject: Winter sale: 40% off boots"),
                 "This week only.\n")},
        {"spam, get rich", reject, "Turn 100 into 10,000 in a week", "profit@coins.example",
         Message(head(1, "From: Crypto Desk <profit@coins.example>\nTo: you@example.com\n"
                         "Subject: Turn 100 into 10,000 in a week"),
                 "No risk.\n")},
        {"no subject at all", reject, "<no subject>", "someone@unknown.example",
         Message(head(5, "From: someone@unknown.example\nTo: you@example.com"), "hi\n")},
        {"header names in lower case", reject, "Undelivered Mail Returned to Sender",
         "mailer-daemon@relay.example",
         Message(head(0, "from: Mail Delivery System <MAILER-DAEMON@relay.example>\n"
                         "to: you@example.com\nsubject: Undelivered Mail Returned to Sender"),
                 "This is the mail system at host relay.example.\n")},
        {"a stranger, folded From", reject, "Invitation: grow your business",
         "events@webinar.example",
         Message(head(3, "From: Growth Webinars\n <events@webinar.example>\n"
                         "To: you@example.com\nSubject: Invitation: grow your business"),
                 "Seats are limited.\n")},
        {"spam, a false booking", reject, "Your reservation is confirmed",
         "no-reply@booking-confirm.example",
         Message(head(1, "From: Hotel Booking <no-reply@booking-confirm.example>\n"
                         "To: you@example.com\nSubject: Your reservation is confirmed"),
                 "Open the link to see your booking.\n")},
        {"a survey", reject, "Two minutes of your time?", "survey@feedback.example",
         Message(head(2, "From: Survey <survey@feedback.example>\nTo: you@example.com\n"
                         "Subject: Two minutes of your time?"),
                 "Tell us how we did.\n")},
    };
    return messages;
}

DemoMessage DemoReplyCarrying(const std::string& stampEntry, CalendarDate today) {
    return {"a reader's reply carrying the new stamp", Verdict::Accept,
            "Re: your signature " + stampEntry, "sam.reader@example.com",
            Message("From: Sam Reader <sam.reader@example.com>\nTo: you@example.com\n"
                    "Subject: Re: your signature " +
                        stampEntry + "\nDate: " + MailDate(today, 0, "12:00:00") +
                        "\nMessage-ID: <reply-" + stampEntry.substr(0, stampEntry.find(' ')) +
                        "@mail.example.com>\n",
                    "I copied the code from your signature, as it asks.\n")};
}

std::vector<ServedMessage> DemoServedMailbox(CalendarDate today) {
    std::vector<ServedMessage> served;
    int number = 0;
    for (DemoMessage& message : DemoMessages(today))
        served.push_back({"demo-" + std::to_string(++number), std::move(message.content)});
    return served;
}

std::string DrawDemoPassword(RandomSource& random) {
    std::string password;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random.Next()));
        password += part;
    }
    return password;
}

void WriteDemoDataDirectory(const std::string& dataDir, const std::string& server,
                            const std::string& password, CalendarDate today,
                            CredentialStore& store) {
    const DataPaths paths = ResolveDataPaths(dataDir);
    const DemoLists lists = DemoTrustedLists(today);
    auto save = [](TrustedList::Kind kind, const std::vector<std::string>& entries,
                   const std::string& path) {
        TrustedList list(kind);
        for (const std::string& entry : entries)
            list.Insert(entry);
        list.Save(path);
    };
    save(TrustedList::Kind::LowerCase, lists.senders, paths.senderList);
    save(TrustedList::Kind::LowerCase, lists.mailingLists, paths.mailingList);
    save(TrustedList::Kind::Stamp, lists.stamps, paths.stampList);

    ConfigFile config;
    config.Set("security", SecurityName(Security::None));
    SaveConfigFile(paths.config, config);

    UserSettings user;
    user.userId = DemoUserId;
    user.password = password;
    user.mailServer = server;
    user.timerIndex = 0;                          // one minute
    user.operationMode = OperationMode::ReadOnly; // until the user switches
    SaveUserSettings(paths.userInfo, user, store);
}
