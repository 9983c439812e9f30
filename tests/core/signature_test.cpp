// The signature file, byte for byte, and the refusal to write it over one of the program's
// own files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/filter_core.h"
#include "core/settings.h"
#include "core/signature.h"
#include "core/text_file.h"
#include "fixtures/core_rig.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Members are initialised in the order they are declared: the directory has to exist before the
// paths are built from it, and the paths before the three names are copied out of them. Reordering
// them would read members not yet constructed.
struct SignatureRig {
    TempDir dir;
    DataPaths paths = ResolveDataPaths(dir.Path());
    std::string sig1 = paths.sig1;
    std::string sig2 = paths.sig2;
    std::string out = paths.defaultSignature;

    void Print(const std::string& stamp) { PrintCurrentStampToFile(paths, out, stamp); }
    // The stamp is fixed because the tests that use this look at the target and the error, not at
    // the text.
    void PrintTo(const std::string& target) { PrintCurrentStampToFile(paths, target, "S"); }
};

struct OutputRow {
    const char* name;
    const char* head; // nullptr: no sig1.txt
    const char* tail; // nullptr: no sig2.txt
    const char* stamp;
    const char* expected;
};

TEST(SignatureFile, HeadStampLineTail) {
    // The result is the head lines, the stamp as a line of its own and the tail lines, each ended
    // with CR LF whatever the part used. A head ending in Ann without a line end gets one, or the
    // stamp would run on behind the name. The Ctrl-Z literal is split because the a and f of after
    // are hex digits and would join the escape.
    const std::vector<OutputRow> rows = {
        {"first use, no part files", nullptr, nullptr, "QX7KD 12/31/2026", "QX7KD 12/31/2026\r\n"},
        {"empty box gives an empty line", "-- \r\n", "bye\r\n", "", "-- \r\n\r\nbye\r\n"},
        {"head and tail around the stamp", "-- \r\nAnn Example\r\n", "Quote it in the subject.\r\n",
         "QX7KD 12/31/2026",
         "-- \r\nAnn Example\r\nQX7KD 12/31/2026\r\nQuote it in the subject.\r\n"},
        {"last head line without a line end", "-- \r\nAnn", "", "S", "-- \r\nAnn\r\nS\r\n"},
        {"empty lines in the tail stay", "", "a\r\n\r\n\r\nb", "S", "S\r\na\r\n\r\n\r\nb\r\n"},
        {"lines are not trimmed", "  indented \t\r\n", " \r\n", "S", "  indented \t\r\nS\r\n \r\n"},
        {"lf-only part lines end with CR LF", "one\ntwo\n", "three\n", "S",
         "one\r\ntwo\r\nS\r\nthree\r\n"},
        {"ctrl-z ends a part",
         "head\r\n\x1a"
         "after",
         "tail\x1a\r\nmore", "S", "head\r\nS\r\ntail\r\n"},
    };
    for (const OutputRow& row : rows) {
        SignatureRig rig;
        if (row.head) {
            rig.dir.Write("sig1.txt", row.head);
        }
        if (row.tail) {
            rig.dir.Write("sig2.txt", row.tail);
        }
        rig.Print(row.stamp);
        EXPECT_EQ(rig.dir.Read("signatur.txt"), row.expected) << row.name;
        // The parts are only read; missing ones are created empty.
        EXPECT_EQ(rig.dir.Read("sig1.txt"), row.head ? row.head : "") << row.name;
        EXPECT_EQ(rig.dir.Read("sig2.txt"), row.tail ? row.tail : "") << row.name;
    }
}

TEST(SignatureFile, RewrittenInFullEachTime) {
    SignatureRig rig;
    rig.dir.Write("sig1.txt", "-- \r\n");
    // The old content is far longer than the 23 bytes that replace it, so writing without
    // truncating would leave a row of x behind. Printing twice below shows that nothing is
    // appended either.
    rig.dir.Write("signatur.txt", std::string(5000, 'x'));
    rig.Print("QX7KD 12/31/2026");
    rig.Print("QX7KD 12/31/2026");
    EXPECT_EQ(rig.dir.Read("signatur.txt"), "-- \r\nQX7KD 12/31/2026\r\n");
}

TEST(SignatureFile, WrittenThroughALinkToTheMailProgramsFile) {
    SignatureRig rig;
    fs::create_directory(rig.dir.File("mailer"));
    rig.dir.Write("mailer/sig", "old");
    fs::create_symlink(rig.dir.File("mailer/sig"), rig.out);
    rig.Print("S");
    // The link itself has to survive. Renaming a finished file over it would turn it into a plain
    // file, and the mail program would go on reading the old text.
    EXPECT_TRUE(fs::is_symlink(rig.out));
    EXPECT_EQ(rig.dir.Read("mailer/sig"), "S\r\n");
}

struct SameFileRow {
    const char* name;
    const char* signatureName; // in the scratch directory
    // When false, neither the parts nor the other data files exist, so there is no file identity
    // to compare and the refusal has to rest on the path alone.
    bool partsExist;
};

TEST(SignatureFile, RefusesToWriteOverADataFile) {
    // The rows reach a protected file by its name, by another spelling, by a symbolic link and by
    // a hard link, so comparing text is not enough. Under deleted the directory itself is
    // protected: a target there is refused even when no such file exists yet.
    const std::vector<SameFileRow> rows = {
        {"sig1 itself", "sig1.txt", true},
        {"sig2 itself", "sig2.txt", true},
        {"another spelling", "./sub/../sig1.txt", true},
        {"a link to sig2", "link-to-sig2", true},
        {"a hard link to sig1", "hard-sig1", true},
        {"sig1 not yet there", "sig1.txt", false},
        {"sig2 not yet there, another spelling", "sub/../sig2.txt", false},
        {"stamp list", "stamp.lst", true},
        {"sender list", "sender.lst", true},
        {"mailing list", "maillist.lst", true},
        {"user settings", "userinfo.cfg", true},
        {"stamp settings", "stmpinfo.cfg", true},
        {"program settings", "sealgate.conf", true},
        {"pass log", "filter.log", true},
        {"older pass log", "filter.log.1", true},
        {"a link to the sender list", "link-to-senders", true},
        {"a hard link to userinfo.cfg", "hard-userinfo", true},
        {"the running program's lock", "sealgate.lock", true},
        {"a kept copy of deleted mail", "deleted/new/1,S=5", true},
        {"a new file among the copies", "deleted/new/another", true},
        {"among the copies, another spelling", "sub/../deleted/cur/x", true},
    };
    const std::vector<std::string> dataFiles = {
        "stamp.lst",     "sender.lst", "maillist.lst", "userinfo.cfg",  "stmpinfo.cfg",
        "sealgate.conf", "filter.log", "filter.log.1", "sealgate.lock", "deleted/new/1,S=5"};
    for (const SameFileRow& row : rows) {
        SignatureRig rig;
        // Made for every row, because a path through sub/.. can only be followed when sub is
        // there.
        fs::create_directory(rig.dir.File("sub"));
        if (row.partsExist) {
            rig.dir.Write("sig1.txt", "Head\r\n");
            rig.dir.Write("sig2.txt", "Tail\r\n");
            fs::create_directories(rig.dir.File("deleted/new"));
            fs::create_directories(rig.dir.File("deleted/cur"));
            for (const std::string& name : dataFiles) {
                // Each file holds its own name, so the check at the end would also notice one
                // file's content landing in another.
                rig.dir.Write(name, name + "\r\n");
            }
            fs::create_symlink(rig.sig2, rig.dir.File("link-to-sig2"));
            fs::create_hard_link(rig.sig1, rig.dir.File("hard-sig1"));
            fs::create_symlink(rig.paths.senderList, rig.dir.File("link-to-senders"));
            fs::create_hard_link(rig.paths.userInfo, rig.dir.File("hard-userinfo"));
        }
        // Taken after the setup and before the call. Printing normally creates missing parts, so
        // an unchanged list also shows that the refusal comes before that step.
        const std::vector<std::string> namesBefore = rig.dir.Names();
        const std::string target = rig.dir.File(row.signatureName);
        try {
            rig.PrintTo(target);
            ADD_FAILURE() << row.name << ": not refused";
        } catch (const FileError& e) {
            // The error carries the path as it was given, not the file it leads to, so the user
            // recognises what was typed.
            EXPECT_EQ(e.Path(), target) << row.name;
            EXPECT_NE(std::string(e.what()).find(std::strerror(EACCES)), std::string::npos)
                << row.name << ": " << e.what();
        }
        // Nothing was created or changed.
        EXPECT_EQ(rig.dir.Names(), namesBefore) << row.name;
        EXPECT_FALSE(fs::exists(rig.dir.File("deleted/new/another"))) << row.name;
        EXPECT_FALSE(fs::exists(rig.dir.File("deleted/cur/x"))) << row.name;
        if (row.partsExist) {
            EXPECT_EQ(rig.dir.Read("sig1.txt"), "Head\r\n") << row.name;
            EXPECT_EQ(rig.dir.Read("sig2.txt"), "Tail\r\n") << row.name;
            for (const std::string& name : dataFiles) {
                EXPECT_EQ(rig.dir.Read(name), name + "\r\n") << row.name;
            }
        }
    }
}

TEST(SignatureFile, AWriteThatFailsHalfwayLeavesTheOldSignatureWhole) {
    SignatureRig rig;
    // The head alone is 202 bytes, so the limit of 100 below is sure to strike in the middle of
    // the write.
    rig.dir.Write("sig1.txt", std::string(200, 'h') + "\r\n");
    rig.dir.Write("signatur.txt", "old signature\r\nOLDST 01/01/2027\r\n");
    {
        FileSizeLimit limit(100); // writes stop after 100 bytes with EFBIG, as on a full disk
        ASSERT_TRUE(limit.Ok());
        EXPECT_THROW(rig.Print("NEWST 12/31/2026"), FileError);
    }
    EXPECT_EQ(rig.dir.Read("signatur.txt"), "old signature\r\nOLDST 01/01/2027\r\n");
    // The missing second part was created empty before the write failed; the limit does not
    // prevent that, as no bytes are written. No temporary file may remain beside the three.
    EXPECT_EQ(rig.dir.Names(), (std::vector<std::string>{"sig1.txt", "sig2.txt", "signatur.txt"}));
}

TEST(SignatureFile, FailuresNameThePath) {
    {
        // The signature file cannot be created: its directory does not exist.
        SignatureRig rig;
        const std::string target = rig.dir.File("no-such-dir/signatur.txt");
        try {
            rig.PrintTo(target);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), target);
            EXPECT_NE(std::string(e.what()).find(std::strerror(ENOENT)), std::string::npos)
                << e.what();
        }
        // Both parts appear although the signature could not be written: they are read, and
        // created if missing, before the target is opened.
        EXPECT_EQ(rig.dir.Names(), (std::vector<std::string>{"sig1.txt", "sig2.txt"}));
    }
    {
        // The signature path names a directory.
        SignatureRig rig;
        fs::create_directory(rig.out);
        try {
            rig.Print("S");
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), rig.out);
            EXPECT_NE(std::string(e.what()).find(std::strerror(EISDIR)), std::string::npos)
                << e.what();
        }
    }
    {
        // A part that cannot be read: nothing is written.
        SignatureRig rig;
        // A directory in place of the part makes the read fail, and the error has to name this
        // part and not the signature file. All parts are read before the old signature is touched.
        fs::create_directory(rig.sig2);
        rig.dir.Write("signatur.txt", "old\r\n");
        try {
            rig.Print("S");
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), rig.sig2);
        }
        EXPECT_EQ(rig.dir.Read("signatur.txt"), "old\r\n");
    }
}

TEST(SignatureFile, TheCommandWritesTheSelectedStampBoxToTheConfiguredFile) {
    CoreRig rig;
    // This sets the path that the command uses later; the command takes neither a path nor a stamp
    // and works from the core's current settings and selection.
    rig.core.SaveStampSettings(3, 3, "mysig.txt");
    rig.dir.Write("sig2.txt", "Tail");
    // Adding a stamp also selects it, which is how its text gets into the output below without a
    // separate selection.
    rig.core.AddOwnStamp("AAAAA 12/21/2026");
    rig.core.PrintCurrentStampToFile();
    EXPECT_EQ(rig.dir.Read("mysig.txt"), "AAAAA 12/21/2026\r\nTail\r\n");
    EXPECT_EQ(rig.dir.Read("sig1.txt"), "");
    // With another file configured, the default signature file must not be created as a side
    // effect.
    EXPECT_FALSE(rig.dir.Exists("signatur.txt"));
}

} // namespace
