// Where the data files live: the choice, and the directory made for them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/data_directory.h"
#include "core/text_file.h"
#include "fixtures/temp_dir.h"

namespace {

// Checks the choice of a data directory from given facts, the gathering of those facts from the
// running process, and the creation of the directory on disk. The choice is driven by a table
// whose facts are built by hand, so the expected strings do not depend on the machine. Creation
// works on real folders in a temporary directory, and their permissions are read back through
// stat.
struct ChoiceRow {
    const char* name;
    DataDirectoryFacts facts;
    std::string expected;
};

DataDirectoryFacts Facts(std::optional<std::string> option, bool userInfo, bool portable,
                         std::optional<std::string> xdg) {
    DataDirectoryFacts facts;
    facts.dataDirOption = std::move(option);
    facts.executableDir = "/opt/sealgate/bin/";
    facts.executableDirHasUserInfo = userInfo;
    facts.executableDirHasPortable = portable;
    facts.xdgConfigHome = std::move(xdg);
    facts.home = "/home/ann";
    return facts;
}

TEST(DataDirectoryChoice, OptionThenExecutableDirectoryThenConfigHome) {
    // The first row sets every source at once, so it proves that the option wins. It also shows
    // the closing slash being added: /srv/mail-filter becomes /srv/mail-filter/, while /srv/f/
    // gets no second one.
    const std::vector<ChoiceRow> rows = {
        {"option given", Facts("/srv/mail-filter", true, true, "/x"), "/srv/mail-filter/"},
        {"option with its slash", Facts("/srv/f/", false, false, std::nullopt), "/srv/f/"},
        {"executable directory with userinfo.cfg", Facts(std::nullopt, true, false, "/x"),
         "/opt/sealgate/bin/"},
        {"executable directory with portable", Facts(std::nullopt, false, true, "/x"),
         "/opt/sealgate/bin/"},
        {"neither, XDG_CONFIG_HOME set", Facts(std::nullopt, false, false, "/home/ann/cfg"),
         "/home/ann/cfg/sealgate/"},
        {"neither, XDG_CONFIG_HOME unset", Facts(std::nullopt, false, false, std::nullopt),
         "/home/ann/.config/sealgate/"},
        {"XDG_CONFIG_HOME empty counts as unset", Facts(std::nullopt, false, false, ""),
         "/home/ann/.config/sealgate/"},
        {"XDG_CONFIG_HOME relative is ignored", Facts(std::nullopt, false, false, "cfg"),
         "/home/ann/.config/sealgate/"},
        {"empty option counts as none", Facts("", false, false, std::nullopt),
         "/home/ann/.config/sealgate/"},
    };
    for (const ChoiceRow& row : rows) {
        EXPECT_EQ(ChooseDataDirectory(row.facts), row.expected) << row.name;
    }
}

TEST(DataDirectoryChoice, GatheredFactsMakeTheOptionAbsolute) {
    const DataDirectoryFacts facts = GatherDataDirectoryFacts(std::string("relative/dir"));
    ASSERT_TRUE(facts.dataDirOption.has_value());
    // With a working directory of /work this expects /work/relative/dir; no closing slash is added
    // at this stage.
    EXPECT_EQ(*facts.dataDirOption, (std::filesystem::current_path() / "relative/dir").string());
    EXPECT_EQ(facts.executableDir.back(), '/');
    EXPECT_FALSE(GatherDataDirectoryFacts(std::nullopt).dataDirOption.has_value());
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask 07777 keeps the setuid, setgid and sticky bits too, so an unexpected one also
    // breaks the comparison. A failed stat leaves st zeroed and gives 0.
    return st.st_mode & 07777;
}

TEST(DataDirectoryCreation, MissingDirectoryAndParentsAreMadeThePrivateOne0700) {
    TempDir dir;
    // The umask belongs to the whole process, so it is pinned here and put back afterwards. Under
    // 022 a folder requested with 0777 would come out as 0755, so the 0700 below cannot come from
    // the mask.
    const mode_t oldMask = ::umask(022);
    EnsureDataDirectory(dir.File("home/.config/sealgate/"));
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(dir.File("home/.config/sealgate")), 0700u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("home/.config")));

    // An existing directory keeps its mode; a file in the way is an error.
    std::filesystem::create_directory(dir.File("shared"));
    ::chmod(dir.File("shared").c_str(), 0755);
    EnsureDataDirectory(dir.File("shared"));
    EXPECT_EQ(ModeOf(dir.File("shared")), 0755u);
    dir.Write("file", "x");
    EXPECT_THROW(EnsureDataDirectory(dir.File("file/")), FileError);
}

} // namespace
