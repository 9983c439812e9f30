// The Maildir store of copies: what a store leaves on disk, what a failed one leaves, and
// which copies the purge removes.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/deleted_mail_store.h"
#include "core/text_file.h"
#include "fixtures/temp_dir.h"

namespace {

const std::chrono::system_clock::time_point PinnedNow =
    std::chrono::system_clock::from_time_t(1797935400);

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
    EXPECT_EQ(a.rfind("1797935400.", 0), 0u) << a;
    EXPECT_NE(a.find(",S=" + std::to_string(first.size())), std::string::npos) << a;
    EXPECT_EQ(a.find_first_of("/:"), std::string::npos) << a;
    EXPECT_EQ(dir.Read("deleted/new/" + a), first);
    EXPECT_EQ(dir.Read("deleted/new/" + b), second);
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/cur").empty());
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
        if (std::string(row.inTheWay) != "deleted") {
            std::filesystem::create_directory(dir.File("deleted"));
        }
        dir.Write(row.inTheWay, "x");
        DeletedMailStore store(dir.Path() + "deleted/");
        try {
            store.Store("From: a\n\nbody\n", PinnedNow);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), dir.File(row.path));
            EXPECT_NE(std::string(error.what()).find("Not a directory"), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(NamesIn(dir.Path() + "deleted/new").empty());
        EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    }
}

// A batch is put on disk together: every copy that could be renamed is in new/, and a
// batch whose new/ went away keeps nothing anywhere and says why for each copy.
TEST(DeletedMailStore, BatchCommitsEachCopyOrNamesItsFailure) {
    TempDir dir;
    DeletedMailStore store(dir.Path() + "deleted/");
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
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    EXPECT_TRUE(store.Commit().empty()) << "a batch is committed once";
}

// Copies staged and never committed (the pass ended on an error first) leave nothing.
TEST(DeletedMailStore, StagedCopiesNeverCommittedLeaveNothing) {
    TempDir dir;
    {
        DeletedMailStore store(dir.Path() + "deleted/");
        store.Stage("one\n", PinnedNow);
    }
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/tmp").empty());
    EXPECT_TRUE(NamesIn(dir.Path() + "deleted/new").empty());
}

TEST(DeletedMailStore, PurgeRemovesCopiesOlderThanTheDaysByFileTime) {
    struct Row {
        const char* name;
        const char* file;
        int ageHours;
        bool removed;
    };
    const Row rows[] = {
        {"new, a day past the limit", "new/old", 31 * 24, true},
        {"cur, a day past the limit", "cur/old:2,S", 31 * 24, true},
        {"an hour past the limit", "new/just-over", 30 * 24 + 1, true},
        {"an hour within", "new/just-under", 30 * 24 - 1, false},
        {"from today", "cur/today", 0, false},
        {"tmp is left alone", "tmp/old", 40 * 24, false},
    };
    TempDir dir;
    for (const char* sub : {"deleted", "deleted/new", "deleted/cur", "deleted/tmp"}) {
        std::filesystem::create_directory(dir.File(sub));
    }
    for (const Row& row : rows) {
        const std::string path = dir.File(std::string("deleted/") + row.file);
        dir.Write(std::string("deleted/") + row.file, "x\n");
        const std::time_t when =
            std::chrono::system_clock::to_time_t(PinnedNow - std::chrono::hours(row.ageHours));
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << row.name;
    }

    const std::size_t removed =
        DeletedMailStore(dir.Path() + "deleted/").PurgeOlderThan(30, PinnedNow);

    std::size_t expected = 0;
    for (const Row& row : rows) {
        expected += row.removed ? 1 : 0;
        EXPECT_EQ(!dir.Exists(std::string("deleted/") + row.file), row.removed) << row.name;
    }
    EXPECT_EQ(removed, expected);
}

TEST(DeletedMailStore, PurgeOfAFolderThatDoesNotExistRemovesNothing) {
    TempDir dir;
    EXPECT_EQ(DeletedMailStore(dir.Path() + "deleted/").PurgeOlderThan(30, PinnedNow), 0u);
    EXPECT_FALSE(dir.Exists("deleted"));
}

} // namespace
