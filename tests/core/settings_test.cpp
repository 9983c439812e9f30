// The settings files userinfo.cfg and stmpinfo.cfg, their validation and defaults, the data
// paths, and how the password moves between the file, the store and memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/filter_core.h"
#include "core/settings.h"
#include "core/text_file.h"
#include "fixtures/core_rig.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Rig = CoreRig;

// ---------------------------------------------------------------------------------------
// The small rules

TEST(SmallNumber, AcceptsOneToThreeDigitsOnly) {
    struct Row {
        const char* name;
        const char* text;
        bool expected;
    };
    // Only ASCII digits count: the two bytes in the last row lie above 0x7f and are negative where
    // char is signed, so a check that hands plain char to a locale function would not be a sound
    // replacement. The length limit counts digits, not the value, which is why 007 passes and 1000
    // does not.
    const Row rows[] = {
        {"one digit", "0", true},           {"three digits", "999", true},
        {"leading zeros", "007", true},     {"empty", "", false},
        {"four digits", "1000", false},     {"minus sign", "-1", false},
        {"plus sign", "+5", false},         {"inner blank", "1 2", false},
        {"leading blank", " 1", false},     {"letter", "a", false},
        {"digit then letter", "1a", false}, {"non-ascii digit byte", "\xd9\xa1", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsSmallNumber(row.text), row.expected) << row.name;
    }
}

// The line is trimmed first, then has to pass as a small number, and only then is compared with
// the maximum. A failure at either check gives the default, not the nearest allowed value: with a
// maximum of 6 and a default of 3, the text 007 becomes 7 and comes back as 3, not 6.
TEST(ValidatedIndexRule, TrimsThenFallsBackToTheDefault) {
    struct Row {
        const char* name;
        const char* line;
        int maxValue;
        int defaultValue;
        int expected;
    };
    // The literal with control characters is split because a hex escape takes every hex digit that
    // follows it; written in one piece, the 2 would become part of the escape. The inner blank in
    // the last row is not removed, so 1 0 is rejected and never read as 10.
    const Row rows[] = {
        {"plain value", "5", 6, 3, 5},
        {"zero", "0", 6, 3, 0},
        {"largest allowed", "6", 6, 3, 6},
        {"blanks and tabs around", " \t6 \t", 6, 3, 6},
        {"control characters around",
         "\x01"
         "2\x1f",
         6, 3, 2},
        {"leading zeros within range", "002", 6, 3, 2},
        {"leading zeros out of range", "007", 6, 3, 3},
        {"just past the range", "7", 6, 3, 3},
        {"four digits", "1000", 6, 3, 3},
        {"negative", "-1", 6, 3, 3},
        {"letter", "x", 6, 3, 3},
        {"empty", "", 6, 3, 3},
        {"only blanks", "    ", 6, 3, 3},
        {"operation mode 2", "2", 1, 0, 0},
        {"operation mode 1", "1", 1, 0, 1},
        {"digits with inner blank", "1 0", 6, 3, 3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ValidatedIndex(row.line, row.maxValue, row.defaultValue), row.expected)
            << row.name;
    }
}

TEST(TimerTable, IntervalsAndTheTextsTheWindowShows) {
    // The two tables run in parallel by index, each interval being the minutes of its text times
    // 60000: index 3 gives 600000 ms and reads as 10 minutes. A change to one table needs the same
    // change in the other, and the index is what userinfo.cfg keeps, so reordering would alter the
    // meaning of saved files.
    const int expectedMs[] = {60000, 120000, 300000, 600000, 900000, 1800000, 3600000};
    const char* expectedText[] = {"1 minute(s)",  "2 minute(s)",  "5 minute(s)", "10 minute(s)",
                                  "15 minute(s)", "30 minute(s)", "60 minute(s)"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(TimerIntervalFor(i), expectedMs[i]) << "index " << i;
        EXPECT_EQ(TimerSettingText(i), expectedText[i]) << "index " << i;
    }
    // An index outside 0 to 6 throws instead of falling back to the default, so a value read from
    // a file has to be validated before it gets here.
    EXPECT_THROW(TimerIntervalFor(7), std::out_of_range);
    EXPECT_THROW(TimerIntervalFor(-1), std::out_of_range);
    EXPECT_EQ(OperationSettingText(OperationMode::Normal), "Normal");
    EXPECT_EQ(OperationSettingText(OperationMode::ReadOnly), "Read-only");
}

TEST(DataPath, ResolvesAgainstTheDataDirectory) {
    // The directory ends with a slash because the expected results are plain concatenation: a name
    // is appended as it stands and ./ is not folded away.
    const std::string dir = "/opt/sealgate/";
    struct Row {
        const char* name;
        const char* given;
        std::string expected;
    };
    // After trimming, which also takes CR and LF, a backslash or a colon anywhere or a slash at
    // the front makes the text a path of its own, returned unchanged. Everything else goes under
    // the data directory, so sub/mine.txt becomes /opt/sealgate/sub/mine.txt while sub\mine.txt
    // stays as typed.
    const Row rows[] = {
        {"bare name", "mysig.txt", dir + "mysig.txt"},
        {"blanks and tabs trimmed", " \tmysig.txt \r\n", dir + "mysig.txt"},
        {"drive and backslashes", "D:\\sig\\mine.txt", "D:\\sig\\mine.txt"},
        {"backslash alone counts", "sub\\mine.txt", "sub\\mine.txt"},
        {"colon alone counts", "x:mine.txt", "x:mine.txt"},
        {"absolute path", "/home/ann/sig.txt", "/home/ann/sig.txt"},
        {"absolute path trimmed", "  /home/ann/sig.txt ", "/home/ann/sig.txt"},
        {"inner forward slash is no directory part", "sub/mine.txt", dir + "sub/mine.txt"},
        {"relative dot path", "./mine.txt", dir + "./mine.txt"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ResolveDataPath(row.given, dir), row.expected) << row.name;
    }
}

TEST(DataPath, TheEightFilesLieInTheDataDirectory) {
    DataPaths p = ResolveDataPaths("/opt/sealgate/");
    EXPECT_EQ(p.stampList, "/opt/sealgate/stamp.lst");
    EXPECT_EQ(p.senderList, "/opt/sealgate/sender.lst");
    EXPECT_EQ(p.mailingList, "/opt/sealgate/maillist.lst");
    EXPECT_EQ(p.userInfo, "/opt/sealgate/userinfo.cfg");
    EXPECT_EQ(p.stampInfo, "/opt/sealgate/stmpinfo.cfg");
    EXPECT_EQ(p.sig1, "/opt/sealgate/sig1.txt");
    EXPECT_EQ(p.sig2, "/opt/sealgate/sig2.txt");
    EXPECT_EQ(p.defaultSignature, "/opt/sealgate/signatur.txt");
}

TEST(DataPath, ExecutableDirectoryIsWhereTheExecutableLies) {
    std::string dir = ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    // The closing slash lets a file name be appended directly, as the next check does and as the
    // data paths above are built.
    EXPECT_EQ(dir.back(), '/');
    // The name has to match the built test binary. Renaming the test target fails this check even
    // when the directory found is right.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "core_settings_test")) << dir;
}

TEST(Placeholders, HostCanNeverReachARealServer) {
    std::string host = PlaceholderHostName;
    // This has to stop the test when it fails: with a host shorter than eight characters the
    // unsigned subtraction below would wrap around. Asking for more than eight also demands
    // something in front of the suffix, which is itself eight characters long.
    ASSERT_GT(host.size(), 8u);
    // The top-level domain .invalid is reserved and never resolves, so a start with default
    // settings cannot send a login to somebody's server.
    EXPECT_EQ(host.substr(host.size() - 8), ".invalid");
    EXPECT_FALSE(std::string(PlaceholderPassword).empty());
    EXPECT_STREQ(DefaultUserId, "myuserid");
}

// ---------------------------------------------------------------------------------------
// Starting with nothing

// userinfo.cfg is written only by a confirmed User Information, so a start that ends
// before it is a first start again.
TEST(FreshStart, TakesEveryDefaultAndCreatesOnlyTheStampSettings) {
    Rig rig;
    rig.core.LoadUserSettings();
    rig.core.LoadStampSettings();

    // The two loads differ here: the user settings leave no file behind, while the stamp settings
    // create theirs empty. Creating userinfo.cfg during the load would end the first start before
    // the user has confirmed anything.
    EXPECT_FALSE(rig.dir.Exists("userinfo.cfg"));
    EXPECT_TRUE(rig.dir.Exists("stmpinfo.cfg"));
    EXPECT_EQ(rig.dir.Read("stmpinfo.cfg"), "");
    EXPECT_TRUE(rig.core.FirstStart());
    // The mode offered for editing differs from the mode in force: the record checked below still
    // says Normal, and Read-only is only the proposal put before the user.
    EXPECT_EQ(rig.core.SettingsToEdit().operationMode, OperationMode::ReadOnly)
        << "a first start offers Read-only";

    const UserSettings& u = rig.core.User();
    EXPECT_EQ(u.userId, "myuserid");
    EXPECT_EQ(u.password, PlaceholderPassword);
    EXPECT_EQ(u.mailServer, PlaceholderHostName);
    EXPECT_EQ(u.timerIndex, 3);
    EXPECT_EQ(u.operationMode, OperationMode::Normal);

    EXPECT_EQ(rig.core.Texts().userId, "myuserid");
    EXPECT_EQ(rig.core.User().password, PlaceholderPassword);
    EXPECT_EQ(rig.core.Texts().server, PlaceholderHostName);
    EXPECT_EQ(rig.core.Texts().timerSetting, "10 minute(s)");
    EXPECT_EQ(rig.core.Texts().operationSetting, "Normal");

    EXPECT_EQ(rig.core.StampConfig().stampSizeIndex, 3);
    EXPECT_EQ(rig.core.StampConfig().expiryIndex, 3);
    // The path is already resolved to the default file although the signature text below is empty.
    // The text holds what was typed, the path where it leads, and the two must not be mixed up
    // when saving.
    EXPECT_EQ(rig.core.StampConfig().signaturePath, rig.dir.File("signatur.txt"));
    EXPECT_EQ(rig.core.SignatureText(), "");
    EXPECT_EQ(rig.core.SelectedStampText(), "");
    // The placeholder password serves only in memory; putting it in the store would make it look
    // like a real password at the next start.
    EXPECT_TRUE(rig.store.Entries.empty());
}

// Defaults come from loading, not from construction. A timer index of 0 is also a valid setting,
// one minute, so it cannot be used to tell an unloaded record from a loaded one.
TEST(FreshStart, RecordsAreEmptyBeforeLoading) {
    Rig rig;
    EXPECT_EQ(rig.core.User().userId, "");
    EXPECT_EQ(rig.core.User().password, "");
    EXPECT_EQ(rig.core.User().timerIndex, 0);
    EXPECT_EQ(rig.core.StampConfig().stampSizeIndex, 0);
    EXPECT_EQ(rig.core.StampConfig().signaturePath, "");
}

// ---------------------------------------------------------------------------------------
// Reading userinfo.cfg

TEST(UserInfoFile, EveryLineReadAndDefaulted) {
    struct Row {
        const char* name;
        std::string content;
        const char* userId;
        const char* server;
        int timer;
        int storedMode; // as the file says it: 0 Normal, 1 Read-only
    };
    const std::string host = PlaceholderHostName;
    const Row rows[] = {
        {"all five lines", "ann\r\n\r\npop.example.org\r\n5\r\n1\r\n", "ann", "pop.example.org", 5,
         1},
        {"blanks around every value", "  ann \t\r\n\r\n\tpop.example.org \r\n 6 \r\n 1 \r\n", "ann",
         "pop.example.org", 6, 1},
        {"only two lines", "ann\r\n\r\n", "ann", PlaceholderHostName, 3, 0},
        {"last line without its end", "ann\r\n\r\npop.example.org\r\n2\r\n1", "ann",
         "pop.example.org", 2, 1},
        {"empty user id", "\r\n\r\npop.example.org\r\n", "myuserid", "pop.example.org", 3, 0},
        {"user id of blanks", "   \r\n", "myuserid", PlaceholderHostName, 3, 0},
        {"timer out of range", "ann\r\n\r\nh\r\n007\r\n0\r\n", "ann", "h", 3, 0},
        {"timer negative", "ann\r\n\r\nh\r\n-1\r\n0\r\n", "ann", "h", 3, 0},
        {"timer four digits", "ann\r\n\r\nh\r\n1000\r\n0\r\n", "ann", "h", 3, 0},
        {"timer letter", "ann\r\n\r\nh\r\nx\r\n0\r\n", "ann", "h", 3, 0},
        {"timer zero", "ann\r\n\r\nh\r\n0\r\n0\r\n", "ann", "h", 0, 0},
        {"operation mode 2", "ann\r\n\r\nh\r\n1\r\n2\r\n", "ann", "h", 1, 0},
        {"lines after the fifth ignored", "ann\r\n\r\nh\r\n1\r\n1\r\nextra\r\n9\r\n", "ann", "h", 1,
         1},
        {"line feeds alone end lines", "ann\n\nh\n4\n1\n", "ann", "h", 4, 1},
        {"Ctrl-Z ends the text", "ann\r\n\r\nh\x1a\r\n4\r\n1\r\n", "ann", "h", 3, 0},
    };
    for (const Row& row : rows) {
        // Each row gets its own directory and an empty store, so neither a file nor a password can
        // carry over from the row before.
        TempDir dir;
        dir.Write("userinfo.cfg", row.content);
        MemoryCredentialStore store;
        UserSettings u = LoadUserSettings(dir.File("userinfo.cfg"), store);
        EXPECT_EQ(u.userId, row.userId) << row.name;
        EXPECT_EQ(u.mailServer, row.server) << row.name;
        EXPECT_EQ(u.timerIndex, row.timer) << row.name;
        EXPECT_EQ(u.operationMode,
                  row.storedMode == 1 ? OperationMode::ReadOnly : OperationMode::Normal)
            << row.name;
        // No legacy password, so the file is read and left exactly as it was.
        EXPECT_EQ(dir.Read("userinfo.cfg"), row.content) << row.name;
    }
}

TEST(UserInfoFile, PasswordComesFromTheStoreOrIsThePlaceholder) {
    struct Row {
        const char* name;
        std::optional<std::string> stored;
        bool reachable;
        std::string expected;
    };
    const Row rows[] = {
        {"stored password", "s3cret pass", true, "s3cret pass"},
        {"nothing stored", std::nullopt, true, PlaceholderPassword},
        {"empty password stored", "", true, PlaceholderPassword},
        {"store unreachable", "s3cret pass", false, PlaceholderPassword},
    };
    for (const Row& row : rows) {
        TempDir dir;
        dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n");
        MemoryCredentialStore store;
        // The entry is put in while the store still answers and the store is cut off afterwards.
        // The unreachable row therefore has a password that exists but cannot be read, which is a
        // different case from nothing stored.
        if (row.stored) {
            store.Put("ann", "pop.example.org", *row.stored);
        }
        store.Reachable = row.reachable;
        // Declared outside the assertion because the macro runs its statement in a block of its
        // own, and the result is needed after it.
        UserSettings u;
        // A store that cannot be read does not stop a load; the placeholder stands in. Saving
        // behaves differently and reports the failure to its caller.
        ASSERT_NO_THROW(u = LoadUserSettings(dir.File("userinfo.cfg"), store)) << row.name;
        EXPECT_EQ(u.password, row.expected) << row.name;
    }
}

// ---------------------------------------------------------------------------------------
// A cleartext password left on line 2 by an older version

TEST(LegacyPassword, MovesIntoTheStoreAndLeavesTheFile) {
    TempDir dir;
    dir.Write("userinfo.cfg", "ann\r\n  old pass \r\npop.example.org\r\n5\r\n1\r\n");
    MemoryCredentialStore store;
    // An entry for the same account is already there, to show that the password in the file wins
    // over the stored one and replaces it.
    store.Put("ann", "pop.example.org", "stale");

    UserSettings u = LoadUserSettings(dir.File("userinfo.cfg"), store);
    EXPECT_EQ(u.password, "old pass");
    EXPECT_EQ(store.Get("ann", "pop.example.org"), "old pass");
    EXPECT_EQ(dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n5\r\n1\r\n");
    EXPECT_THAT(dir.Names(), ::testing::ElementsAre("userinfo.cfg")); // no temporary left

    // The next start finds it in the store.
    UserSettings again = LoadUserSettings(dir.File("userinfo.cfg"), store);
    EXPECT_EQ(again.password, "old pass");
    EXPECT_EQ(again.userId, "ann");
    EXPECT_EQ(again.mailServer, "pop.example.org");
    EXPECT_EQ(again.timerIndex, 5);
    EXPECT_EQ(again.operationMode, OperationMode::ReadOnly);
}

TEST(LegacyPassword, ShortFileKeepsItsOtherLines) {
    TempDir dir;
    dir.Write("userinfo.cfg", "ann\r\nold pass");
    MemoryCredentialStore store;
    UserSettings u = LoadUserSettings(dir.File("userinfo.cfg"), store);
    EXPECT_EQ(u.password, "old pass");
    // The file has no server line, so the password is filed under the default host. The account is
    // formed from the settings after defaulting, not from the raw lines.
    EXPECT_EQ(store.Get("ann", PlaceholderHostName), "old pass");
    std::vector<std::string> lines = ReadTextLines(dir.File("userinfo.cfg"));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ann");
    // How many empty lines follow the user id is left open; what matters is that none of them has
    // text, so that the missing lines still take their defaults.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], "") << "line " << i + 1;
    }
    // The raw bytes are searched too, so that a remnant the line reader does not return would also
    // be found.
    EXPECT_THAT(dir.Read("userinfo.cfg"), Not(HasSubstr("old pass")));
}

TEST(LegacyPassword, UnreachableStoreLeavesTheFileAndUsesThePassword) {
    TempDir dir;
    const std::string content = "ann\r\nold pass\r\npop.example.org\r\n5\r\n1\r\n";
    dir.Write("userinfo.cfg", content);
    MemoryCredentialStore store;
    store.Reachable = false;

    UserSettings u;
    ASSERT_NO_THROW(u = LoadUserSettings(dir.File("userinfo.cfg"), store));
    EXPECT_EQ(u.password, "old pass");
    EXPECT_EQ(dir.Read("userinfo.cfg"), content);
}

TEST(LegacyPassword, NextSaveMovesItWhenTheStoreIsBack) {
    Rig rig;
    rig.dir.Write("userinfo.cfg", "ann\r\nold pass\r\npop.example.org\r\n5\r\n1\r\n");
    rig.store.Reachable = false;
    rig.core.LoadUserSettings();
    EXPECT_EQ(rig.core.User().password, "old pass");

    rig.store.Reachable = true;
    rig.core.SaveUserSettings(rig.core.User()); // the dialog confirmed unchanged
    EXPECT_EQ(rig.dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n5\r\n1\r\n");
    EXPECT_EQ(rig.store.Get("ann", "pop.example.org"), "old pass");
}

// ---------------------------------------------------------------------------------------
// Writing userinfo.cfg

TEST(SaveUser, WritesFiveLinesTrimmedAndShowsThem) {
    Rig rig;
    rig.core.LoadUserSettings();
    UserSettings dialog;
    dialog.userId = "  ann ";
    // Blanks around the password are trimmed like those of the other texts, but the one inside it
    // is kept: the result is pass word.
    dialog.password = "\t pass word \t";
    dialog.mailServer = " pop.example.org  ";
    dialog.timerIndex = 6;
    dialog.operationMode = OperationMode::ReadOnly;
    rig.core.SaveUserSettings(dialog);

    // The mode is written as a number, 1 for Read-only, and the timer as its index: the 6 here is
    // shown as 60 minutes. The empty second line holds the password's place.
    EXPECT_EQ(rig.dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n6\r\n1\r\n");
    EXPECT_EQ(rig.store.Get("ann", "pop.example.org"), "pass word");
    EXPECT_EQ(rig.core.User().userId, "ann");
    EXPECT_EQ(rig.core.User().password, "pass word");
    EXPECT_EQ(rig.core.User().mailServer, "pop.example.org");
    EXPECT_EQ(rig.core.Texts().userId, "ann");
    EXPECT_EQ(rig.core.User().password, "pass word");
    EXPECT_EQ(rig.core.Texts().server, "pop.example.org");
    EXPECT_EQ(rig.core.Texts().timerSetting, "60 minute(s)");
    EXPECT_EQ(rig.core.Texts().operationSetting, "Read-only");

    // What was saved is what the next start reads.
    Rig next;
    // Copying without options fails if the target exists, so this has to run before anything
    // creates userinfo.cfg in the second directory. The file alone is not enough for the next
    // start: the password travels with the store entries copied below.
    std::filesystem::copy_file(rig.dir.File("userinfo.cfg"), next.dir.File("userinfo.cfg"));
    next.store.Entries = rig.store.Entries;
    next.core.LoadUserSettings();
    EXPECT_EQ(next.core.User().userId, "ann");
    EXPECT_EQ(next.core.User().password, "pass word");
    EXPECT_EQ(next.core.User().mailServer, "pop.example.org");
    EXPECT_EQ(next.core.User().timerIndex, 6);
    EXPECT_EQ(next.core.User().operationMode, OperationMode::ReadOnly);
}

TEST(SaveUser, EmptyTextsAreStoredEmptyAndDefaultOnlyAtTheNextStart) {
    Rig rig;
    rig.core.LoadUserSettings();
    UserSettings dialog;
    dialog.userId = "   ";
    dialog.password = "";
    dialog.mailServer = "";
    dialog.timerIndex = 0;
    dialog.operationMode = OperationMode::Normal;
    rig.core.SaveUserSettings(dialog);

    EXPECT_EQ(rig.dir.Read("userinfo.cfg"), "\r\n\r\n\r\n0\r\n0\r\n");
    EXPECT_EQ(rig.core.Texts().userId, "");
    EXPECT_EQ(rig.core.User().password, "");
    EXPECT_EQ(rig.core.Texts().server, "");
    EXPECT_EQ(rig.core.Texts().timerSetting, "1 minute(s)");
    EXPECT_EQ(rig.store.Get("", ""), "");

    // This reads the file as a new start would. The core's own record keeps the empty texts until
    // then, because the defaults are filled in by loading and not by saving.
    UserSettings reread = LoadUserSettings(rig.dir.File("userinfo.cfg"), rig.store);
    EXPECT_EQ(reread.userId, "myuserid");
    EXPECT_EQ(reread.password, PlaceholderPassword);
    EXPECT_EQ(reread.mailServer, PlaceholderHostName);
}

TEST(SaveUser, StoreFailureStillWritesTheFileAndKeepsThePasswordForThisRun) {
    Rig rig;
    rig.core.LoadUserSettings();
    rig.store.Reachable = false;
    UserSettings dialog;
    dialog.userId = "ann";
    dialog.password = "Tr0ub4dor&3";
    dialog.mailServer = "pop.example.org";
    dialog.timerIndex = 2;
    dialog.operationMode = OperationMode::ReadOnly;

    // The message itself is examined, which is why the exception is caught by hand. It has to
    // carry the store's own reason but never the password, since an error text may end up on the
    // screen.
    try {
        rig.core.SaveUserSettings(dialog);
        FAIL() << "no error for a store that cannot be reached";
    } catch (const CredentialStoreError& e) {
        std::string text = e.what();
        EXPECT_THAT(text, HasSubstr("could not be kept in the keyring"));
        EXPECT_THAT(text, HasSubstr(rig.store.FailureMessage));
        EXPECT_THAT(text, Not(HasSubstr("Tr0ub4dor&3")));
    }
    // The error comes after the file is written and the new settings are in force, so a caller
    // must not treat it as a save that did not happen. The password is now in neither the file nor
    // the store, only in memory.
    EXPECT_EQ(rig.dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n2\r\n1\r\n");
    EXPECT_TRUE(rig.store.Entries.empty());
    EXPECT_EQ(rig.core.User().password, "Tr0ub4dor&3");
    EXPECT_EQ(rig.core.User().password, "Tr0ub4dor&3");
    EXPECT_EQ(rig.core.Texts().userId, "ann");
    EXPECT_EQ(rig.core.Texts().timerSetting, "5 minute(s)");
    EXPECT_EQ(rig.core.Texts().operationSetting, "Read-only");
}

TEST(SaveUser, FileThatCannotBeWrittenChangesNothing) {
    Rig rig;
    rig.dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n5\r\n1\r\n");
    rig.store.Put("ann", "pop.example.org", "old");
    rig.core.LoadUserSettings();
    // A copy is changed, not the core's record, so the checks after the failure compare against
    // settings the test has not touched itself.
    UserSettings dialog = rig.core.User();
    dialog.userId = "bob";
    dialog.password = "new";
    {
        // The limit starts after the setup has been written and ends with this block. The new file
        // would begin with bob and CR LF, five bytes, so a limit of four stops the write inside
        // its first line.
        FileSizeLimit fullDisk(4);
        ASSERT_TRUE(fullDisk.Ok());
        EXPECT_THROW(rig.core.SaveUserSettings(dialog), FileError);
    }
    // The store still has its one entry, so the file has to be written before the store is
    // touched. In the opposite order a full disk would leave a password for bob while the file
    // still names ann.
    EXPECT_EQ(rig.store.Entries.size(), 1u);
    EXPECT_EQ(rig.store.Get("ann", "pop.example.org"), "old");
    EXPECT_EQ(rig.core.User().userId, "ann");
    EXPECT_EQ(rig.core.User().password, "old");
    EXPECT_EQ(rig.core.Texts().userId, "ann");
    EXPECT_EQ(rig.dir.Read("userinfo.cfg"), "ann\r\n\r\npop.example.org\r\n5\r\n1\r\n");
}

// ---------------------------------------------------------------------------------------
// stmpinfo.cfg

TEST(StampInfoFile, EveryLineReadAndDefaulted) {
    struct Row {
        const char* name;
        std::string content;
        int size;
        int expiry;
        std::string signatureLine; // as typed, trimmed
        std::string signatureName; // under the data directory; empty: used as given
    };
    const Row rows[] = {
        {"all three lines", "1\r\n4\r\nmysig.txt\r\n", 1, 4, "mysig.txt", "mysig.txt"},
        {"size with a trailing blank", "2 \r\n", 2, 3, "", "signatur.txt"},
        {"size out of range", "4\r\n6\r\n", 3, 3, "", "signatur.txt"},
        {"largest values", "3\r\n5\r\n", 3, 5, "", "signatur.txt"},
        {"zeros", "0\r\n0\r\n", 0, 0, "", "signatur.txt"},
        {"letters", "a\r\nb\r\n", 3, 3, "", "signatur.txt"},
        {"windows path unchanged", "0\r\n1\r\nD:\\sig\\mine.txt\r\n", 0, 1, "D:\\sig\\mine.txt",
         ""},
        {"absolute path trimmed", "0\r\n1\r\n  /home/ann/sig.txt \r\n", 0, 1, "/home/ann/sig.txt",
         ""},
        {"blank third line", "0\r\n1\r\n    \r\n", 0, 1, "", "signatur.txt"},
        {"line feeds alone", "2\n2\nmysig.txt\n", 2, 2, "mysig.txt", "mysig.txt"},
    };
    for (const Row& row : rows) {
        Rig rig;
        rig.dir.Write("stmpinfo.cfg", row.content);
        rig.core.LoadStampSettings();
        EXPECT_EQ(rig.core.StampConfig().stampSizeIndex, row.size) << row.name;
        EXPECT_EQ(rig.core.StampConfig().expiryIndex, row.expiry) << row.name;
        EXPECT_EQ(rig.core.SignatureText(), row.signatureLine) << row.name;
        std::string expectedPath =
            row.signatureName.empty() ? row.signatureLine : rig.dir.File(row.signatureName);
        EXPECT_EQ(rig.core.StampConfig().signaturePath, expectedPath) << row.name;
        // Loading corrects values in memory only; an invalid line stays in the file until the
        // settings are saved.
        EXPECT_EQ(rig.dir.Read("stmpinfo.cfg"), row.content) << row.name;
    }
}

TEST(StampInfoFile, LoadingShowsTheLastStamp) {
    Rig rig;
    rig.dir.Write("stamp.lst", "BBBBB 01/01/2030\r\nAAAAA 01/01/2030\r\nccccc 01/01/2030\r\n");
    rig.core.LoadStampList();
    EXPECT_EQ(rig.core.SelectedStampText(), ""); // the box waits for the stamp settings
    // This call fills the box, and it takes the last line of the list as loaded. It therefore has
    // to come after the stamp list, or there would be nothing to select.
    rig.core.LoadStampSettings();
    EXPECT_EQ(rig.core.SelectedStampText(), "ccccc 01/01/2030");
}

TEST(SaveStamp, WritesTheLineAsTypedAndResolvesIt) {
    Rig rig;
    rig.core.LoadStampSettings();
    rig.core.SaveStampSettings(1, 4, "  mysig.txt \t");

    // The file keeps the trimmed text, not the path it resolves to, so the name is looked up in
    // whatever data directory the next start uses.
    EXPECT_EQ(rig.dir.Read("stmpinfo.cfg"), "1\r\n4\r\nmysig.txt\r\n");
    EXPECT_EQ(rig.core.StampConfig().stampSizeIndex, 1);
    EXPECT_EQ(rig.core.StampConfig().expiryIndex, 4);
    EXPECT_EQ(rig.core.StampConfig().signaturePath, rig.dir.File("mysig.txt"));
    EXPECT_EQ(rig.core.SignatureText(), "mysig.txt");
}

TEST(SaveStamp, RoundTripKeepsTheFileByteForByte) {
    const char* typed[] = {"mysig.txt", "D:\\sig\\mine.txt", "/home/ann/sig.txt", ""};
    for (const char* text : typed) {
        Rig first;
        // Saving works without a load before it, since the size, the expiry and the text all come
        // in as arguments.
        first.core.SaveStampSettings(2, 5, text);
        const std::string bytes = first.dir.Read("stmpinfo.cfg");
        EXPECT_EQ(bytes, "2\r\n5\r\n" + std::string(text) + "\r\n") << text;

        // A later start reads the same settings and, confirmed unchanged, writes the same bytes.
        Rig second;
        second.dir.Write("stmpinfo.cfg", bytes);
        second.core.LoadStampSettings();
        EXPECT_EQ(second.core.StampConfig().stampSizeIndex, 2) << text;
        EXPECT_EQ(second.core.StampConfig().expiryIndex, 5) << text;
        EXPECT_EQ(second.core.SignatureText(), text);
        // The text is handed back, not the resolved path. Passing the path would turn mysig.txt
        // into a full path in the file, and an empty line into the default file's path.
        second.core.SaveStampSettings(second.core.StampConfig().stampSizeIndex,
                                      second.core.StampConfig().expiryIndex,
                                      second.core.SignatureText());
        EXPECT_EQ(second.dir.Read("stmpinfo.cfg"), bytes) << text;
    }
}

TEST(SaveStamp, EmptyBoxWritesAnEmptyLineAndTakesTheDefaultAtOnce) {
    Rig rig;
    rig.dir.Write("stmpinfo.cfg", "3\r\n3\r\nmysig.txt\r\n");
    rig.core.LoadStampSettings();
    // Without this the later check for the default path would prove little: it has to be seen that
    // another path was in force before the empty box was saved.
    ASSERT_EQ(rig.core.StampConfig().signaturePath, rig.dir.File("mysig.txt"));

    rig.core.SaveStampSettings(0, 0, "   ");
    EXPECT_EQ(rig.dir.Read("stmpinfo.cfg"), "0\r\n0\r\n\r\n");
    // Unlike the user settings, which wait for the next start, an empty signature box takes its
    // default during the save, so that a signature can be written straight away.
    EXPECT_EQ(rig.core.StampConfig().signaturePath, rig.dir.File("signatur.txt"));
    EXPECT_EQ(rig.core.SignatureText(), "");
}

TEST(SaveStamp, FileThatCannotBeWrittenChangesNothing) {
    Rig rig;
    rig.dir.Write("stmpinfo.cfg", "1\r\n1\r\nmysig.txt\r\n");
    rig.core.LoadStampSettings();
    {
        // The new content starts with 2, CR, LF and 2, exactly four bytes, so the write breaks off
        // before the signature line. Memory may change only after the file is complete, otherwise
        // the run and the next start would disagree.
        FileSizeLimit fullDisk(4);
        ASSERT_TRUE(fullDisk.Ok());
        EXPECT_THROW(rig.core.SaveStampSettings(2, 2, "other.txt"), FileError);
    }
    EXPECT_EQ(rig.core.StampConfig().stampSizeIndex, 1);
    EXPECT_EQ(rig.core.StampConfig().expiryIndex, 1);
    EXPECT_EQ(rig.core.StampConfig().signaturePath, rig.dir.File("mysig.txt"));
    EXPECT_EQ(rig.core.SignatureText(), "mysig.txt");
    EXPECT_EQ(rig.dir.Read("stmpinfo.cfg"), "1\r\n1\r\nmysig.txt\r\n");
}

} // namespace

// ---------------------------------------------------------------------------------------
// One keyring entry per account

TEST(CredentialAccounts, TheServerFieldNamesHostAndPort) {
    struct Row {
        const char* name;
        std::string field;
        std::string server;
        std::string port;
    };
    // Host names are put in lower case so that one server typed in two ways shares one entry.
    // Brackets are dropped and the port behind them is split off, but in bare IPv6 text the last
    // group is not a port: fe80::1 stays whole with an empty port.
    const Row rows[] = {
        {"host alone", "pop.example.org", "pop.example.org", ""},
        {"host and port, any case", " Pop.Example.ORG:1995 ", "pop.example.org", "1995"},
        {"bracketed IPv6 and port", "[::1]:2110", "::1", "2110"},
        {"bare IPv6", "fe80::1", "fe80::1", ""},
    };
    for (const Row& row : rows) {
        const CredentialAccount account = AccountFor("pop3", "ann", row.field);
        EXPECT_EQ(account.server, row.server) << row.name;
        EXPECT_EQ(account.port, row.port) << row.name;
        EXPECT_EQ(account.user, "ann") << row.name;
        EXPECT_EQ(account.protocol, "pop3") << row.name;
    }
}

// The shared entry of earlier versions stays where it is while its new place cannot take it.
TEST(CredentialAccounts, TheSharedEntryStaysWhenItsAccountCannotTakeIt) {
    // Only storing fails here; reading still works as in the base class. That separates this case
    // from a store that is out of reach altogether, where the shared entry could not be found
    // either.
    struct RefusingStore : MemoryCredentialStore {
        void StorePassword(const CredentialAccount&, const std::string&) override {
            throw CredentialStoreError("locked collection");
        }
    };
    TempDir dir;
    dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n3\r\n1\r\n");
    RefusingStore store;
    // Set directly because storing through the interface would throw in this class.
    store.Shared = "old shared";
    EXPECT_EQ(LoadUserSettings(dir.File("userinfo.cfg"), store).password, "old shared");
    // The old entry may go only after the new one is in place. Removing it first would lose the
    // password whenever the store refuses the write, as it does here.
    EXPECT_EQ(store.Shared, "old shared");
}
