// Stamps: the code and its alphabet, the expiry date, the purge, and the stamp commands
// with a pinned clock and scripted random draws.
#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/filter_core.h"
#include "core/settings.h"
#include "core/stamps.h"
#include "core/text_file.h"
#include "core/trusted_list.h"
#include "fixtures/core_rig.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

namespace {

const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789";

// The draws that give text, symbol by symbol.
std::vector<std::uint32_t> DrawsFor(const std::string& text) {
    std::vector<std::uint32_t> draws;
    for (char c : text) {
        draws.push_back(static_cast<std::uint32_t>(Alphabet.find(c)));
    }
    return draws;
}

TEST(StampCode, EachOfTheThirtyFiveDrawsGivesItsSymbol) {
    std::vector<std::uint32_t> draws;
    for (std::uint32_t r = 0; r < 35; ++r) {
        draws.push_back(r);
    }
    ScriptedRandom random(draws);
    EXPECT_EQ(GenerateStampCode(35, random), Alphabet);
}

TEST(StampCode, DrawsFoldOntoTheAlphabetWithoutBias) {
    // 4294967285 is the largest multiple of 35 that fits in 32 bits. The eleven draws from
    // there up would give 'A' to 'K' one extra chance each, so they are drawn again.
    const std::uint32_t firstBiased = 4294967285u;
    ScriptedRandom random({4294967295u, firstBiased, 35, firstBiased + 5, 4294967284u,
                           firstBiased + 10, 26 + 35 * 1000});
    EXPECT_EQ(GenerateStampCode(3, random), "A91");
    EXPECT_EQ(random.Used(), 7u);
}

TEST(StampCode, LengthFollowsTheSizeIndex) {
    const std::vector<std::pair<int, int>> table = {{0, 5}, {1, 6}, {2, 7}, {3, 8}};
    for (const auto& [index, length] : table) {
        EXPECT_EQ(StampCodeLength(index), length) << "index " << index;
    }
}

TEST(StampCode, SecureRandomGivesOnlyTheAlphabetAndFreshCodes) {
    SecureRandom random;
    std::set<std::string> seen;
    for (int index = 0; index <= 3; ++index) {
        for (int n = 0; n < 50; ++n) {
            const std::string entry = MakeStampEntry(index, 0, {2026, 12, 22}, random);
            ASSERT_EQ(entry.size(), static_cast<std::size_t>(index) + 5 + 11) << entry;
            const std::string code = entry.substr(0, static_cast<std::size_t>(index) + 5);
            EXPECT_EQ(code.find_first_not_of(Alphabet), std::string::npos) << entry;
            EXPECT_EQ(entry.substr(code.size()), " 12/23/2026") << entry;
            if (index == 3) {
                // 35^8 codes: a repeat means the draws are not independent.
                EXPECT_TRUE(seen.insert(code).second) << "repeated code " << code;
            }
        }
    }
}

TEST(SystemClockTest, TodayIsTheLocalDateAndTheTimeTextComesFromTheFormatter) {
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    using namespace std::chrono;
    const SystemClock clock;
    // At any hour at least one of the far zones is on another date than UTC.
    const std::vector<std::pair<const char*, hours>> zones = {
        {"UTC0", hours{0}}, {"EAST-14", hours{14}}, {"WEST+12", hours{-12}}};
    for (const auto& [tz, offset] : zones) {
        ::setenv("TZ", tz, 1);
        ::tzset();
        for (int attempt = 0; attempt < 2; ++attempt) { // again if midnight just passed
            const year_month_day local{floor<days>(system_clock::now() + offset)};
            const CalendarDate today = clock.Today();
            const CalendarDate expected{static_cast<int>(local.year()),
                                        static_cast<int>(static_cast<unsigned>(local.month())),
                                        static_cast<int>(static_cast<unsigned>(local.day()))};
            if (today == expected || attempt == 1) {
                EXPECT_EQ(today, expected) << tz;
                break;
            }
        }
    }
    if (oldTz) {
        ::setenv("TZ", savedTz.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();

    EXPECT_FALSE(clock.TimeOfDayText().empty());
    const SystemClock windowClock([] { return std::string("10:30:00 AM"); });
    EXPECT_EQ(windowClock.TimeOfDayText(), "10:30:00 AM");
}

TEST(StampExpiry, DaysPerIndex) {
    const std::vector<int> days = {1, 7, 30, 90, 180, 364};
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(ExpiryDays(index), days[static_cast<std::size_t>(index)]) << "index " << index;
    }
}

struct DateRow {
    const char* name;
    CalendarDate today;
    int expiryIndex;
    const char* expected;
};

TEST(StampExpiry, DateRollsOverMonthsYearsAndLeapDays) {
    const std::vector<DateRow> rows = {
        {"tomorrow", {2000, 3, 14}, 0, "03/15/2000"},
        {"364 days is not a year", {2001, 1, 1}, 5, "12/31/2001"},
        {"year end", {1999, 12, 31}, 0, "01/01/2000"},
        {"leap day", {2000, 2, 28}, 0, "02/29/2000"},
        {"no leap day in a common year", {2001, 2, 28}, 0, "03/01/2001"},
        {"no leap day in 1900", {1900, 2, 28}, 0, "03/01/1900"},
        {"a year from a leap day", {2024, 2, 29}, 5, "02/27/2025"},
        {"a year over the next leap day", {2023, 3, 1}, 5, "02/28/2024"},
        {"a month over February", {2026, 1, 31}, 2, "03/02/2026"},
        {"a week over the month end", {2026, 4, 27}, 1, "05/04/2026"},
        {"three months", {2026, 10, 1}, 3, "12/30/2026"},
        {"six months over the year end", {2026, 7, 5}, 4, "01/01/2027"},
    };
    for (const DateRow& row : rows) {
        EXPECT_EQ(FormatStampDate(AddDays(row.today, ExpiryDays(row.expiryIndex))), row.expected)
            << row.name;
    }
}

TEST(StampExpiry, DateTextHasLeadingZerosAndSlashes) {
    EXPECT_EQ(FormatStampDate({2026, 1, 2}), "01/02/2026");
    EXPECT_EQ(FormatStampDate({987, 11, 30}), "11/30/0987");
}

TEST(StampEntryText, CodeBlankDate) {
    ScriptedRandom random(DrawsFor("QX7KD9"));
    EXPECT_EQ(MakeStampEntry(1, 0, {2000, 3, 14}, random), "QX7KD9 03/15/2000");
    EXPECT_EQ(random.Used(), 6u);
}

TEST(SplitDate, MonthDayYear) {
    struct Row {
        const char* text;
        int month, day, year;
    };
    for (const Row& row : {Row{"12/31/1999", 12, 31, 1999}, Row{"03/05/2026", 3, 5, 2026},
                           Row{"00/00/0000", 0, 0, 0}, Row{"13/45/2001", 13, 45, 2001}}) {
        int month = -1, day = -1, year = -1;
        SplitDate(row.text, month, day, year);
        EXPECT_EQ(month, row.month) << row.text;
        EXPECT_EQ(day, row.day) << row.text;
        EXPECT_EQ(year, row.year) << row.text;
    }
}

struct PurgeRow {
    const char* name;
    std::vector<std::string> entries;
    CalendarDate today;
    std::vector<std::string> kept; // in list order
};

TEST(PurgeExpiredStamps, RemovesEntriesDatedBeforeToday) {
    const CalendarDate today{2000, 3, 16};
    const std::vector<PurgeRow> rows = {
        {"dated today stays, yesterday goes",
         {"AAAAA 03/16/2000", "BBBBB 03/15/2000", "CCCCC 03/17/2000"},
         today,
         {"AAAAA 03/16/2000", "CCCCC 03/17/2000"}},
        {"neighbours both removed",
         {"AAAAA 03/15/2000", "BBBBB 01/01/2000", "CCCCC 03/17/2000"},
         today,
         {"CCCCC 03/17/2000"}},
        {"every entry removed",
         {"AAAAA 03/15/2000", "BBBBB 01/01/2000", "CCCCC 12/31/1999"},
         today,
         {}},
        {"last entry removed",
         {"AAAAA 03/17/2000", "ZZZZZ 03/15/2000"},
         today,
         {"AAAAA 03/17/2000"}},
        {"year outweighs month and day",
         {"AAAAA 01/01/2001", "BBBBB 12/31/1999"},
         today,
         {"AAAAA 01/01/2001"}},
        {"own stamp that is a date alone", {"12/31/1999", "03/16/2000"}, today, {"03/16/2000"}},
        {"own stamp without a date", {"my own stamp", "hello"}, today, {"hello", "my own stamp"}},
        {"date followed by more words",
         {"see you 01/01/1999", "KEY 01/01/1999 and more"},
         today,
         {"KEY 01/01/1999 and more", "see you 01/01/1999"}},
        {"the first blank decides", {"A B 01/01/1999"}, today, {"A B 01/01/1999"}},
        {"blanks after the first one are trimmed", {"CODE \t 01/01/1999"}, today, {}},
        {"malformed dates stay",
         {"A 1/01/1999", "B 01/1/1999", "C 01/01/99", "D 01-01-1999", "E 01.01.1999",
          "F 01/01/19990", "G 0a/01/1999", "H /01/01/199", "I "},
         today,
         {"A 1/01/1999", "B 01/1/1999", "C 01/01/99", "D 01-01-1999", "E 01.01.1999",
          "F 01/01/19990", "G 0a/01/1999", "H /01/01/199", "I "}},
        {"month 13 sorts after the year's real dates",
         {"AAAAA 13/45/2001"},
         {2001, 12, 31},
         {"AAAAA 13/45/2001"}},
        {"month 13 still expires the next year", {"AAAAA 13/45/2001"}, {2002, 1, 1}, {}},
        {"all zeros always expire", {"AAAAA 00/00/0000"}, {1, 1, 1}, {}},
    };
    for (const PurgeRow& row : rows) {
        TrustedList list(TrustedList::Kind::Stamp);
        for (const std::string& entry : row.entries) {
            list.Insert(entry);
        }
        const bool removed = PurgeExpiredStamps(list, row.today);
        EXPECT_EQ(list.Entries(), row.kept) << row.name;
        EXPECT_EQ(removed, row.kept.size() != row.entries.size()) << row.name;
    }
}

// A core with scripted draws, its stamp list loaded.
struct StampRig : BasicCoreRig<ScriptedRandom> {
    StampRig() {
        core.LoadStampList();
        core.SaveStampSettings(0, 0, "");
    }
};

TEST(StampCommands, GenerateAddsSelectsAndShowsTheLastEntry) {
    StampRig rig;
    rig.clock.date = {2000, 3, 14};
    rig.core.SaveStampSettings(3, 5, "");
    rig.random.Script(DrawsFor("MMMMMMMM"));
    rig.core.GenerateStamp();
    EXPECT_EQ(rig.core.Stamps().Entries(), std::vector<std::string>{"MMMMMMMM 03/13/2001"});
    EXPECT_EQ(rig.core.SelectedStampText(), "MMMMMMMM 03/13/2001");

    // A code that sorts before the last entry: the later-sorting entry stays shown.
    rig.core.SaveStampSettings(0, 0, "");
    rig.random.Script(DrawsFor("AAAAA"));
    rig.core.GenerateStamp();
    EXPECT_EQ(rig.core.Stamps().Entries(),
              (std::vector<std::string>{"AAAAA 03/15/2000", "MMMMMMMM 03/13/2001"}));
    EXPECT_EQ(rig.core.Stamps().Selected(), std::optional<std::size_t>(1));
    EXPECT_EQ(rig.core.SelectedStampText(), "MMMMMMMM 03/13/2001");

    // The same code on the same day again: a second, equal entry.
    rig.random.Script(DrawsFor("ZZZZZ"));
    rig.core.GenerateStamp();
    rig.random.Script(DrawsFor("ZZZZZ"));
    rig.core.GenerateStamp();
    EXPECT_EQ(rig.core.Stamps().Count(), 4u);
    EXPECT_EQ(rig.core.Stamps().At(2), "ZZZZZ 03/15/2000");
    EXPECT_EQ(rig.core.Stamps().At(3), "ZZZZZ 03/15/2000");
    EXPECT_EQ(rig.core.SelectedStampText(), "ZZZZZ 03/15/2000");

    // Generating changes the list in memory only.
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "");
}

TEST(StampCommands, OwnStampIsTrimmedAndBlankTextAddsNothing) {
    StampRig rig;
    EXPECT_TRUE(rig.core.AddOwnStamp("  \tmy Own stamp \r\n"));
    EXPECT_EQ(rig.core.Stamps().Entries(), std::vector<std::string>{"my Own stamp"});
    EXPECT_EQ(rig.core.SelectedStampText(), "my Own stamp");

    rig.core.SelectStamp(std::nullopt);
    EXPECT_EQ(rig.core.SelectedStampText(), "");
    EXPECT_FALSE(rig.core.AddOwnStamp(" \t "));
    EXPECT_FALSE(rig.core.AddOwnStamp(""));
    EXPECT_EQ(rig.core.Stamps().Count(), 1u);
    EXPECT_EQ(rig.core.Stamps().Selected(), std::nullopt);
    EXPECT_EQ(rig.core.SelectedStampText(), "");
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "");
}

TEST(StampCommands, DeleteRemovesTheSelectionThenShowsTheLastEntry) {
    StampRig rig;
    rig.core.AddOwnStamp("alpha");
    rig.core.AddOwnStamp("bravo");
    rig.core.AddOwnStamp("charlie");
    rig.core.SelectStamp(0);
    EXPECT_EQ(rig.core.SelectedStampText(), "alpha");

    rig.core.DeleteStamp();
    EXPECT_EQ(rig.core.Stamps().Entries(), (std::vector<std::string>{"bravo", "charlie"}));
    EXPECT_EQ(rig.core.SelectedStampText(), "charlie");

    // Nothing selected: nothing removed, the last entry is selected and shown all the same.
    rig.core.SelectStamp(std::nullopt);
    rig.core.DeleteStamp();
    EXPECT_EQ(rig.core.Stamps().Count(), 2u);
    EXPECT_EQ(rig.core.Stamps().Selected(), std::optional<std::size_t>(1));
    EXPECT_EQ(rig.core.SelectedStampText(), "charlie");

    rig.core.DeleteStamp();
    rig.core.DeleteStamp();
    EXPECT_TRUE(rig.core.Stamps().Empty());
    EXPECT_EQ(rig.core.SelectedStampText(), "");
    rig.core.DeleteStamp(); // on an empty list
    EXPECT_EQ(rig.core.SelectedStampText(), "");
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "");
}

TEST(StampCommands, SelectingShowsTheEntry) {
    StampRig rig;
    rig.core.AddOwnStamp("alpha");
    rig.core.AddOwnStamp("Bravo");
    rig.core.SelectStamp(0);
    EXPECT_EQ(rig.core.SelectedStampText(), "alpha");
    rig.core.SelectStamp(1);
    EXPECT_EQ(rig.core.SelectedStampText(), "Bravo");
    rig.core.SelectStamp(7); // out of range selects nothing
    EXPECT_EQ(rig.core.SelectedStampText(), "");
}

TEST(StampCommands, StampLivesThroughItsDateAndGoesTheDayAfter) {
    StampRig rig;
    rig.clock.date = {2000, 3, 14};
    rig.random.Script(DrawsFor("QX7KD"));
    rig.core.GenerateStamp();
    ASSERT_EQ(rig.core.SelectedStampText(), "QX7KD 03/15/2000");

    rig.clock.date = {2000, 3, 15};
    rig.core.PurgeExpiredStamps();
    EXPECT_EQ(rig.core.Stamps().Count(), 1u);
    EXPECT_EQ(rig.dir.Read("stamp.lst"), ""); // nothing removed, nothing written

    rig.clock.date = {2000, 3, 16};
    rig.core.PurgeExpiredStamps();
    EXPECT_TRUE(rig.core.Stamps().Empty());
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "");
    EXPECT_EQ(rig.core.SelectedStampText(), "");
}

TEST(StampCommands, PurgeSavesTheWholeListAndMendsTheSelectedStampBox) {
    StampRig rig;
    rig.clock.date = {2026, 12, 22};
    rig.core.AddOwnStamp("AAAAA 12/21/2026"); // expired
    rig.core.AddOwnStamp("BBBBB 12/22/2026");
    rig.core.AddOwnStamp("new unsaved stamp");
    rig.core.AddOwnStamp("ZZZZZ 01/01/2000"); // expired, selected and shown

    rig.core.PurgeExpiredStamps();
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "BBBBB 12/22/2026\r\nnew unsaved stamp\r\n");
    // The box no longer offers the removed stamp.
    EXPECT_EQ(rig.core.SelectedStampText(), "new unsaved stamp");
    EXPECT_EQ(rig.core.Stamps().Selected(), std::optional<std::size_t>(1));

    // A selection that survives the purge stays where the user put it.
    rig.core.AddOwnStamp("CCCCC 12/01/2026");
    rig.core.SelectStamp(0);
    ASSERT_EQ(rig.core.SelectedStampText(), "BBBBB 12/22/2026");
    rig.core.PurgeExpiredStamps();
    EXPECT_EQ(rig.core.SelectedStampText(), "BBBBB 12/22/2026");
    EXPECT_EQ(rig.core.Stamps().SelectedText(), "BBBBB 12/22/2026");
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "BBBBB 12/22/2026\r\nnew unsaved stamp\r\n");

    // Nothing selected: the purge selects nothing either.
    rig.core.AddOwnStamp("DDDDD 12/01/2026");
    rig.core.SelectStamp(std::nullopt);
    rig.core.PurgeExpiredStamps();
    EXPECT_EQ(rig.core.Stamps().Count(), 2u);
    EXPECT_EQ(rig.core.Stamps().Selected(), std::nullopt);
    EXPECT_EQ(rig.core.SelectedStampText(), "");
}

TEST(StampCommands, PurgeWhoseSaveFailsKeepsTheRemovalInMemory) {
    StampRig rig;
    std::filesystem::remove(rig.dir.File("stamp.lst"));
    std::filesystem::create_directory(rig.dir.File("stamp.lst")); // no file can replace it
    rig.core.AddOwnStamp("AAAAA 12/21/2026");
    rig.core.AddOwnStamp("BBBBB 12/22/2026");
    EXPECT_THROW(rig.core.PurgeExpiredStamps(), FileError);
    EXPECT_EQ(rig.core.Stamps().Entries(), std::vector<std::string>{"BBBBB 12/22/2026"});
    EXPECT_EQ(rig.core.SelectedStampText(), "BBBBB 12/22/2026");
    EXPECT_TRUE(rig.core.HasUnsavedChanges(ListName::Stamps));
}

} // namespace
