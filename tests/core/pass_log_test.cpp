// The pass log's lines and its rotation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pass_log.h"
#include "core/text_file.h"
#include "fixtures/temp_dir.h"

namespace {

const std::chrono::system_clock::time_point PinnedNow =
    std::chrono::system_clock::from_time_t(1797935400); // 2026-12-22 10:30:00 UTC

TEST(PassLog, LocalTimeIsIso8601WithItsOffset) {
    struct Row {
        const char* tz;
        const char* expected;
    };
    const Row rows[] = {
        {"UTC0", "2026-12-22T10:30:00+00:00"},
        {"CET-1", "2026-12-22T11:30:00+01:00"},
        {"IST-5:30", "2026-12-22T16:00:00+05:30"},
        {"EST5", "2026-12-22T05:30:00-05:00"},
    };
    for (const Row& row : rows) {
        ::setenv("TZ", row.tz, 1);
        ::tzset();
        EXPECT_EQ(LocalIsoTime(PinnedNow), row.expected) << row.tz;
    }
}

TEST(PassLog, EveryTextStaysOnOneLine) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    PassLogRecord record;
    record.time = PinnedNow;
    record.server = "pop.example.test";
    record.mode = "Normal";
    record.judged = 2;
    record.deleted = 0;
    record.unconfirmed = 1;
    record.kept = 1;
    record.error = "line one\r\nline two";
    ReportEntry kept{Verdict::Kept, "Ann\r\n <a@x>", "Sub\x01ject", 42, "", "why\nnot"};
    ReportEntry unconfirmed{Verdict::DeleteUnconfirmed, "B", "S", 7, "1797935400.M0P1Q1.host", ""};

    const std::vector<std::string> lines = PassLogLines(record, {kept, unconfirmed});

    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2026-12-22T10:30:00+00:00 pass server=pop.example.test mode=Normal "
                         "judged=2 deleted=0 kept=1 unconfirmed=1 error=line one  line two",
                         "*Kept* [Ann   <a@x>] [Sub ject] size=42 reason=why not",
                         "*Delete unconfirmed* [B] [S] size=7 copy=1797935400.M0P1Q1.host",
                     }));
}

TEST(PassLog, AppendsWithCrLfAndRotatesPastOneMebibyte) {
    struct Row {
        const char* name;
        std::size_t existing; // octets already in filter.log
        bool rotates;
    };
    const Row rows[] = {
        {"empty log", 0, false},
        {"exactly 1 MiB", std::size_t{1024} * 1024, false},
        {"one octet over", std::size_t{1024} * 1024 + 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string old(row.existing, 'o');
        if (row.existing > 0) {
            dir.Write("filter.log", old);
        }
        dir.Write("filter.log.1", "the older log");

        AppendPassLog(dir.File("filter.log"), {"first", "second"});

        if (row.rotates) {
            EXPECT_EQ(dir.Read("filter.log"), "first\r\nsecond\r\n");
            EXPECT_EQ(dir.Read("filter.log.1"), old);
        } else {
            EXPECT_EQ(dir.Read("filter.log"), old + "first\r\nsecond\r\n");
            EXPECT_EQ(dir.Read("filter.log.1"), "the older log");
        }
    }
}

TEST(PassLog, RotationGoesOnPastABlockedNameAndWithinALongPass) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("filter.log.1"));
    dir.Write("filter.log", std::string(200, 'o'));
    std::vector<std::string> lines;
    lines.reserve(100);
    for (int i = 0; i < 100; ++i) {
        lines.push_back("line " + std::to_string(i) + std::string(40, '.'));
    }

    AppendPassLog(dir.File("filter.log"), lines, 1000);

    EXPECT_TRUE(std::filesystem::is_directory(dir.File("filter.log.1")));
    // What it held before the last run, and one run of lines at most.
    const std::string now = dir.Read("filter.log");
    EXPECT_LE(now.size(), 2000u);
    EXPECT_NE(now.find("line 99."), std::string::npos) << "the last line is in the log";
    EXPECT_TRUE(dir.Exists("filter.log.2")) << "rotated past the blocked name";
    EXPECT_LE(dir.Read("filter.log.2").size(), 2000u);
    EXPECT_EQ(dir.Read("filter.log.2").find("oooo"), std::string::npos) << "rotated more than once";
}

TEST(PassLog, NeverWritesThroughASymbolicLink) {
    TempDir dir;
    dir.Write("elsewhere", "not a log\n");
    std::filesystem::create_symlink(dir.File("elsewhere"), dir.File("filter.log"));
    try {
        AppendPassLog(dir.File("filter.log"), {"x"});
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("symbolic link"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(dir.Read("elsewhere"), "not a log\n");
}

TEST(PassLog, LogThatCannotBeWrittenNamesItsPath) {
    TempDir dir;
    const std::string path = dir.File("no-such-dir/filter.log");
    try {
        AppendPassLog(path, {"x"});
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
            << error.what();
    }
}

} // namespace
