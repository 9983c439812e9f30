// The demo mailbox end to end without the window: its data directory loaded by the core, and
// the core's own passes (the same session, rule, report, log and copies as a real account)
// against the loopback server serving the sample. The expected verdicts come from the
// sample's table of intended verdicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/demo_mailbox.h"
#include "core/filter_core.h"
#include "core/pop3_session_factory.h"
#include "fixtures/core_rig.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"
#include "mail/pop3_server.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A data directory set up as the demo sets it up, and its server.
struct DemoRig : CoreParts<> {
    std::string password = "0123456789abcdef0123456789abcdef";
    LoopbackPop3Server server{DemoServedMailbox(clock.date), DemoUserId, password};
    std::string address = "127.0.0.1:" + std::to_string(server.Port());
    FilterCore core{
        (WriteDemoDataDirectory(dir.Path(), address, password, clock.date, store), dir.Path()),
        store, clock, random};

    DemoRig() {
        core.LoadStampList();
        core.LoadSenderList();
        core.LoadMailingList();
        core.LoadUserSettings();
        core.LoadStampSettings();
        core.LoadConfig();
    }
    void Pass() {
        const PassInput input = core.PreparePass();
        const std::unique_ptr<MailboxSession> session = MakePop3Session(input);
        core.RunPass(*session, true);
    }
};

TEST(DemoMailbox, TheSampleShowsWhatItWasWrittenFor) {
    const std::vector<DemoMessage> sample = DemoMessages(PinnedClock().date);
    EXPECT_GE(sample.size(), 25u);
    EXPECT_LE(sample.size(), 35u);
    const auto accepted = std::count_if(sample.begin(), sample.end(), [](const DemoMessage& m) {
        return m.intended == Verdict::Accept;
    });
    EXPECT_GT(accepted, 5);
    EXPECT_GT(static_cast<long>(sample.size()) - accepted, 5);
    // Unique ids are unique, and every message has a header and a body.
    const std::vector<ServedMessage> served = DemoServedMailbox(PinnedClock().date);
    ASSERT_EQ(served.size(), sample.size());
    for (std::size_t i = 0; i < served.size(); ++i) {
        EXPECT_NE(served[i].content.find("\r\n\r\n"), std::string::npos) << sample[i].name;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(served[i].uniqueId, served[j].uniqueId);
    }
}

TEST(DemoMailbox, TheDataDirectoryIsReadOnlyOnTheLoopbackServerWithThePasswordInTheStore) {
    DemoRig rig;
    EXPECT_FALSE(rig.core.FirstStart());
    EXPECT_EQ(rig.core.User().userId, "demo");
    EXPECT_EQ(rig.core.User().mailServer, rig.address);
    EXPECT_EQ(rig.core.User().operationMode, OperationMode::ReadOnly) << "Read-only first";
    EXPECT_EQ(rig.core.User().password, rig.password);
    EXPECT_EQ(rig.store.Get("demo", rig.address), rig.password);
    EXPECT_EQ(rig.core.SecurityMode(), Security::None);
    EXPECT_EQ(rig.dir.Read("userinfo.cfg").find(rig.password), std::string::npos);
    const DemoLists lists = DemoTrustedLists(rig.clock.date);
    EXPECT_EQ(rig.core.Senders().Count(), lists.senders.size());
    EXPECT_EQ(rig.core.MailingLists().Count(), lists.mailingLists.size());
    EXPECT_EQ(rig.core.Stamps().Entries(), lists.stamps);
}

TEST(DemoMailbox, ReadOnlyReportsTheIntendedVerdictsThenNormalDeletesTheRejected) {
    DemoRig rig;
    const std::vector<DemoMessage> sample = DemoMessages(rig.clock.date);

    rig.Pass();
    const std::vector<ReportEntry>& report = rig.core.Report();
    ASSERT_EQ(report.size(), sample.size());
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const DemoMessage& message = sample[i];
        EXPECT_EQ(VerdictWord(report[i].verdict), std::string(VerdictWord(message.intended)))
            << message.name << ": " << ReportLine(report[i]);
        EXPECT_EQ(report[i].subjectText, message.shownSubject) << message.name;
        EXPECT_NE(Lower(report[i].fromText).find(message.senderAddress), std::string::npos)
            << message.name << ": " << report[i].fromText;
    }
    EXPECT_EQ(rig.server.MessageCount(), sample.size()) << "Read-only deletes nothing";

    // The user switches to Normal: the rejected messages go, each copied first.
    UserSettings normal = rig.core.User();
    normal.operationMode = OperationMode::Normal;
    rig.core.SaveUserSettings(normal);
    rig.core.ClearReport(); // as the window does when the mode changes
    rig.Pass();
    std::vector<const DemoMessage*> rejected;
    for (const DemoMessage& message : sample) {
        if (message.intended == Verdict::Reject)
            rejected.push_back(&message);
    }
    ASSERT_EQ(rig.core.Report().size(), rejected.size());
    for (std::size_t i = 0; i < rejected.size(); ++i) {
        const ReportEntry& entry = rig.core.Report()[i];
        EXPECT_EQ(entry.verdict, Verdict::Delete) << rejected[i]->name;
        EXPECT_EQ(entry.subjectText, rejected[i]->shownSubject);
        ASSERT_FALSE(entry.copyFile.empty()) << rejected[i]->name;
        // The copy is the message octet for octet, dot-stuffing undone.
        std::ifstream copy(rig.dir.Path() + "deleted/new/" + entry.copyFile, std::ios::binary);
        std::stringstream text;
        text << copy.rdbuf();
        EXPECT_EQ(text.str(), rejected[i]->content) << rejected[i]->name;
    }
    EXPECT_EQ(rig.core.DeletedCount(), static_cast<std::int64_t>(rejected.size()));
    EXPECT_EQ(rig.server.MessageCount(), sample.size() - rejected.size());
    const std::string log = rig.dir.Read("filter.log");
    EXPECT_NE(log.find("mode=Normal judged=" + std::to_string(sample.size()) +
                       " deleted=" + std::to_string(rejected.size())),
              std::string::npos)
        << log;

    // What is left is all accepted: the next pass deletes nothing more.
    rig.Pass();
    EXPECT_EQ(rig.core.Report().size(), rejected.size()) << "nothing new to report";
    EXPECT_EQ(rig.server.MessageCount(), sample.size() - rejected.size());
}

} // namespace
