// The signature file, byte for byte, and the refusal to write it over one of its parts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/credential_store.h"
#include "core/filter_core.h"
#include "core/settings.h"
#include "core/signature.h"
#include "fixtures/temp_dir.h"
#include "core/text_file.h"

namespace {

namespace fs = std::filesystem;

struct SignatureRig {
    TempDir dir;
    std::string sig1 = dir.File("sig1.txt");
    std::string sig2 = dir.File("sig2.txt");
    std::string out = dir.File("signatur.txt");

    void Print(const std::string& stamp) { PrintCurrentStampToFile(sig1, sig2, out, stamp); }
};

struct OutputRow {
    const char* name;
    const char* head; // nullptr: no sig1.txt
    const char* tail; // nullptr: no sig2.txt
    const char* stamp;
    const char* expected;
};

TEST(SignatureFile, HeadStampLineTail) {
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
    EXPECT_TRUE(fs::is_symlink(rig.out));
    EXPECT_EQ(rig.dir.Read("mailer/sig"), "S\r\n");
}

struct SameFileRow {
    const char* name;
    const char* signatureName; // in the scratch directory
    bool partsExist;
};

TEST(SignatureFile, RefusesToWriteOverAPartFile) {
    const std::vector<SameFileRow> rows = {
        {"sig1 itself", "sig1.txt", true},
        {"sig2 itself", "sig2.txt", true},
        {"another spelling", "./sub/../sig1.txt", true},
        {"a link to sig2", "link-to-sig2", true},
        {"a hard link to sig1", "hard-sig1", true},
        {"sig1 not yet there", "sig1.txt", false},
        {"sig2 not yet there, another spelling", "sub/../sig2.txt", false},
    };
    for (const SameFileRow& row : rows) {
        SignatureRig rig;
        fs::create_directory(rig.dir.File("sub"));
        if (row.partsExist) {
            rig.dir.Write("sig1.txt", "Head\r\n");
            rig.dir.Write("sig2.txt", "Tail\r\n");
            fs::create_symlink(rig.sig2, rig.dir.File("link-to-sig2"));
            fs::create_hard_link(rig.sig1, rig.dir.File("hard-sig1"));
        }
        const std::vector<std::string> namesBefore = rig.dir.Names();
        const std::string target = rig.dir.File(row.signatureName);
        try {
            PrintCurrentStampToFile(rig.sig1, rig.sig2, target, "S");
            ADD_FAILURE() << row.name << ": not refused";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), target) << row.name;
            EXPECT_NE(std::string(e.what()).find(std::strerror(EACCES)), std::string::npos)
                << row.name << ": " << e.what();
        }
        // Nothing was created or changed.
        EXPECT_EQ(rig.dir.Names(), namesBefore) << row.name;
        if (row.partsExist) {
            EXPECT_EQ(rig.dir.Read("sig1.txt"), "Head\r\n") << row.name;
            EXPECT_EQ(rig.dir.Read("sig2.txt"), "Tail\r\n") << row.name;
        }
    }
}

TEST(SignatureFile, FailuresNameThePath) {
    {
        // The signature file cannot be created: its directory does not exist.
        SignatureRig rig;
        const std::string target = rig.dir.File("no-such-dir/signatur.txt");
        try {
            PrintCurrentStampToFile(rig.sig1, rig.sig2, target, "S");
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), target);
            EXPECT_NE(std::string(e.what()).find(std::strerror(ENOENT)), std::string::npos)
                << e.what();
        }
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

class FixedClock : public Clock {
public:
    CalendarDate Today() const override { return {2026, 12, 22}; }
    std::string TimeOfDayText() const override { return "10:30:00 AM"; }
};

class NoRandom : public RandomSource {
public:
    std::uint32_t Next() override {
        ADD_FAILURE() << "no draw expected";
        return 0;
    }
};

TEST(SignatureFile, TheCommandWritesTheSelectedStampBox) {
    TempDir dir;
    MemoryCredentialStore store;
    FixedClock clock;
    NoRandom random;
    FilterCore core(dir.Path(), store, clock, random);
    core.Paths = ResolveDataPaths(dir.Path());
    core.Stamp.SignaturePath = dir.File("mysig.txt");
    dir.Write("sig2.txt", "Tail");
    core.AddOwnStamp("AAAAA 12/21/2026");

    // The box keeps what it shows, whatever happened to the list since.
    core.stampList.Clear();
    core.PrintCurrentStampToFile();
    EXPECT_EQ(dir.Read("mysig.txt"), "AAAAA 12/21/2026\r\nTail\r\n");
    EXPECT_EQ(dir.Read("sig1.txt"), "");
    EXPECT_FALSE(dir.Exists("signatur.txt"));
}

} // namespace
