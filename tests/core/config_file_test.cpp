// sealgate.conf: reading the keys, refusing what cannot be read, keeping every other line on
// a rewrite, and the window's security and certificate commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_file.h"
#include "core/filter_core.h"
#include "core/text_file.h"
#include "fixtures/core_rig.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

using ::testing::HasSubstr;

namespace {

// Checks sealgate.conf at three levels. Parsing and reading turn text into a ProgramConfig or
// throw a ConfigError; Set changes one key in the text; and a FilterCore works on real files in a
// temporary directory. Most tests walk a table whose row name is attached to each failure. The
// core tests write their files first, then build the core and load, and compare the file's bytes
// afterwards, because what is left untouched matters as much as what is changed.
const std::string Fingerprint =
    "AB:CD:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:"
    "89:AB";

// One text and the settings it must give. Each row states all of them, so a key that disturbs
// another one's default is caught.
struct ReadRow {
    const char* name;
    std::string text;
    Security security;
    // Tells a written "security = none" from a missing line; both read as Security::None.
    bool securityGiven;
    std::string fingerprint;
    int days;
    int maxKb;
};

// A trust names the server it was made for; one stored before that holds for any server.
TEST(ConfigFileRead, FingerprintAndItsServer) {
    struct Row {
        const char* name;
        std::string value;
        std::string fingerprint; // empty: refused
        std::string server;
    };
    // Two forms are accepted: the fingerprint alone, or host:port, a blank and the fingerprint.
    // The brackets in [::1]:1110 keep the colons of the address apart from the one before the
    // port. "AB:CD" is refused for having 2 bytes where SHA-256 has 32.
    const std::vector<Row> rows = {
        {"with its server", "pop.example.org:995 " + Fingerprint, Fingerprint,
         "pop.example.org:995"},
        {"IPv6 server", "[::1]:1110 " + Fingerprint, Fingerprint, "[::1]:1110"},
        {"stored without a server", Fingerprint, Fingerprint, ""},
        {"server without a port", "pop.example.org " + Fingerprint, "", ""},
        {"two words before it", "a:1 b:2 " + Fingerprint, "", ""},
        {"server without a fingerprint", "pop.example.org:995 AB:CD", "", ""},
    };
    for (const Row& row : rows) {
        const ConfigFile file = ConfigFile::Parse("tls_fingerprint = " + row.value + "\r\n");
        // A refused value yields no config, so there is nothing further to compare for this row.
        if (row.fingerprint.empty()) {
            EXPECT_THROW(ReadProgramConfig(file, "x.conf"), ConfigError) << row.name;
            continue;
        }
        const ProgramConfig config = ReadProgramConfig(file, "x.conf");
        // The server is split off: the fingerprint field holds the bare fingerprint in both
        // accepted forms.
        EXPECT_EQ(config.tlsFingerprint, row.fingerprint) << row.name;
        EXPECT_EQ(config.tlsFingerprintServer, row.server) << row.name;
    }
}

TEST(ConfigFileRead, KeysAndDefaults) {
    // The same fingerprint in small letters; its row expects the upper-case one back, so the two
    // spellings compare equal once read.
    std::string lower = Fingerprint;
    for (char& c : lower) {
        // tolower is undefined for negative values other than EOF, and char may be signed, hence
        // the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Without their lines the days are 30 and the size 10240; a written 0 is kept as 0 and not
    // taken for missing. Lines may end in CRLF or LF alone, and blanks around the equals sign are
    // optional. With "security = tls" before "security = none" the result is Tls.
    const std::vector<ReadRow> rows = {
        {"empty file", "", Security::None, false, "", 30, 10240},
        {"comments and blank lines", "# a comment\r\n\r\n   # indented\r\n", Security::None, false,
         "", 30, 10240},
        {"every key",
         "security = tls\r\ntls_fingerprint = " + Fingerprint +
             "\r\nkeep_deleted_days = 0\r\nkeep_deleted_max_kb = 99\r\n",
         Security::Tls, true, Fingerprint, 0, 99},
        {"starttls without blanks", "security=starttls\n", Security::StartTls, true, "", 30, 10240},
        {"none said", "security = none\r\n", Security::None, true, "", 30, 10240},
        {"lower-case fingerprint read in upper case", "tls_fingerprint = " + lower + "\r\n",
         Security::None, false, Fingerprint, 30, 10240},
        {"empty fingerprint", "tls_fingerprint =\r\n", Security::None, false, "", 30, 10240},
        {"unknown keys ignored", "colour = blue\r\nsecurity = tls\r\n", Security::Tls, true, "", 30,
         10240},
        {"the first of two lines counts", "security = tls\r\nsecurity = none\r\n", Security::Tls,
         true, "", 30, 10240},
    };
    for (const ReadRow& row : rows) {
        const ProgramConfig config = ReadProgramConfig(ConfigFile::Parse(row.text), "x.conf");
        EXPECT_EQ(config.security, row.security) << row.name;
        // Checked apart from the value, since the value alone cannot show whether the line was
        // there.
        EXPECT_EQ(config.securityGiven, row.securityGiven) << row.name;
        EXPECT_EQ(config.tlsFingerprint, row.fingerprint) << row.name;
        EXPECT_EQ(config.keepDeleted.days, row.days) << row.name;
        EXPECT_EQ(config.keepDeleted.maxKb, row.maxKb) << row.name;
    }
}

// A text that must be refused, with the message it must give.
struct RefusedRow {
    const char* name;
    const char* text;
    const char* expected; // the whole error text
};

// POP3 stays the protocol unless the file says imap, so a file without these keys keeps its
// meaning. The IMAP settings have their defaults even then.
TEST(ConfigFileRead, ImapKeysAndTheirDefaults) {
    struct Row {
        const char* name;
        std::string text;
        MailProtocol protocol;
        std::string folder;
        std::string rejectFolder;
        ImapRejectAction reject;
    };
    // An empty imap_reject_folder is a valid value and stays empty in the config, whereas an empty
    // imap_folder is refused in the table of errors below.
    const Row rows[] = {
        {"nothing said: POP3 as before", "security = tls\r\n", MailProtocol::Pop3, "INBOX", "",
         ImapRejectAction::Move},
        {"imap with the defaults", "protocol = imap\r\n", MailProtocol::Imap, "INBOX", "",
         ImapRejectAction::Move},
        {"every key",
         "protocol = imap\r\nimap_folder = Lists/Work\r\nimap_reject_folder = Spam box\r\n"
         "imap_reject = delete\r\n",
         MailProtocol::Imap, "Lists/Work", "Spam box", ImapRejectAction::Delete},
        {"empty reject folder: found on the server", "imap_reject_folder =\r\n", MailProtocol::Pop3,
         "INBOX", "", ImapRejectAction::Move},
        {"pop3 said", "protocol = pop3\r\nimap_reject = move\r\n", MailProtocol::Pop3, "INBOX", "",
         ImapRejectAction::Move},
    };
    for (const Row& row : rows) {
        const ProgramConfig config = ReadProgramConfig(ConfigFile::Parse(row.text), "x.conf");
        EXPECT_EQ(row.protocol, config.protocol) << row.name;
        EXPECT_EQ(row.folder, config.imap.folder) << row.name;
        EXPECT_EQ(row.rejectFolder, config.imap.rejectFolder) << row.name;
        EXPECT_EQ(row.reject, config.imap.reject) << row.name;
    }
}

// The user mends the file from this message, so its whole text is compared: path, line, key, the
// value as written and what was expected. Lines count from 1 and comments count too: "# first"
// puts the bad security line at 2.
TEST(ConfigFileRead, AValueThatCannotBeReadIsAnErrorNamingFileLineAndValue) {
    // Words are case-sensitive: 'TLS' is refused though 'tls' is read. The number with twenty
    // digits fits no int and must come back in the message as typed, not wrapped or cut to the
    // limit.
    const std::vector<RefusedRow> rows = {
        {"unknown security word", "# first\r\nsecurity = ssl\r\n",
         "/d/sealgate.conf, line 2: security = 'ssl' cannot be read (expected none, starttls or "
         "tls)"},
        {"security in capitals", "security = TLS\r\n",
         "/d/sealgate.conf, line 1: security = 'TLS' cannot be read (expected none, starttls or "
         "tls)"},
        {"fingerprint too short", "tls_fingerprint = AB:CD\r\n",
         "/d/sealgate.conf, line 1: tls_fingerprint = 'AB:CD' cannot be read (expected a SHA-256 "
         "fingerprint such as AB:CD:..., or nothing)"},
        {"negative days", "keep_deleted_days = -1\r\n",
         "/d/sealgate.conf, line 1: keep_deleted_days = '-1' cannot be read (expected a whole "
         "number from 0 to 36500)"},
        {"size with a unit", "keep_deleted_max_kb = 10MB\r\n",
         "/d/sealgate.conf, line 1: keep_deleted_max_kb = '10MB' cannot be read (expected a "
         "whole number from 0 to 16777216)"},
        {"empty number", "keep_deleted_days =\r\n",
         "/d/sealgate.conf, line 1: keep_deleted_days = '' cannot be read (expected a whole "
         "number from 0 to 36500)"},
        {"number past any int", "keep_deleted_days = 99999999999999999999\r\n",
         "/d/sealgate.conf, line 1: keep_deleted_days = '99999999999999999999' cannot be read "
         "(expected a whole number from 0 to 36500)"},
        {"unknown protocol", "protocol = IMAP4\r\n",
         "/d/sealgate.conf, line 1: protocol = 'IMAP4' cannot be read (expected pop3 or imap)"},
        {"reject action misspelt", "imap_reject = junk\r\n",
         "/d/sealgate.conf, line 1: imap_reject = 'junk' cannot be read (expected move or "
         "delete)"},
        {"empty folder", "imap_folder =\r\n",
         "/d/sealgate.conf, line 1: imap_folder = '' cannot be read (expected a folder name in "
         "printable ASCII)"},
        {"folder beyond ASCII", "imap_reject_folder = Unerw\xC3\xBCnscht\r\n",
         "/d/sealgate.conf, line 1: imap_reject_folder = 'Unerw\xC3\xBCnscht' cannot be read "
         "(expected a folder name in printable ASCII, or nothing)"},
        {"line without equals sign", "security = tls\r\nfingerprint AB\r\n",
         "/d/sealgate.conf, line 2: 'fingerprint AB' cannot be read (expected key = value or a "
         "# comment)"},
    };
    for (const RefusedRow& row : rows) {
        // Caught by hand because EXPECT_THROW would check only the type, not the text. Parse is
        // inside the try as well, so it does not matter which of the two calls refuses a line.
        try {
            ReadProgramConfig(ConfigFile::Parse(row.text), "/d/sealgate.conf");
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << row.name << ": read without an error";
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), row.expected) << row.name;
        }
    }
}

// A key already there is replaced on its own line, a new one goes to the end: security stays
// second and tls_fingerprint comes fourth. The unknown "future" line survives. The text comes out
// with CRLF throughout, though the comment line came in with LF, and the blanks after "none" go
// with the old value.
TEST(ConfigFileWrite, SetKeepsEveryOtherLineInPlace) {
    ConfigFile file = ConfigFile::Parse("# my settings\nsecurity = none  \r\nfuture = 1\r\n");
    file.Set("security", "tls");
    file.Set("tls_fingerprint", Fingerprint);
    EXPECT_EQ(file.Text(), "# my settings\r\nsecurity = tls\r\nfuture = 1\r\ntls_fingerprint = " +
                               Fingerprint + "\r\n");
}

// What a core needs; each test makes its core once the files are in place.
using ConfigRig = CoreParts<>;

// A first start takes TLS, but writes it only with the confirmed User Information: a
// cancelled first start leaves no file behind.
TEST(ConfigInTheCore, FirstStartWritesTlsAndLaterStartsKeepWhatIsThere) {
    struct Row {
        const char* name;
        // Whether userinfo.cfg exists is what tells an older set-up from a first start.
        bool userInfoExists;
        const char* before; // nullptr: no sealgate.conf
        Security security;
        // The exact file at the end: after saving on a first start, after loading alone otherwise.
        const char* after;
    };
    // TLS is chosen only when it is a first start and the file says nothing of security. An
    // explicit "none" is kept, and an older set-up without the line stays at None, so its
    // connection does not change by itself.
    const std::vector<Row> rows = {
        {"first start, no file", false, nullptr, Security::Tls, "security = tls\r\n"},
        {"first start keeps other lines", false, "# mine\r\nkeep_deleted_days = 3\r\n",
         Security::Tls, "# mine\r\nkeep_deleted_days = 3\r\nsecurity = tls\r\n"},
        {"first start with security said", false, "security = none\r\n", Security::None,
         "security = none\r\n"},
        {"older set-up, no file: created empty", true, nullptr, Security::None, ""},
        {"older set-up, no security line", true, "future = x\r\n", Security::None,
         "future = x\r\n"},
    };
    for (const Row& row : rows) {
        ConfigRig rig;
        if (row.userInfoExists) {
            // An empty file is enough: its presence counts here, not its content.
            rig.dir.Write("userinfo.cfg", "");
        }
        // nullptr leaves the file out altogether, so the load has to create it.
        if (row.before) {
            rig.dir.Write("sealgate.conf", row.before);
        }
        // Built only now, with the row's files already in the directory.
        FilterCore core(rig.dir.Path(), rig.store, rig.clock, rig.random);
        EXPECT_EQ(core.FirstStart(), !row.userInfoExists) << row.name;
        core.LoadConfig();
        // On a first start TLS already holds in memory here, while the file does not have it yet.
        EXPECT_EQ(core.Config().security, row.security) << row.name;
        if (!row.userInfoExists) {
            // Created empty for the user to edit; the first start's choice is written only
            // with its confirmed settings.
            EXPECT_EQ(rig.dir.Read("sealgate.conf"), row.before ? row.before : "") << row.name;
            UserSettings typed{"ann", "pw", "pop.example.org", 3, OperationMode::ReadOnly};
            // Confirming the settings writes the pending security line and ends the first start.
            core.SaveUserSettings(typed);
            EXPECT_FALSE(core.FirstStart()) << row.name;
        }
        // For an older set-up this shows that loading added nothing, not even a default.
        EXPECT_EQ(rig.dir.Read("sealgate.conf"), row.after) << row.name;
    }
}

// A key this version does not read (a typo, or a setting of another version) is kept in the
// file, and named at start in the status and in filter.log, so it cannot change silently
// how the program connects; a value that cannot be read is named the same way.
TEST(ConfigInTheCore, UnknownKeysAndUnreadableValuesAreNamedAtStart) {
    ConfigRig rig;
    // With userinfo.cfg present this is no first start, so no TLS choice mixes with what the file
    // says.
    rig.dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n3\r\n1\r\n");
    rig.dir.Write("sealgate.conf",
                  "security = tls\r\nprotocoll = imap\r\nimap_rejekt_folder = J\r\n");
    FilterCore core(rig.dir.Path(), rig.store, rig.clock, rig.random);
    core.LoadUserSettings();
    core.LoadConfig();
    const std::string path = rig.dir.File("sealgate.conf");
    // One entry for each unknown key, in file order, with the full path and the line it stands on.
    const std::vector<std::string> expected = {
        path + ", line 2: 'protocoll' is not a setting this version knows; it is ignored",
        path + ", line 3: 'imap_rejekt_folder' is not a setting this version knows; it is ignored",
    };
    EXPECT_EQ(core.ConfigProblems(), expected);
    // The good line still takes effect: an unknown key is reported and does not stop the load.
    EXPECT_EQ(core.Config().security, Security::Tls);
    // The status is checked for the first problem, the tooltip for the second.
    EXPECT_THAT(core.Texts().status, HasSubstr("'protocoll' is not a setting"));
    EXPECT_THAT(core.Texts().statusToolTip, HasSubstr("'imap_rejekt_folder'"));
    // "protocoll = imap" must not be taken as protocol, so the default remains.
    EXPECT_EQ(core.Config().protocol, MailProtocol::Pop3) << "a misspelt key changed the protocol";
    const std::string log = rig.dir.Read("filter.log");
    // The match runs from the blank before "settings:" to the line end, leaving only what precedes
    // it in the log line open.
    EXPECT_THAT(log, HasSubstr(" settings: " + expected[0] + "\r\n"));
    EXPECT_THAT(log, HasSubstr(" settings: " + expected[1] + "\r\n"));
    // Loading the same file again does not log the same lines again.
    core.LoadConfig();
    // The whole log is compared, so even one repeated line would fail.
    EXPECT_EQ(rig.dir.Read("filter.log"), log);

    // Now a known key with a value that cannot be read: unlike an unknown key, this makes the load
    // throw.
    rig.dir.Write("sealgate.conf", "security = tsl\r\n");
    EXPECT_THROW(core.LoadConfig(), ConfigError);
    // One entry, not three: the problems of the earlier file are replaced, not added to. ASSERT,
    // because the next line reads element 0.
    ASSERT_EQ(core.ConfigProblems().size(), 1u);
    EXPECT_THAT(core.ConfigProblems()[0], HasSubstr("security = 'tsl' cannot be read"));
    EXPECT_THAT(rig.dir.Read("filter.log"), HasSubstr("security = 'tsl' cannot be read"));
}

// Follows one core through setting, replacing and clearing a trusted certificate. After each
// change the file or the next pass's input is checked, with no separate save in between.
TEST(ConfigInTheCore, SecurityAndTrustedCertificateAreWrittenAtOnceAndReachThePass) {
    ConfigRig rig;
    rig.dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org:995\r\n3\r\n0\r\n");
    rig.dir.Write("sealgate.conf", "# kept\r\nsomething_new = yes\r\n");
    FilterCore core(rig.dir.Path(), rig.store, rig.clock, rig.random);
    core.LoadUserSettings();
    core.LoadConfig();

    // The file has no security line yet, so this appends one; the fingerprint then lands after it,
    // which gives the order expected below.
    core.SetSecurity(Security::StartTls);
    // Blanks around a pasted fingerprint are dropped before it is stored. Without a second
    // argument no server is written with it.
    core.TrustCertificate(" " + Fingerprint + " ");
    EXPECT_EQ(rig.dir.Read("sealgate.conf"), "# kept\r\nsomething_new = yes\r\nsecurity = "
                                             "starttls\r\ntls_fingerprint = " +
                                                 Fingerprint + "\r\n");
    // The pass input joins both files: the server with its port from userinfo.cfg, security and
    // fingerprint from sealgate.conf.
    PassInput input = core.PreparePass();
    EXPECT_EQ(input.account.server, "pop.example.org:995");
    EXPECT_EQ(input.account.security, Security::StartTls);
    EXPECT_EQ(input.account.tlsFingerprint, Fingerprint);

    // Two bytes are no SHA-256 fingerprint, so the command refuses them just as reading the file
    // does.
    EXPECT_THROW(core.TrustCertificate("AB:CD"), ConfigError);
    // Trusting again with a server rewrites the same key in the form "host:port fingerprint".
    core.TrustCertificate(Fingerprint, "pop.example.org:995");
    EXPECT_NE(rig.dir.Read("sealgate.conf")
                  .find("tls_fingerprint = pop.example.org:995 " + Fingerprint + "\r\n"),
              std::string::npos);
    // The stored line reaches the pass split into its two parts, server and bare fingerprint.
    EXPECT_EQ(core.PreparePass().account.tlsFingerprintServer, "pop.example.org:995");
    EXPECT_EQ(core.PreparePass().account.tlsFingerprint, Fingerprint);
    // Clearing empties the value but keeps the key's line; an empty value reads back as no
    // fingerprint.
    core.ClearTrustedCertificate();
    EXPECT_EQ(core.Config().tlsFingerprint, "");
    EXPECT_EQ(core.PreparePass().account.tlsFingerprint, "");
    EXPECT_EQ(rig.dir.Read("sealgate.conf"),
              "# kept\r\nsomething_new = yes\r\nsecurity = starttls\r\ntls_fingerprint = \r\n");
}

// With "tsl" in the file the wanted security is unknown, so no pass may be prepared on a guess.
// Changing a setting is refused too, since a rewrite could hide the mistake the user has to mend.
TEST(ConfigInTheCore, AnUnreadableFileStopsEveryPassUntilItIsMendedAndIsNeverRewritten) {
    ConfigRig rig;
    rig.dir.Write("userinfo.cfg", "");
    rig.dir.Write("sealgate.conf", "security = tsl\r\n");
    FilterCore core(rig.dir.Path(), rig.store, rig.clock, rig.random);
    EXPECT_THROW(core.LoadConfig(), ConfigError);
    EXPECT_THROW(core.PreparePass(), ConfigError);
    // Setting the very key that is wrong is no exception; the next line shows that the file kept
    // its bytes.
    EXPECT_THROW(core.SetSecurity(Security::Tls), ConfigError);
    EXPECT_EQ(rig.dir.Read("sealgate.conf"), "security = tsl\r\n");

    rig.dir.Write("sealgate.conf", "security = tls\r\n");
    // No LoadConfig comes between the mended file and this call: PreparePass reads the file again
    // itself, so mending it is enough and no restart is needed.
    EXPECT_EQ(core.PreparePass().account.security, Security::Tls);
}

} // namespace
