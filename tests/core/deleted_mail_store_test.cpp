// The Maildir store of copies: what a store leaves on disk, what a failed one leaves, and
// which copies the purge removes.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/deleted_mail_store.h"
#include "core/text_file.h"
#include "fixtures/temp_dir.h"

namespace {

// Exercises a store that keeps copies of mail in a Maildir folder, finds them again by key and
// purges the old ones. Staged copies appear in new/ only after Commit, which reports a name or an
// error for each; Store handles one copy in a single call and throws on failure. The purge tests
// plant files and links by hand, set their times with Age and compare what is left. Ages and name
// prefixes are all counted from this one fixed instant, so they come out the same on each run.
const std::chrono::system_clock::time_point PinnedNow =
    std::chrono::system_clock::from_time_t(1797935400);

// A folder that is missing, or is really a plain file, sets error and yields an empty list, so an
// empty result alone does not prove that the folder exists. Directory order is unspecified, hence
// the sort.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DeletedMailStore, StoresEachCopyWholeInNewWithAUniqueName) {
    TempDir dir;
    DeletedMailStore store(dir.Path() + "deleted/");
    const std::string first = "From: a\nSubject: one\n\nbody\n";
    const std::string second = "From: b\nSubject: two\n\n.dot line\n";

    const std::string a = store.Store(first, PinnedNow);
    const std::string b = store.Store(second, PinnedNow);

    EXPECT_NE(a, b);
    // With position 0, rfind can match only at the very start, so this is a prefix test on the
    // seconds of PinnedNow.
    EXPECT_EQ(a.rfind("1797935400.", 0), 0u) << a;
    // The size is counted in octets: first is 8 + 13 + 1 + 5 = 27 long, so its name must contain
    // ,S=27.
    EXPECT_NE(a.find(",S=" + std::to_string(first.size())), std::string::npos) << a;
    // A slash would split the name into a path, and Maildir uses the colon to start the flags that
    // follow a name in cur/.
    EXPECT_EQ(a.find_first_of("/:"), std::string::npos) << a;
    EXPECT_EQ(dir.Read("deleted/new/" + a), first);
    EXPECT_EQ(dir.Read("deleted/new/" + b), second);
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/cur").empty());
    // This also proves that the folders were made, which the empty listings above cannot do.
    for (const char* sub : {"deleted", "deleted/tmp", "deleted/new", "deleted/cur"}) {
        struct stat info {};
        ASSERT_EQ(::stat(dir.File(sub).c_str(), &info), 0) << sub;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << sub;
    }
}

TEST(DeletedMailStore, FailedStoreLeavesNothingAndNamesThePath) {
    struct Row {
        const char* name;
        const char* inTheWay; // a file where a folder should be
        const char* path;
    };
    const Row rows[] = {
        {"the folder is a file", "deleted", "deleted/"},
        {"new/ is a file", "deleted/new", "deleted/new"},
        {"tmp/ is a file", "deleted/tmp", "deleted/tmp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // A blocking file inside deleted/ can be written only once that folder exists; in the
        // first row deleted is itself the file.
        if (std::string(row.inTheWay) != "deleted") {
            std::filesystem::create_directory(dir.File("deleted"));
        }
        dir.Write(row.inTheWay, "x");
        DeletedMailStore store(dir.Path() + "deleted/");
        try {
            store.Store("From: a\n\nbody\n", PinnedNow);
            // Reached only if Store returns normally. ADD_FAILURE records the failure without
            // leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), dir.File(row.path));
            EXPECT_NE(std::string(error.what()).find("Not a directory"), std::string::npos)
                << error.what();
        }
        // Where new or tmp is itself the blocking file, it lists as empty because it cannot be
        // opened as a folder; the check then has meaning for the other one.
        EXPECT_TRUE(NamesIn(dir.Path() + "deleted/new").empty());
        EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    }
}

// A batch is put on disk together: every copy that could be renamed is in new/, and a
// batch whose new/ went away keeps nothing anywhere and says why for each copy.
TEST(DeletedMailStore, BatchCommitsEachCopyOrNamesItsFailure) {
    TempDir dir;
    DeletedMailStore store(dir.Path() + "deleted/");
    // Stage returns the position of the copy in the current batch, and Commit reports in the same
    // order, which is why done[0] below must be the copy holding "one\n".
    EXPECT_EQ(store.Stage("one\n", PinnedNow), 0u);
    EXPECT_EQ(store.Stage("two\n", PinnedNow), 1u);
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/new").empty()) << "nothing in new/ before Commit";

    const auto done = store.Commit();
    ASSERT_EQ(done.size(), 2u);
    for (const auto& copy : done) {
        EXPECT_FALSE(copy.error.has_value());
    }
    EXPECT_EQ(dir.Read("deleted/new/" + done[0].name), "one\n");
    EXPECT_EQ(dir.Read("deleted/new/" + done[1].name), "two\n");
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());

    store.Stage("three\n", PinnedNow);
    store.Stage("four\n", PinnedNow);
    // The folder is moved, not deleted, because it still holds the two copies of the first batch.
    // The plain file then put at its path keeps the second batch from being renamed into place.
    std::filesystem::rename(dir.File("deleted/new"), dir.File("deleted/moved"));
    dir.Write("deleted/new", "in the way");
    const auto failed = store.Commit();
    ASSERT_EQ(failed.size(), 2u);
    for (const auto& copy : failed) {
        EXPECT_TRUE(copy.name.empty());
        ASSERT_TRUE(copy.error.has_value());
        EXPECT_NE(std::string(copy.error->what()).find("deleted/new/"), std::string::npos)
            << copy.error->what();
    }
    // Copies that could not reach new/ must not stay behind in tmp/ either.
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    EXPECT_TRUE(store.Commit().empty()) << "a batch is committed once";
}

// Copies staged and never committed (the pass ended on an error first) leave nothing.
TEST(DeletedMailStore, StagedCopiesNeverCommittedLeaveNothing) {
    TempDir dir;
    {
        // The inner block ends the store's life before the folders are listed, so the staged copy
        // has to be gone once the destructor has run.
        DeletedMailStore store(dir.Path() + "deleted/");
        store.Stage("one\n", PinnedNow);
    }
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/new").empty());
}

// Sets the file time of path (not of what a link points at).
void Age(const std::string& path, int hours) {
    const std::time_t when =
        std::chrono::system_clock::to_time_t(PinnedNow - std::chrono::hours(hours));
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // A failed ASSERT here returns from Age only; the calling test carries on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(DeletedMailStore, PurgeRemovesOnlyItsOwnCopiesOlderThanTheDays) {
    struct Row {
        const char* name;
        const char* file;
        int ageHours;
        bool removed;
    };
    // The own names carry 1766000000, about 369 days before PinnedNow, even in rows that must
    // stay, so the file time decides and not the number in the name. The limit of 30 days is 720
    // hours: a copy aged 721 hours goes, one aged 719 stays.
    const Row rows[] = {
        {"own copy in new, a day past the limit", "new/1766000000.M5P42Q1.box,S=2", 31 * 24, true},
        {"own copy read in cur", "cur/1766000000.M5P42Q2.box,S=2,K=0123456789abcdef:2,S", 31 * 24,
         true},
        {"an hour past the limit", "new/1766000000.M5P42Q3.box.example.org,S=2", 30 * 24 + 1, true},
        {"an hour within", "new/1766000000.M5P42Q4.box,S=2", 30 * 24 - 1, false},
        {"from today", "cur/1766000000.M5P42Q5.box,S=2:2,", 0, false},
        {"tmp is left alone", "tmp/1766000000.M5P42Q6.box,S=2", 40 * 24, false},
        {"a mail the user put into cur", "cur/1735000000.M12P34.otherhost,S=2,W=3:2,S", 400 * 24,
         false},
        {"notes of the user in new", "new/notes.txt", 400 * 24, false},
        {"own pattern with a stray ending", "new/1766000000.M5P42Q7.box,S=2.bak", 400 * 24, false},
    };
    TempDir dir;
    for (const char* sub : {"deleted", "deleted/new", "deleted/cur", "deleted/tmp"}) {
        std::filesystem::create_directory(dir.File(sub));
    }
    for (const Row& row : rows) {
        dir.Write(std::string("deleted/") + row.file, "x\n");
        // Writing a file sets its time to the real clock, so the age has to be set after the
        // write.
        Age(dir.File(std::string("deleted/") + row.file), row.ageHours);
    }
    // A link with an own name, to a file outside that is just as old.
    dir.Write("outside", "mine\n");
    Age(dir.File("outside"), 400 * 24);
    // The name fits the pattern, S=5 matches the five octets of "mine\n", and link and target are
    // both 400 days old. Being a link is thus the one thing left that can spare it.
    const std::string link = dir.File("deleted/new/1766000000.M5P42Q9.box,S=5");
    ASSERT_EQ(::symlink(dir.File("outside").c_str(), link.c_str()), 0);
    Age(link, 400 * 24);

    const DeletedMailStore::Purged purged =
        DeletedMailStore(dir.Path() + "deleted/").PurgeOlderThan(30, PinnedNow);

    std::size_t expected = 0;
    for (const Row& row : rows) {
        // This adds up to 3 for the table above. The link is not counted, so a purge that took it
        // would report 4.
        expected += row.removed ? 1 : 0;
        EXPECT_EQ(!dir.Exists(std::string("deleted/") + row.file), row.removed) << row.name;
    }
    EXPECT_EQ(purged.removed, expected);
    // A single link inside new/ is passed over silently, whereas a linked folder gives a warning,
    // as the next test shows.
    EXPECT_EQ(purged.warning, "");
    EXPECT_TRUE(dir.Exists("outside"));
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and report on the file outside.
    EXPECT_EQ(::lstat(link.c_str(), &info), 0) << "the link itself stays";
}

// A deleted/ (or new/, cur/) that is a link may lead into the user's own Maildir or anywhere
// else: nothing is purged there, and the pass is told why.
TEST(DeletedMailStore, PurgeOfALinkedFolderRemovesNothingAndWarns) {
    struct Row {
        const char* name;
        const char* linked; // which part of deleted/ is the link
    };
    const Row rows[] = {{"deleted/ itself", "deleted"}, {"deleted/cur", "deleted/cur"}};
    for (const Row& row : rows) {
        TempDir dir;
        // The user's own Maildir, with two old messages of the program's own pattern.
        for (const char* sub : {"Maildir", "Maildir/new", "Maildir/cur", "Maildir/tmp"}) {
            std::filesystem::create_directory(dir.File(sub));
        }
        const char* mails[] = {"new/1766000000.M1P1Q1.box,S=2", "cur/1766000000.M1P1Q2.box,S=2"};
        for (const char* mail : mails) {
            dir.Write(std::string("Maildir/") + mail, "x\n");
            Age(dir.File(std::string("Maildir/") + mail), 400 * 24);
        }
        std::filesystem::create_directory(dir.File("deleted"));
        if (std::string(row.linked) == "deleted") {
            // symlink fails when its name is already taken, so the empty folder has to make room
            // first.
            std::filesystem::remove(dir.File("deleted"));
            ASSERT_EQ(::symlink(dir.File("Maildir").c_str(), dir.File("deleted").c_str()), 0);
        } else {
            std::filesystem::create_directory(dir.File("deleted/new"));
            dir.Write("deleted/new/1766000000.M1P1Q3.box,S=2", "x\n");
            // This copy lies in a real folder and is due for removal by both name and age. That it
            // survives shows that one linked folder stops the whole purge, not just the part
            // behind the link.
            Age(dir.File("deleted/new/1766000000.M1P1Q3.box,S=2"), 400 * 24);
            ASSERT_EQ(::symlink(dir.File("Maildir/cur").c_str(), dir.File("deleted/cur").c_str()),
                      0);
        }

        const DeletedMailStore::Purged purged =
            DeletedMailStore(dir.Path() + "deleted/").PurgeOlderThan(30, PinnedNow);

        EXPECT_EQ(purged.removed, 0u) << row.name;
        EXPECT_NE(purged.warning.find("symbolic link"), std::string::npos)
            << row.name << ": " << purged.warning;
        for (const char* mail : mails) {
            EXPECT_TRUE(dir.Exists(std::string("Maildir/") + mail)) << row.name << ": " << mail;
        }
        if (std::string(row.linked) != "deleted") {
            EXPECT_TRUE(dir.Exists("deleted/new/1766000000.M1P1Q3.box,S=2"))
                << row.name << ": not even the folder that is its own";
        }
    }
}

TEST(DeletedMailStore, PurgeOfAFolderThatDoesNotExistRemovesNothing) {
    TempDir dir;
    const DeletedMailStore::Purged purged =
        DeletedMailStore(dir.Path() + "deleted/").PurgeOlderThan(30, PinnedNow);
    EXPECT_EQ(purged.removed, 0u);
    EXPECT_EQ(purged.warning, "");
    // Purging must not create the folder as a side effect.
    EXPECT_FALSE(dir.Exists("deleted"));
}

// A copy written with a key is found again by a later store (a later pass), and a name not
// of the program's pattern is never removed through Remove.
TEST(DeletedMailStore, CopyFoundAgainByItsKeyAndRemovedByName) {
    TempDir dir;
    std::string name;
    {
        DeletedMailStore store(dir.Path() + "deleted/");
        // The key contains NUL characters, so its length is given: 11 + 1 + 3 + 1 + 5 = 21.
        // Without it the string would end after pop.example.
        store.Stage("Subject: a\n\nbody\n", PinnedNow, std::string("pop.example\0ann\0uid-7", 21));
        const auto done = store.Commit();
        ASSERT_EQ(done.size(), 1u);
        ASSERT_FALSE(done[0].error.has_value());
        name = done[0].name;
        EXPECT_TRUE(DeletedMailStore::IsOwnCopyName(name)) << name;
    }
    // This second store shares nothing with the first but the folder, so the key has to be
    // recognised from what is on disk.
    DeletedMailStore later(dir.Path() + "deleted/");
    EXPECT_EQ(later.FindCopy(std::string("pop.example\0ann\0uid-7", 21)), "new/" + name);
    // This key has the same length and differs only in its last character, so a match on part of
    // the key would show up here.
    EXPECT_EQ(later.FindCopy(std::string("pop.example\0ann\0uid-8", 21)), "");
    dir.Write("deleted/new/notes.txt", "mine\n");
    EXPECT_FALSE(later.Remove("notes.txt"));
    EXPECT_FALSE(later.Remove("../outside"));
    // Remove takes a path relative to deleted/, the form FindCopy returns, and not the bare name
    // that Commit reports.
    EXPECT_TRUE(later.Remove("new/" + name));
    EXPECT_FALSE(dir.Exists("deleted/new/" + name));
    EXPECT_TRUE(dir.Exists("deleted/new/notes.txt"));
}

// An entry with a copy's name and key that is not a regular file (a link to a message
// elsewhere, a folder) is never found as a copy, so nothing acts on it as one.
TEST(DeletedMailStore, OnlyARegularFileIsFoundAsACopy) {
    TempDir made;
    // Lets a real store produce the name for a key in a separate directory, so that the same name
    // can be planted below on something that is not a regular file. at(0) throws if the batch came
    // back empty.
    auto nameFor = [&made](const char* uid) {
        DeletedMailStore store(made.Path() + "deleted/");
        // The first 16 characters cover both NULs; adding uid-1 gives the same 21-character key
        // that is searched for below.
        store.Stage("Subject: a\n\nbody\n", PinnedNow, std::string("pop.example\0ann\0", 16) + uid);
        return store.Commit().at(0).name;
    };
    const std::string linkName = nameFor("uid-1");
    const std::string folderName = nameFor("uid-2");
    TempDir dir;
    dir.Write("elsewhere-mail", "Subject: mine\n\n");
    ASSERT_EQ(::mkdir((dir.Path() + "deleted").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir.Path() + "deleted/cur").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir.Path() + "elsewhere-mail").c_str(),
                        (dir.Path() + "deleted/cur/" + linkName).c_str()),
              0);
    ASSERT_EQ(::mkdir((dir.Path() + "deleted/cur/" + folderName).c_str(), 0700), 0);
    DeletedMailStore store(dir.Path() + "deleted/");
    // Both keys match a name present in cur/, so only the kind of entry, a link here and a folder
    // in the next check, can make the result empty.
    EXPECT_EQ(store.FindCopy(std::string("pop.example\0ann\0uid-1", 21)), "");
    EXPECT_EQ(store.FindCopy(std::string("pop.example\0ann\0uid-2", 21)), "");
}

} // namespace
