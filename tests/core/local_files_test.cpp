// Damaged or unusual local files: a list that did not load, files that are not plain files,
// a byte-order mark, permissions, unsaved changes, and loading order at any size.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/filter_core.h"
#include "core/text_file.h"
#include "core/trusted_list.h"
#include "fixtures/core_rig.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string ErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(ListNotLoaded, SaveRefusesAndLeavesTheFileUntilALoadSucceeds) {
    CoreRig rig;
    ASSERT_EQ(::mkfifo(rig.dir.File("sender.lst").c_str(), 0600), 0);
    EXPECT_THROW(rig.core.LoadSenderList(), FileError);
    rig.core.LoadStampList();
    EXPECT_TRUE(rig.core.LoadFailed(ListName::Senders));
    EXPECT_FALSE(rig.core.LoadFailed(ListName::Stamps));
    // A list whose load was never reached (start-up stopped before it) counts as not loaded.
    EXPECT_TRUE(rig.core.LoadFailed(ListName::MailingLists));
    EXPECT_EQ(rig.core.LoadFailure(ListName::MailingLists), "no load was made");
    rig.core.AddMailingList("list@example.org");
    EXPECT_THROW(rig.core.SaveMailingList(), FileError);
    EXPECT_FALSE(rig.dir.Exists("maillist.lst"));

    rig.core.AddSender("new@example.org");
    const std::string error = ErrorOf([&] { rig.core.SaveSenderList(); });
    EXPECT_NE(error.find(rig.dir.File("sender.lst") + ": not saved: the file was not loaded ("),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("so it is left untouched"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_fifo(rig.dir.File("sender.lst")));
    EXPECT_THROW(rig.core.SaveChangedLists(), FileError);
    EXPECT_TRUE(rig.core.HasUnsavedChanges(ListName::Senders));

    // Mended and loaded again: the mark goes and saving works.
    fs::remove(rig.dir.File("sender.lst"));
    rig.dir.Write("sender.lst", "old@example.org\r\n");
    rig.core.LoadSenderList();
    EXPECT_FALSE(rig.core.LoadFailed(ListName::Senders));
    rig.core.SaveSenderList();
    EXPECT_EQ(rig.dir.Read("sender.lst"), "new@example.org\r\nold@example.org\r\n");
}

TEST(NotARegularFile, RefusedAtLoadWithoutBlocking) {
    struct Row {
        const char* name;
        const char* kind;
    };
    const Row rows[] = {{"FIFO", "a FIFO"}, {"directory", "a directory"}, {"device", "a device"}};
    for (const Row& row : rows) {
        CoreRig rig;
        const std::string path = rig.dir.File("maillist.lst");
        if (std::string(row.name) == "FIFO") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (std::string(row.name) == "directory") {
            fs::create_directory(path);
        } else {
            fs::create_symlink("/dev/null", path);
        }
        const std::string error = ErrorOf([&] { rig.core.LoadMailingList(); });
        EXPECT_EQ(error, path + ": cannot read: not a regular file (" + row.kind + ")") << row.name;
        EXPECT_TRUE(rig.core.MailingLists().Empty()) << row.name;
        EXPECT_TRUE(rig.core.LoadFailed(ListName::MailingLists)) << row.name;
    }
}

TEST(ByteOrderMark, AtTheStartOfAnyEntryIsNoPartOfItAndIsNeverWritten) {
    struct Row {
        const char* name;
        std::string content;
        Lines entries;
    };
    const std::vector<Row> rows = {
        {"mark then entry",
         "\xEF\xBB\xBF"
         "Ann@Example.org\r\nbob@example.org\r\n",
         {"ann@example.org", "bob@example.org"}},
        {"mark then blank line", "\xEF\xBB\xBF\r\nbob@example.org\r\n", {"bob@example.org"}},
        {"mark on a later line (two files joined) goes too",
         "bob@example.org\r\n\xEF\xBB\xBF"
         "ann@example.org\r\n",
         {"ann@example.org", "bob@example.org"}},
        {"blanks, then two marks, then blanks",
         "  \xEF\xBB\xBF\xEF\xBB\xBF carl@example.org\r\n",
         {"carl@example.org"}},
        {"a mark inside an entry stays",
         "ann\xEF\xBB\xBF"
         "@example.org\r\n",
         {"ann\xEF\xBB\xBF"
          "@example.org"}},
        {"half a mark stays",
         "\xEF\xBB"
         "ann@example.org\r\n",
         {"\xEF\xBB"
          "ann@example.org"}},
    };
    for (const Row& row : rows) {
        CoreRig rig;
        rig.dir.Write("sender.lst", row.content);
        rig.core.LoadSenderList();
        EXPECT_EQ(rig.core.Senders().Entries(), row.entries) << row.name;
        rig.core.AddSender("z@example.org");
        rig.core.SaveSenderList();
        EXPECT_NE(rig.dir.Read("sender.lst").rfind("\xEF\xBB\xBF", 0), 0u) << row.name;
        // A save and a reload give the same list.
        CoreRig again;
        again.dir.Write("sender.lst", rig.dir.Read("sender.lst"));
        again.core.LoadSenderList();
        EXPECT_EQ(again.core.Senders().Entries(), rig.core.Senders().Entries()) << row.name;
    }
}

TEST(ListLoading, OneSortGivesTheOrderOfInsertingLineByLine) {
    std::mt19937 draw(20261222);
    const Lines words = {"Ann", "ann", "ANN", "bob", "Bob", "[x]", "_y", "zed", "Zed", "a", ""};
    for (TrustedList::Kind kind : {TrustedList::Kind::Stamp, TrustedList::Kind::LowerCase}) {
        TempDir dir;
        std::string content;
        Lines lines;
        for (int i = 0; i < 500; ++i) {
            std::string line = words[draw() % words.size()] + std::to_string(draw() % 3);
            if (draw() % 7 == 0) {
                line.insert(0, "  ").append("\t");
            }
            content += line + (i % 2 ? "\r\n" : "\n\r");
            lines.push_back(line);
        }
        dir.Write("list.lst", content);
        // A list already holding entries, one of them selected.
        TrustedList loaded(kind);
        TrustedList inserted(kind);
        for (TrustedList* list : {&loaded, &inserted}) {
            list->Insert("Bob1");
            list->Insert("ann0");
            list->Select(1);
        }
        loaded.Load(dir.File("list.lst"));
        for (const std::string& line : SplitTextLines(content)) {
            const std::string text = Trim(line);
            if (!text.empty()) {
                inserted.Insert(text);
            }
        }
        if (kind == TrustedList::Kind::Stamp) {
            inserted.SelectLast();
        }
        EXPECT_EQ(loaded.Entries(), inserted.Entries());
        EXPECT_EQ(loaded.Selected(), inserted.Selected());
    }
}

TEST(UnsavedChanges, TheCoreKnowsWhichListsChangedAndSavesThemOnly) {
    struct Row {
        const char* name;
        std::function<void(FilterCore&)> action;
        Lines changedFiles;
    };
    const std::vector<Row> rows = {
        {"nothing done", [](FilterCore&) {}, {}},
        {"sender added", [](FilterCore& c) { c.AddSender("x@y"); }, {"sender.lst"}},
        {"blank sender adds nothing", [](FilterCore& c) { c.AddSender("  "); }, {}},
        {"delete with nothing selected", [](FilterCore& c) { c.DeleteSender(); }, {}},
        {"mailing list deleted",
         [](FilterCore& c) {
             c.SelectMailingList(0);
             c.DeleteMailingList();
         },
         {"maillist.lst"}},
        {"stamp generated", [](FilterCore& c) { c.GenerateStamp(); }, {"stamp.lst"}},
        {"own stamp and sender",
         [](FilterCore& c) {
             c.AddOwnStamp("mine");
             c.AddSender("x@y");
         },
         {"stamp.lst", "sender.lst"}},
        {"sender added then saved",
         [](FilterCore& c) {
             c.AddSender("x@y");
             c.SaveSenderList();
         },
         {}},
    };
    for (const Row& row : rows) {
        CoreRig rig;
        rig.dir.Write("maillist.lst", "list@example.org\r\n");
        rig.core.LoadStampList();
        rig.core.LoadSenderList();
        rig.core.LoadMailingList();
        rig.core.LoadStampSettings();
        row.action(rig.core);
        EXPECT_EQ(rig.core.UnsavedListFiles(), row.changedFiles) << row.name;
        EXPECT_EQ(rig.core.HasUnsavedChanges(), !row.changedFiles.empty()) << row.name;

        const auto before = fs::last_write_time(rig.dir.File("maillist.lst"));
        rig.core.SaveChangedLists();
        EXPECT_FALSE(rig.core.HasUnsavedChanges()) << row.name;
        const bool mailingListChanged = std::find(row.changedFiles.begin(), row.changedFiles.end(),
                                                  "maillist.lst") != row.changedFiles.end();
        EXPECT_EQ(rig.dir.Read("maillist.lst"), mailingListChanged ? "" : "list@example.org\r\n")
            << row.name;
        if (!mailingListChanged) {
            EXPECT_EQ(fs::last_write_time(rig.dir.File("maillist.lst")), before) << row.name;
        }
    }
}

// Root may write any file, so the permission rules show only for a normal user. As root the
// current test runs again in a child process under the unprivileged "nobody"; the parent
// reports the child's result. Returns whether this process runs the test's body.
enum class Runner { Body, Parent, Unavailable };

Runner RunAsNormalUser() {
    if (::geteuid() != 0) {
        return Runner::Body;
    }
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
        return Runner::Unavailable;
    }
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test as user nobody failed (status " << status << ")";
    return Runner::Parent;
}

#define RUN_AS_NORMAL_USER()                                                                       \
    do {                                                                                           \
        const Runner runner = RunAsNormalUser();                                                   \
        if (runner == Runner::Unavailable) {                                                       \
            GTEST_SKIP() << "running as root and setpriv is missing: no normal user to test as";   \
        }                                                                                          \
        if (runner == Runner::Parent) {                                                            \
            return;                                                                                \
        }                                                                                          \
    } while (false)

TEST(Permissions, ASaveRefusesAReadOnlyFileAndLeavesIt) {
    RUN_AS_NORMAL_USER();
    CoreRig rig;
    rig.dir.Write("sender.lst", "ann@example.org\r\n");
    ASSERT_EQ(::chmod(rig.dir.File("sender.lst").c_str(), 0444), 0);
    rig.core.LoadSenderList();
    rig.core.AddSender("bob@example.org");
    const std::string error = ErrorOf([&] { rig.core.SaveSenderList(); });
    EXPECT_EQ(error, rig.dir.File("sender.lst") + ": cannot write: Permission denied (the file is "
                                                  "read-only)");
    EXPECT_EQ(rig.dir.Read("sender.lst"), "ann@example.org\r\n");
    EXPECT_EQ(rig.dir.Names(), Lines{"sender.lst"});
}

TEST(Permissions, AReadOnlyDirectoryWithAWritableFileIsWrittenInPlace) {
    RUN_AS_NORMAL_USER();
    CoreRig rig;
    rig.dir.Write("stamp.lst", "A LONG OLD ENTRY THAT IS CUT 01/01/2030\r\nB 01/01/2030\r\n");
    rig.core.LoadStampList();
    rig.core.SelectStamp(0);
    rig.core.DeleteStamp();
    ASSERT_EQ(::chmod(rig.dir.Path().c_str(), 0555), 0);
    rig.core.SaveStampList();
    ::chmod(rig.dir.Path().c_str(), 0755);
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "B 01/01/2030\r\n");
    EXPECT_EQ(rig.dir.Names(), Lines{"stamp.lst"});
}

// A full disk in a read-only directory: the room for the new list cannot be reserved, so
// the old list stays whole (never a cut entry that would trust more than it says).
TEST(Permissions, AFullDiskInAReadOnlyDirectoryLeavesTheListWhole) {
    RUN_AS_NORMAL_USER();
    CoreRig rig;
    const std::string old = "user01@example.org\r\nuser02@example.org\r\nuser03@example.org\r\n";
    rig.dir.Write("sender.lst", old);
    rig.core.LoadSenderList();
    rig.core.AddSender("aaa-new@example.org");
    ASSERT_EQ(::chmod(rig.dir.Path().c_str(), 0555), 0);
    std::string error;
    {
        FileSizeLimit limit(old.size() + 4); // the disk has room for a few octets more
        ASSERT_TRUE(limit.Ok());
        error = ErrorOf([&] { rig.core.SaveSenderList(); });
    }
    ::chmod(rig.dir.Path().c_str(), 0755);
    EXPECT_NE(error.find("cannot reserve room for the new content"), std::string::npos) << error;
    EXPECT_NE(error.find("left as it was"), std::string::npos) << error;
    EXPECT_EQ(rig.dir.Read("sender.lst"), old);
    EXPECT_EQ(rig.dir.Names(), Lines{"sender.lst"});
}

TEST(Permissions, TheStartUpPasswordMoveLeavesAReadOnlyUserInfoAsItIs) {
    RUN_AS_NORMAL_USER();
    CoreRig rig;
    const std::string content = "ann\r\nlegacy-secret\r\npop.example.org\r\n3\r\n0\r\n";
    rig.dir.Write("userinfo.cfg", content);
    ASSERT_EQ(::chmod(rig.dir.File("userinfo.cfg").c_str(), 0444), 0);
    rig.core.LoadUserSettings();
    EXPECT_EQ(rig.core.User().password, "legacy-secret");
    EXPECT_EQ(rig.dir.Read("userinfo.cfg"), content);
    EXPECT_EQ(rig.dir.Names(), Lines{"userinfo.cfg"});
}

} // namespace
