// The text-file reader and writer: line ends, Ctrl-Z, trimming, and saves that either
// replace the file whole or leave the old one whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

struct SplitRow {
    const char* name;
    std::string text;
    Lines lines;
};

class SplitTextLinesTest : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitTextLinesTest, SplitsByTheReadingRules) {
    EXPECT_EQ(SplitTextLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitTextLinesTest,
    testing::Values(
        SplitRow{"empty", "", {}},
        SplitRow{"crlf", "ann@a.example\r\nbob@b.example\r\n", {"ann@a.example", "bob@b.example"}},
        SplitRow{"lf_only", "ann@a.example\nbob@b.example\n", {"ann@a.example", "bob@b.example"}},
        SplitRow{"cr_only", "ann\rbob\r", {"ann", "bob"}},
        SplitRow{"mixed_ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        SplitRow{"no_final_line_end", "a\r\nb", {"a", "b"}},
        SplitRow{"single_line_no_end", "only", {"only"}},
        SplitRow{"lf_belongs_only_to_one_cr", "a\r\r\nb", {"a", "", "b"}},
        SplitRow{"lf_then_cr_is_two_ends", "a\n\rb", {"a", "", "b"}},
        SplitRow{"empty_lines_kept", "a\r\n\r\n\n\rb\r\n", {"a", "", "", "", "b"}},
        SplitRow{"only_line_ends", "\r\n\n", {"", ""}},
        SplitRow{"ctrl_z_mid_file",
                 "a\r\nb\x1a"
                 "c\r\nd\r\n",
                 {"a", "b"}},
        SplitRow{"ctrl_z_mid_line_keeps_start",
                 "ab\x1a"
                 "cd",
                 {"ab"}},
        SplitRow{"ctrl_z_after_line_end", "a\r\n\x1a", {"a"}},
        SplitRow{"ctrl_z_first",
                 "\x1a"
                 "a\r\n",
                 {}},
        SplitRow{"ctrl_z_between_cr_and_lf", "a\r\x1a\nb", {"a"}},
        SplitRow{"blanks_kept_by_splitter", "  a \t\r\n", {"  a \t"}},
        SplitRow{"nul_and_8bit_bytes_kept", "a\0b\xe9\xff\r\n"s, {"a\0b\xe9\xff"s}}),
    [](const testing::TestParamInfo<SplitRow>& info) { return std::string(info.param.name); });

struct TrimRow {
    const char* name;
    std::string text;
    std::string trimmed;
};

class TrimTest : public testing::TestWithParam<TrimRow> {};

TEST_P(TrimTest, RemovesCodesZeroTo32AtBothEnds) {
    EXPECT_EQ(Trim(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Blanks, TrimTest,
    testing::Values(TrimRow{"nothing_to_trim", "a b", "a b"},
                    TrimRow{"blanks_and_tabs", " \t a b \t ", "a b"},
                    TrimRow{"control_codes_and_nul", "\0\x01\x1f a\x1f\0"s, "a"},
                    TrimRow{"code_32_is_trimmed_33_is_not", " !a! ", "!a!"},
                    TrimRow{"del_and_8bit_kept",
                            "\x7f"
                            "a\xa0",
                            "\x7f"
                            "a\xa0"},
                    TrimRow{"only_blanks", " \t\r\n ", ""}, TrimRow{"empty", "", ""}),
    [](const testing::TestParamInfo<TrimRow>& info) { return std::string(info.param.name); });

TEST(LowerAZTest, ChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(LowerAZ("Ann.Lee@EXAMPLE.Org"), "ann.lee@example.org");
    // The neighbours of A and Z and 8-bit letters stay as they are.
    EXPECT_EQ(LowerAZ("@AZ[`az{\xc4\xe4\xc9"), "@az[`az{\xc4\xe4\xc9");
}

TEST(JoinCrLfTest, EndsEveryLineIncludingTheLast) {
    EXPECT_EQ(JoinCrLf({}), "");
    EXPECT_EQ(JoinCrLf({"a"}), "a\r\n");
    EXPECT_EQ(JoinCrLf({"a", "", "b c"}), "a\r\n\r\nb c\r\n");
    const Lines lines{"first", "", "third"};
    EXPECT_EQ(SplitTextLines(JoinCrLf(lines)), lines);
}

TEST(ReadTextLinesTest, ReadsAFileByTheSameRules) {
    TempDir dir;
    dir.Write("list.lst", "a\r\nb\nc\x1a"
                          "d\r\n");
    EXPECT_EQ(ReadTextLines(dir.File("list.lst")), (Lines{"a", "b", "c"}));
}

TEST(ReadTextLinesTest, FailureNamesThePathAndTheReason) {
    TempDir dir;
    const std::string missing = dir.File("missing.lst");
    try {
        ReadTextLines(missing);
        FAIL() << "no error for a missing file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), missing);
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOENT)), std::string::npos) << e.what();
    }
    // A directory opens but cannot be read.
    std::filesystem::create_directory(dir.File("sub"));
    EXPECT_THROW(ReadTextLines(dir.File("sub")), FileError);
}

TEST(EnsureFileExistsTest, CreatesAnEmptyFileAndLeavesAnExistingOneAlone) {
    TempDir dir;
    EnsureFileExists(dir.File("new.lst"));
    ASSERT_TRUE(dir.Exists("new.lst"));
    EXPECT_EQ(dir.Read("new.lst"), "");

    dir.Write("old.lst", "keep\r\n");
    EnsureFileExists(dir.File("old.lst"));
    EXPECT_EQ(dir.Read("old.lst"), "keep\r\n");
}

TEST(EnsureFileExistsTest, FailsWhenTheDirectoryIsMissing) {
    TempDir dir;
    const std::string path = dir.File("nodir/new.lst");
    try {
        EnsureFileExists(path);
        FAIL() << "no error for a missing directory";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), path);
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOENT)), std::string::npos) << e.what();
    }
}

TEST(WriteFileAtomicallyTest, WritesTheBytesExactlyAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string content = "a\0b\r\n\x1a\xff\r\n"s;
    WriteFileAtomically(dir.File("out.lst"), content);
    EXPECT_EQ(dir.Read("out.lst"), content);
    EXPECT_EQ(dir.Names(), (Lines{"out.lst"}));

    WriteFileAtomically(dir.File("out.lst"), "shorter\r\n");
    EXPECT_EQ(dir.Read("out.lst"), "shorter\r\n");

    WriteFileAtomically(dir.File("out.lst"), "");
    EXPECT_EQ(std::filesystem::file_size(dir.File("out.lst")), 0u);
    EXPECT_EQ(dir.Names(), (Lines{"out.lst"}));
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(WriteFileAtomicallyTest, KeepsTheModeOfAReplacedFileAndGivesANewOneTheUsersAlone) {
    TempDir dir;
    dir.Write("old.lst", "old\r\n");
    ASSERT_EQ(::chmod(dir.File("old.lst").c_str(), 0604), 0);
    WriteFileAtomically(dir.File("old.lst"), "new\r\n");
    EXPECT_EQ(ModeOf(dir.File("old.lst")), 0604u);

    // A new file is the user's alone, whatever the file-creation mask would allow.
    const mode_t saved = ::umask(022);
    WriteFileAtomically(dir.File("new.lst"), "new\r\n");
    EnsureFileExists(dir.File("empty.lst"));
    ::umask(saved);
    EXPECT_EQ(ModeOf(dir.File("new.lst")), 0600u);
    EXPECT_EQ(ModeOf(dir.File("empty.lst")), 0600u);
}

TEST(WriteFileAtomicallyTest, SavesThroughASymbolicLinkIntoItsTarget) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    dir.Write("real/sender.lst", "old\r\n");
    std::filesystem::create_symlink(dir.File("real/sender.lst"), dir.File("sender.lst"));

    WriteFileAtomically(dir.File("sender.lst"), "new\r\n");

    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("sender.lst")));
    EXPECT_EQ(dir.Read("real/sender.lst"), "new\r\n");
    EXPECT_EQ(dir.Names(), (Lines{"real", "sender.lst"}));
}

// What a failed save must leave: the error names the file and the reason, nothing new
// lies in the directory, and whatever was at the path is still there.
void ExpectFailedSave(const TempDir& dir, const std::string& path, int expectedErrno,
                      const Lines& namesBefore) {
    try {
        WriteFileAtomically(path, "new content\r\n");
        ADD_FAILURE() << "no error saving " << path;
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), path);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(expectedErrno)), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(dir.Names(), namesBefore);
}

TEST(WriteFileAtomicallyTest, FailsWhenTheDirectoryIsMissing) {
    TempDir dir;
    ExpectFailedSave(dir, dir.File("nodir/out.lst"), ENOENT, {});
}

TEST(WriteFileAtomicallyTest, FailsOnADirectoryAtTheTargetNameAndRemovesTheTemporaryFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("out.lst"));
    dir.Write("out.lst/inside", "x");
    ExpectFailedSave(dir, dir.File("out.lst"), EISDIR, {"out.lst"});
    EXPECT_EQ(dir.Read("out.lst/inside"), "x");
}

TEST(WriteFileAtomicallyTest, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string old = "old entry\r\n";
    dir.Write("out.lst", old);
    const std::string big(4096, 'x');
    {
        FileSizeLimit limit(100); // the write stops after 100 bytes with EFBIG
        ASSERT_TRUE(limit.Ok());
        try {
            WriteFileAtomically(dir.File("out.lst"), big);
            ADD_FAILURE() << "no error for a write past the size limit";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Path(), dir.File("out.lst"));
            EXPECT_NE(std::string(e.what()).find(std::strerror(EFBIG)), std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(dir.Read("out.lst"), old);
    EXPECT_EQ(dir.Names(), (Lines{"out.lst"}));

    // The next save of the same file works.
    WriteFileAtomically(dir.File("out.lst"), big);
    EXPECT_EQ(dir.Read("out.lst"), big);
}

} // namespace
