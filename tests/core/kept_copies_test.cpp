// The kept copies as the review window lists, reads, writes out and removes them, and the
// record of which ones were seen.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/deleted_mail_store.h"
#include "core/kept_copies.h"
#include "core/text_file.h"
#include "fixtures/temp_dir.h"

namespace {

const std::chrono::system_clock::time_point PinnedNow =
    std::chrono::system_clock::from_time_t(1797935400);

std::vector<std::string> Ids(const std::vector<KeptCopy>& copies) {
    std::vector<std::string> ids;
    ids.reserve(copies.size());
    for (const KeptCopy& c : copies)
        ids.push_back(c.id);
    return ids;
}

class KeptCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"deleted", "deleted/new", "deleted/cur", "deleted/tmp"})
            ASSERT_EQ(::mkdir(dir.File(sub).c_str(), 0700), 0);
    }
    std::string Folder() const { return dir.Path() + "deleted/"; }
    TempDir dir;
};

TEST_F(KeptCopiesTest, ListsCopiesInNewAndCurNewestFirst) {
    // What the pass stores is listed under the name it gave.
    DeletedMailStore store(Folder());
    const std::string stored = store.Store("From: s@example.org\n\nbody\n", PinnedNow);
    dir.Write("deleted/new/1700000000.M1P1Q1.host,S=5", "Subject: old\n\n");
    dir.Write("deleted/cur/1800000000.M1P1Q1.host,S=5:2,S", "Subject: read by a mail program\n\n");
    dir.Write("deleted/tmp/1900000000.M1P1Q1.host", "half written");
    dir.Write("deleted/new/notes", "no time in the name");
    const timespec times[2] = {{1900000000, 0}, {1900000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("deleted/new/notes").c_str(), times, 0), 0);
    ASSERT_EQ(::symlink("/etc/passwd", dir.File("deleted/new/1850000000.link").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("deleted/new/1860000000.dir").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.File("deleted/new/1870000000.fifo").c_str(), 0600), 0);
    dir.Write("deleted/new/.hidden", "x");

    const std::vector<KeptCopy> copies = ListKeptCopies(Folder());
    // Files the program did not write (notes, however new), tmp/, links, folders, FIFOs and
    // dot files are not copies.
    EXPECT_EQ(Ids(copies), (std::vector<std::string>{"1800000000.M1P1Q1.host,S=5", stored,
                                                     "1700000000.M1P1Q1.host,S=5"}));
    EXPECT_EQ(copies[0].keptAt, 1800000000);
    EXPECT_EQ(copies[0].path, Folder() + "cur/1800000000.M1P1Q1.host,S=5:2,S");
    EXPECT_EQ(copies[1].keptAt, 1797935400);
    EXPECT_EQ(copies[1].size, 26);
    EXPECT_TRUE(ListKeptCopies(dir.Path() + "missing/").empty());
    // Nothing through a linked folder, which may be the user's own Maildir.
    ASSERT_EQ(::symlink(Folder().c_str(), dir.File("linked").c_str()), 0);
    EXPECT_TRUE(ListKeptCopies(dir.Path() + "linked/").empty());
}

TEST_F(KeptCopiesTest, ListingFollowsNewAndRemovedCopies) {
    const std::string a = "1700000001.M1P1Q1.h,S=12", b = "1700000002.M1P1Q2.h,S=12",
                      c = "1700000003.M1P1Q3.h,S=12";
    dir.Write("deleted/new/" + a, "Subject: a\n\n");
    dir.Write("deleted/new/" + b, "Subject: b\n\n");
    ASSERT_EQ(Ids(ListKeptCopies(Folder())), (std::vector<std::string>{b, a}));
    ASSERT_EQ(::unlink(dir.File("deleted/new/" + b).c_str()), 0);
    dir.Write("deleted/cur/" + c + ":2,", "Subject: c\n\n");
    EXPECT_EQ(Ids(ListKeptCopies(Folder())), (std::vector<std::string>{c, a}));
}

TEST_F(KeptCopiesTest, ReadsTheHeaderOnlyAndRefusesWhatIsNoCopy) {
    dir.Write("deleted/new/1.crlf", "Subject: s\r\nFrom: f\r\n\r\nbody\r\nmore\r\n");
    dir.Write("deleted/new/2.lf", "Subject: s\nFrom: f\n\nbody\n");
    dir.Write("deleted/new/3.nobody", "Subject: only a header");
    EXPECT_EQ(ReadCopyHeader(Folder() + "new/1.crlf"), "Subject: s\r\nFrom: f\r\n\r\n");
    EXPECT_EQ(ReadCopyHeader(Folder() + "new/2.lf"), "Subject: s\nFrom: f\n\n");
    EXPECT_EQ(ReadCopyHeader(Folder() + "new/3.nobody"), "Subject: only a header");
    dir.Write("deleted/new/4.long", std::string(200000, 'h'));
    EXPECT_EQ(ReadCopyHeader(Folder() + "new/4.long", 1000).size(), 1000u);

    bool cut = true;
    EXPECT_EQ(ReadCopy(Folder() + "new/1.crlf", 1000, &cut),
              "Subject: s\r\nFrom: f\r\n\r\nbody\r\nmore\r\n");
    EXPECT_FALSE(cut);
    EXPECT_EQ(ReadCopy(Folder() + "new/4.long", 10, &cut).size(), 10u);
    EXPECT_TRUE(cut);

    ASSERT_EQ(
        ::symlink(dir.File("deleted/new/2.lf").c_str(), dir.File("deleted/new/5.link").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.File("deleted/new/6.fifo").c_str(), 0600), 0);
    EXPECT_THROW(ReadCopyHeader(Folder() + "new/5.link"), FileError);
    EXPECT_THROW(ReadCopyHeader(Folder() + "new/6.fifo"), FileError); // and does not block
    EXPECT_THROW(ReadCopyHeader(Folder() + "new/gone"), FileError);
    dir.Write("deleted/new/7.locked", "Subject: s\n\n");
    ASSERT_EQ(::chmod(dir.File("deleted/new/7.locked").c_str(), 0), 0);
    if (::geteuid() != 0) { // root reads it all the same
        EXPECT_THROW(ReadCopyHeader(Folder() + "new/7.locked"), FileError);
    }
}

TEST_F(KeptCopiesTest, RemovesOnlyACopyOfTheFolder) {
    dir.Write("deleted/cur/1.M1P1Q1.h,S=1:2,S", "x");
    dir.Write("deleted/new/notes", "the user's");
    dir.Write("outside", "keep me");
    const std::vector<KeptCopy> copies = ListKeptCopies(Folder());
    ASSERT_EQ(copies.size(), 1u);
    RemoveKeptCopy(Folder(), copies[0]);
    EXPECT_FALSE(dir.Exists("deleted/cur/1.M1P1Q1.h,S=1:2,S"));
    RemoveKeptCopy(Folder(), copies[0]); // already gone: done

    struct Row {
        const char* name;
        std::string path;
    };
    const Row refused[] = {
        {"outside the folder", dir.File("outside")},
        {"through a parent step", Folder() + "new/../../outside"},
        {"in tmp/", Folder() + "tmp/x"},
        {"the folder itself", Folder() + "new/"},
        {"a file the program did not write", Folder() + "new/notes"},
    };
    for (const Row& row : refused) {
        KeptCopy copy;
        copy.id = "x";
        copy.path = row.path;
        EXPECT_THROW(RemoveKeptCopy(Folder(), copy), FileError) << row.name;
    }
    ASSERT_EQ(
        ::symlink(dir.File("outside").c_str(), dir.File("deleted/new/2.M1P1Q2.h,S=7").c_str()), 0);
    KeptCopy link{"2.M1P1Q2.h,S=7", Folder() + "new/2.M1P1Q2.h,S=7", 2, 0};
    EXPECT_THROW(RemoveKeptCopy(Folder(), link), FileError);
    EXPECT_EQ(dir.Read("outside"), "keep me");
    EXPECT_EQ(dir.Read("deleted/new/notes"), "the user's");
}

TEST_F(KeptCopiesTest, WritesMessageFilesUnderItsOwnNames) {
    const std::string content = "From: a\r\nSubject: ../../evil name\r\n\r\nbody\r\nlone\rcr\n";
    const std::string first =
        WriteMessageFile(dir.Path() + "restored/", "message", content, PinnedNow);
    const std::string second =
        WriteMessageFile(dir.Path() + "restored/", "message", content, PinnedNow);
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(path.rfind(dir.Path() + "restored/message-", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".eml") << path;
        EXPECT_EQ(path.find("evil"), std::string::npos) << path;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(ReadCopy(first, 1 << 20), content); // byte for byte
    struct stat folder {};
    ASSERT_EQ(::stat(dir.File("restored").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    dir.Write("blocked", "a file where the folder should be");
    EXPECT_THROW(WriteMessageFile(dir.Path() + "blocked/", "message", content, PinnedNow),
                 FileError);
}

TEST_F(KeptCopiesTest, SeenRecordKeepsOnlyPresentCopies) {
    const std::string a = "1.M1P1Q1.h,S=1", b = "2.M1P1Q2.h,S=1";
    dir.Write("deleted/new/" + a, "x");
    dir.Write("deleted/cur/" + b + ":2,S", "x");
    SeenCopies seen(dir.File("rejected_seen.lst"));
    seen.Load(); // missing: empty
    EXPECT_FALSE(seen.Contains(a));
    EXPECT_TRUE(seen.Mark(a));
    EXPECT_FALSE(seen.Mark(a));
    seen.Mark(b);
    seen.Mark("9.M1P1Q9.h,S=1");
    seen.Save(ListKeptCopies(Folder()));
    EXPECT_EQ(dir.Read("rejected_seen.lst"), a + "\r\n" + b + "\r\n");

    SeenCopies again(dir.File("rejected_seen.lst"));
    again.Load();
    EXPECT_TRUE(again.Contains(a));
    EXPECT_TRUE(again.Contains(b)); // its id does not change with its flags
    EXPECT_FALSE(again.Contains("9.M1P1Q9.h,S=1"));
}

} // namespace
