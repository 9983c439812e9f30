// The trusted lists: order, duplicates, selection, typed entries, and their files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/filter_core.h"
#include "core/text_file.h"
#include "core/trusted_list.h"
#include "fixtures/core_rig.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using Kind = TrustedList::Kind;

// Entries go in one at a time through Insert, so the order of `inserts` decides how equal ones end
// up, and a LowerCase list stores the lowered text. Nothing gets selected on the way; a test that
// needs a selection calls Select afterwards.
TrustedList Filled(Kind kind, const Lines& inserts) {
    TrustedList list(kind);
    for (const std::string& text : inserts) {
        list.Insert(text);
    }
    return list;
}

// `name` becomes the last part of the generated test's name, so it must be unique among the rows
// and use only letters, digits and underscores.
struct OrderRow {
    const char* name;
    Kind kind;
    Lines inserts;
    Lines expected;
};

class ListOrderTest : public testing::TestWithParam<OrderRow> {};

// Comparing the whole vector checks the order, the number of entries and their stored spelling at
// once.
TEST_P(ListOrderTest, KeepsEntriesSorted) {
    EXPECT_EQ(Filled(GetParam().kind, GetParam().inserts).Entries(), GetParam().expected);
}

// Folding goes to lower case: 'a' (97) and 'z' (122) land after '[' (91) and '_' (95), while
// folding to upper case would put 'A' (65) and 'Z' (90) before them. Octets compare as unsigned,
// so 0xE9 (233) follows 'z'; as signed chars it would come first. Only A to Z are lowered, which
// leaves both octets of a UTF-8 letter, and a lone 0xC4, untouched.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListOrderTest,
    testing::Values(OrderRow{"ascending_from_any_order",
                             Kind::LowerCase,
                             {"c@x", "a@x", "b@x"},
                             {"a@x", "b@x", "c@x"}},
                    OrderRow{"stamps_keep_case_and_sort_ignoring_it",
                             Kind::Stamp,
                             {"bravo", "CHARLIE", "Alpha"},
                             {"Alpha", "bravo", "CHARLIE"}},
                    // Plain byte order would put 'Z' (90) before '[' (91) and '_' (95).
                    OrderRow{"letters_fold_before_comparing",
                             Kind::Stamp,
                             {"Z", "_", "[", "a"},
                             {"[", "_", "a", "Z"}},
                    OrderRow{"equal_ignoring_case_keep_insertion_order",
                             Kind::Stamp,
                             {"abc", "ABC", "Abc", "aBc"},
                             {"abc", "ABC", "Abc", "aBc"}},
                    OrderRow{"duplicates_kept",
                             Kind::LowerCase,
                             {"b@x", "a@x", "b@x", "B@X"},
                             {"a@x", "b@x", "b@x", "b@x"}},
                    OrderRow{"prefix_first",
                             Kind::LowerCase,
                             {"abc", "ab", "abcd", "a"},
                             {"a", "ab", "abc", "abcd"}},
                    OrderRow{"digits_before_letters",
                             Kind::Stamp,
                             {"Q2", "9Z", "Q1", "1A"},
                             {"1A", "9Z", "Q1", "Q2"}},
                    OrderRow{"8bit_after_ascii",
                             Kind::Stamp,
                             {"\xe9t\xe9", "zulu", "Echo"},
                             {"Echo", "zulu", "\xe9t\xe9"}},
                    OrderRow{"lower_case_list_lowers_only_a_to_z",
                             Kind::LowerCase,
                             {"J\xc3\x9cRGEN@Example.ORG", "\xc4@X"},
                             {"j\xc3\x9crgen@example.org", "\xc4@x"}}),
    [](const testing::TestParamInfo<OrderRow>& info) { return std::string(info.param.name); });

// The returned index is the place after the last entry that is equal or smaller. With "a", "m",
// "z" at 0, 1 and 2, "M" equals "m" ignoring case, so it takes 2 and pushes "z" to 3.
TEST(TrustedListTest, InsertReturnsTheSortedPlaceAfterEqualEntries) {
    TrustedList list(Kind::Stamp);
    EXPECT_EQ(list.Insert("m"), 0u);
    EXPECT_EQ(list.Insert("a"), 0u);
    EXPECT_EQ(list.Insert("z"), 2u);
    EXPECT_EQ(list.Insert("M"), 2u); // after "m"
    EXPECT_EQ(list.Entries(), (Lines{"a", "m", "M", "z"}));
}

// The selection is kept as an index, so an insert at or before it has to move it up by one, or it
// would point at a neighbour.
TEST(TrustedListTest, SelectionFollowsTheSameEntryAcrossInserts) {
    TrustedList list = Filled(Kind::Stamp, {"b", "d"});
    list.Select(1);
    ASSERT_EQ(list.SelectedText(), "d");

    // "a" takes index 0, which pushes "d" from 1 to 2.
    list.Insert("a"); // before the selection
    EXPECT_EQ(list.Selected(), std::optional<std::size_t>(2));
    EXPECT_EQ(list.SelectedText(), "d");
    // "D" lands at 3, behind the selected "d" at 2, so the index stays. The text check tells the
    // two apart because a Stamp list keeps case.
    list.Insert("D"); // equal to the selection: goes after it
    EXPECT_EQ(list.SelectedText(), "d");
    list.Insert("z"); // after the selection
    EXPECT_EQ(list.Selected(), std::optional<std::size_t>(2));
    EXPECT_EQ(list.Entries(), (Lines{"a", "b", "d", "D", "z"}));
}

// The indexes passed to RemoveAt refer to the list as already shortened. Removing "a" moves the
// selected "c" from 2 to 1, which leaves "d" at 2 for the next call and "c" at 1 for the one
// after.
TEST(TrustedListTest, SelectionFollowsTheSameEntryAcrossRemovals) {
    TrustedList list = Filled(Kind::Stamp, {"a", "b", "c", "d"});
    list.Select(2);
    list.RemoveAt(0);
    EXPECT_EQ(list.SelectedText(), "c");
    list.RemoveAt(2); // "d", after the selection
    EXPECT_EQ(list.SelectedText(), "c");
    // Removing the selected entry clears the selection instead of passing it to "b", the entry
    // that remains.
    list.RemoveAt(1); // the selected entry itself
    EXPECT_EQ(list.Selected(), std::nullopt);
    EXPECT_EQ(list.Entries(), (Lines{"b"}));
    list.RemoveAt(5); // out of range changes nothing
    EXPECT_EQ(list.Entries(), (Lines{"b"}));
}

TEST(TrustedListTest, SelectOutOfRangeAndSelectLastOnEmptySelectNothing) {
    TrustedList list = Filled(Kind::Stamp, {"a", "b"});
    // A valid selection comes first, so that the next call has something to clear.
    list.Select(0);
    // Index 2 is one past the end of two entries. It drops the earlier selection rather than
    // leaving it in place.
    list.Select(2);
    EXPECT_EQ(list.Selected(), std::nullopt);
    // With no selection the text is an empty string, so callers can show it without checking
    // Selected first.
    EXPECT_EQ(list.SelectedText(), "");
    list.SelectLast();
    EXPECT_EQ(list.SelectedText(), "b");
    list.Select(std::nullopt);
    EXPECT_EQ(list.Selected(), std::nullopt);

    TrustedList empty(Kind::Stamp);
    empty.SelectLast();
    EXPECT_EQ(empty.Selected(), std::nullopt);

    // Selects again so that Clear has a selection to drop; a stale index would point into an empty
    // list.
    list.SelectLast();
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Selected(), std::nullopt);
}

// `added` is the value AddTyped returns: false when nothing but blanks was typed.
struct TypedRow {
    const char* name;
    const char* typed;
    bool added;
    Lines expected; // after adding to a list holding "bob@b.example"
};

class AddTypedTest : public testing::TestWithParam<TypedRow> {};

TEST_P(AddTypedTest, TrimsLowerCasesAndLeavesTheSelectionAlone) {
    TrustedList list = Filled(Kind::LowerCase, {"bob@b.example"});
    list.Select(0);
    EXPECT_EQ(list.AddTyped(GetParam().typed), GetParam().added);
    EXPECT_EQ(list.Entries(), GetParam().expected);
    EXPECT_EQ(list.SelectedText(), "bob@b.example");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AddTypedTest,
    testing::Values(
        TypedRow{"plain", "ann@a.example", true, {"ann@a.example", "bob@b.example"}},
        TypedRow{
            "blanks_and_case", " \t Ann@A.Example  ", true, {"ann@a.example", "bob@b.example"}},
        TypedRow{
            "duplicate_of_existing", "BOB@b.example", true, {"bob@b.example", "bob@b.example"}},
        TypedRow{"inner_blank_kept", " a b ", true, {"a b", "bob@b.example"}},
        TypedRow{"only_blanks", " \t  ", false, {"bob@b.example"}},
        TypedRow{"empty", "", false, {"bob@b.example"}}),
    [](const testing::TestParamInfo<TypedRow>& info) { return std::string(info.param.name); });

TEST(TrustedListTest, DeleteSelectedRemovesOneEntryThenNothing) {
    TrustedList list = Filled(Kind::LowerCase, {"a@x", "b@x", "b@x", "c@x"});
    list.DeleteSelected(); // nothing selected
    EXPECT_EQ(list.Count(), 4u);

    // Picks the first of two equal entries; the delete must work by position, since deleting by
    // text would take both.
    list.Select(1);
    list.DeleteSelected();
    // If the selection slid to the next entry instead, the second delete below would remove the
    // other "b@x" as well.
    EXPECT_EQ(list.Selected(), std::nullopt);
    list.DeleteSelected(); // the first delete left nothing selected
    EXPECT_EQ(list.Entries(), (Lines{"a@x", "b@x", "c@x"}));
}

// --- files ------------------------------------------------------------------------------

TEST(TrustedListFileTest, MissingFileIsCreatedEmptyAndLoadsNothing) {
    TempDir dir;
    TrustedList list(Kind::LowerCase);
    // Loading a missing file isn't an error: it creates the file and leaves the list empty.
    list.Load(dir.File("sender.lst"));
    EXPECT_TRUE(list.Empty());
    // ASSERT ends the test here if the file is absent, before the read below depends on it.
    ASSERT_TRUE(dir.Exists("sender.lst"));
    EXPECT_EQ(dir.Read("sender.lst"), "");
}

// `file` holds the raw octets, line ends included. `selected` is the text selected after the load,
// empty when nothing is.
struct LoadRow {
    const char* name;
    Kind kind;
    std::string file;
    Lines entries;
    std::string selected;
};

class ListLoadTest : public testing::TestWithParam<LoadRow> {};

TEST_P(ListLoadTest, LoadsTrimmedEntriesInSortedOrder) {
    TempDir dir;
    dir.Write("list.lst", GetParam().file);
    TrustedList list(GetParam().kind);
    list.Load(dir.File("list.lst"));
    EXPECT_EQ(list.Entries(), GetParam().entries);
    EXPECT_EQ(list.SelectedText(), GetParam().selected);
}

// CR LF, a lone LF and a lone CR each end a line, and Ctrl-Z ends the text, so the "b@x" after it
// isn't loaded. That literal is split because 'b' is a hex digit and would otherwise be read as
// part of the \x1a escape. Loading a Stamp list selects the entry that sorts last, not the file's
// last line: "zebra", although "Apple" ends the file. A LowerCase list selects nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListLoadTest,
    testing::Values(LoadRow{"blanks_trimmed_empty_lines_skipped",
                            Kind::LowerCase,
                            "  Ann@Friends.Example \t\r\n\r\n    \r\n",
                            {"ann@friends.example"},
                            ""},
                    LoadRow{"lf_only_file_is_one_entry_per_line",
                            Kind::LowerCase,
                            "bob@b.example\nann@a.example\n",
                            {"ann@a.example", "bob@b.example"},
                            ""},
                    LoadRow{"cr_only_file", Kind::LowerCase, "b@x\ra@x\r", {"a@x", "b@x"}, ""},
                    LoadRow{"no_final_line_end", Kind::LowerCase, "a@x\r\nb@x", {"a@x", "b@x"}, ""},
                    LoadRow{"ctrl_z_ends_the_text",
                            Kind::LowerCase,
                            "a@x\r\n\x1a"
                            "b@x\r\n",
                            {"a@x"},
                            ""},
                    LoadRow{
                        "duplicates_kept", Kind::LowerCase, "a@x\r\nA@X\r\n", {"a@x", "a@x"}, ""},
                    LoadRow{"stamps_keep_case_and_select_the_one_sorting_last",
                            Kind::Stamp,
                            "zz9pl 01/02/2027\r\nQX7KD 12/31/2026\r\nAB3CD 11/30/2026\r\n",
                            {"AB3CD 11/30/2026", "QX7KD 12/31/2026", "zz9pl 01/02/2027"},
                            "zz9pl 01/02/2027"},
                    LoadRow{"stamp_file_last_line_is_not_the_selection",
                            Kind::Stamp,
                            "Mango\r\nzebra\r\nApple\r\n",
                            {"Apple", "Mango", "zebra"},
                            "zebra"},
                    LoadRow{"empty_stamp_file_selects_nothing", Kind::Stamp, "", {}, ""},
                    LoadRow{"blank_lines_only", Kind::Stamp, " \r\n\t\n\r", {}, ""}),
    [](const testing::TestParamInfo<LoadRow>& info) { return std::string(info.param.name); });

// Load merges into the list without clearing it or dropping duplicates, so loading the same file
// twice would double its entries.
TEST(TrustedListFileTest, LoadAddsToWhatTheListHolds) {
    TempDir dir;
    dir.Write("sender.lst", "b@x\r\n");
    TrustedList list = Filled(Kind::LowerCase, {"a@x", "b@x"});
    list.Load(dir.File("sender.lst"));
    EXPECT_EQ(list.Entries(), (Lines{"a@x", "b@x", "b@x"}));
}

TEST(TrustedListFileTest, LoadOfAnUnreadablePathFailsAndChangesNothing) {
    TempDir dir;
    // A directory at the path exists but can't be read as a file, so this doesn't fall under the
    // missing-file case, which creates an empty one.
    std::filesystem::create_directory(dir.File("sender.lst"));
    TrustedList list = Filled(Kind::LowerCase, {"a@x"});
    try {
        list.Load(dir.File("sender.lst"));
        FAIL() << "no error loading a directory";
    } catch (const FileError& e) {
        // The error carries the path that failed, so a caller can name the file in its message.
        EXPECT_EQ(e.Path(), dir.File("sender.lst"));
    }
    EXPECT_EQ(list.Entries(), (Lines{"a@x"}));
}

TEST(TrustedListFileTest, SaveWritesListOrderWithCrLfAfterEveryLine) {
    TempDir dir;
    TrustedList senders = Filled(Kind::LowerCase, {"Carol@C.example", "ann@a.example"});
    // Trimmed and lowered, this equals an entry already there, so the saved file must show the
    // line twice.
    senders.AddTyped("  ANN@a.example ");
    senders.Save(dir.File("sender.lst"));
    EXPECT_EQ(dir.Read("sender.lst"), "ann@a.example\r\nann@a.example\r\ncarol@c.example\r\n");

    TrustedList stamps = Filled(Kind::Stamp, {"qx7kd 12/31/2026", "AB3CD 11/30/2026"});
    stamps.Save(dir.File("stamp.lst"));
    EXPECT_EQ(dir.Read("stamp.lst"), "AB3CD 11/30/2026\r\nqx7kd 12/31/2026\r\n");

    // The exact listing also proves that Save leaves no temporary file beside the two lists.
    EXPECT_EQ(dir.Names(), (Lines{"sender.lst", "stamp.lst"}));
}

TEST(TrustedListFileTest, EmptyListSavesZeroBytesAndLoadsEmpty) {
    TempDir dir;
    // Old content comes first, so that a save which skipped writing an empty list would be
    // noticed.
    dir.Write("maillist.lst", "old@x\r\n");
    TrustedList(Kind::LowerCase).Save(dir.File("maillist.lst"));
    EXPECT_EQ(std::filesystem::file_size(dir.File("maillist.lst")), 0u);
    TrustedList list(Kind::LowerCase);
    list.Load(dir.File("maillist.lst"));
    EXPECT_TRUE(list.Empty());
}

// The pairs "b 2"/"B 2" and "A 1"/"a 1" are equal ignoring case. They come back in the same order
// because Load inserts in file order and an equal entry goes after those already there.
TEST(TrustedListFileTest, SavedFileLoadsBackToTheSameList) {
    TempDir dir;
    const TrustedList stamps =
        Filled(Kind::Stamp, {"b 2", "A 1", "a 1", "B 2", "my own stamp", "C3PO 01/01/2027"});
    stamps.Save(dir.File("stamp.lst"));
    TrustedList loaded(Kind::Stamp);
    loaded.Load(dir.File("stamp.lst"));
    EXPECT_EQ(loaded.Entries(), stamps.Entries());
}

TEST(TrustedListFileTest, FailedSaveLeavesTheOldFileAndTheListAsTheyWere) {
    TempDir dir;
    TrustedList list = Filled(Kind::LowerCase, {"a@x", "b@x"});
    // Selects "b@x" so that the checks after both failures can show the selection survived too.
    list.Select(1);

    // A directory at the file's name: the rename over it fails.
    std::filesystem::create_directory(dir.File("sender.lst"));
    // Makes the directory non-empty and leaves content whose survival can be checked.
    dir.Write("sender.lst/keep", "old\r\n");
    EXPECT_THROW(list.Save(dir.File("sender.lst")), FileError);
    // Only the directory is listed, so the failed save removed whatever it had written beside it.
    EXPECT_EQ(dir.Names(), (Lines{"sender.lst"}));
    EXPECT_EQ(dir.Read("sender.lst/keep"), "old\r\n");

    // A missing directory: nothing can be created.
    EXPECT_THROW(list.Save(dir.File("gone/sender.lst")), FileError);

    EXPECT_EQ(list.Entries(), (Lines{"a@x", "b@x"}));
    EXPECT_EQ(list.SelectedText(), "b@x");

    // Once the obstacle is gone, the same save works.
    std::filesystem::remove_all(dir.File("sender.lst"));
    list.Save(dir.File("sender.lst"));
    EXPECT_EQ(dir.Read("sender.lst"), "a@x\r\nb@x\r\n");
}

// --- the main window's list commands --------------------------------------------------------

TEST(FilterCoreListsTest, StartUpWithoutFilesCreatesThreeEmptyFiles) {
    CoreRig rig;
    rig.core.LoadStampList();
    rig.core.LoadSenderList();
    rig.core.LoadMailingList();
    EXPECT_TRUE(rig.core.Stamps().Empty());
    EXPECT_TRUE(rig.core.Senders().Empty());
    EXPECT_TRUE(rig.core.MailingLists().Empty());
    EXPECT_EQ(rig.core.SelectedStampText(), "");
    // The exact listing shows that the three loads created these files and no others.
    EXPECT_EQ(rig.dir.Names(), (Lines{"maillist.lst", "sender.lst", "stamp.lst"}));
    for (const char* name : {"maillist.lst", "sender.lst", "stamp.lst"}) {
        EXPECT_EQ(rig.dir.Read(name), "") << name;
    }
}

TEST(FilterCoreListsTest, LoadsEachFileIntoItsListAndTheStampSettingsShowTheLastStamp) {
    CoreRig rig;
    rig.dir.Write("stamp.lst", "QX7KD 12/31/2026\r\nab3cd 11/30/2026\r\n");
    rig.dir.Write("sender.lst", " Ann@Friends.Example \r\n\r\n");
    rig.dir.Write("maillist.lst", "Club@Lists.Example\n");
    rig.core.LoadStampList();
    rig.core.LoadSenderList();
    rig.core.LoadMailingList();
    EXPECT_EQ(rig.core.Stamps().Entries(), (Lines{"ab3cd 11/30/2026", "QX7KD 12/31/2026"}));
    // Ignoring case, "QX7KD" sorts after "ab3cd", so it is selected although it is the file's
    // first line.
    EXPECT_EQ(rig.core.Stamps().SelectedText(), "QX7KD 12/31/2026");
    // The Selected Stamp box is filled at start-up by the stamp settings' load only.
    EXPECT_EQ(rig.core.SelectedStampText(), "");
    // Has to follow LoadStampList here, because the text it shows is the stamp which that load
    // selected.
    rig.core.LoadStampSettings();
    EXPECT_EQ(rig.core.SelectedStampText(), "QX7KD 12/31/2026");
    EXPECT_EQ(rig.core.Senders().Entries(), (Lines{"ann@friends.example"}));
    EXPECT_EQ(rig.core.MailingLists().Entries(), (Lines{"club@lists.example"}));
}

TEST(FilterCoreListsTest, AddDeleteAndSaveWorkOnTheirOwnListAndFile) {
    CoreRig rig;
    rig.core.LoadStampList();
    rig.core.LoadSenderList();
    rig.core.LoadMailingList();
    EXPECT_TRUE(rig.core.AddSender("  Bob@B.Example "));
    EXPECT_FALSE(rig.core.AddSender("   "));
    EXPECT_TRUE(rig.core.AddSender("ann@a.example"));
    EXPECT_TRUE(rig.core.AddMailingList(" List@L.Example"));
    EXPECT_EQ(rig.core.Senders().Entries(), (Lines{"ann@a.example", "bob@b.example"}));
    EXPECT_EQ(rig.core.MailingLists().Entries(), (Lines{"list@l.example"}));
    // Adding an address doesn't select it, so the delete that follows finds nothing to remove.
    EXPECT_EQ(rig.core.Senders().Selected(), std::nullopt);

    rig.core.DeleteSender(); // nothing selected
    EXPECT_EQ(rig.core.Senders().Count(), 2u);
    rig.core.SelectSender(0);
    rig.core.DeleteSender();
    rig.core.DeleteSender();
    EXPECT_EQ(rig.core.Senders().Entries(), (Lines{"bob@b.example"}));

    rig.core.SelectMailingList(0);
    rig.core.DeleteMailingList();
    EXPECT_TRUE(rig.core.MailingLists().Empty());

    rig.core.AddOwnStamp("Own Stamp");
    rig.core.SaveStampList();
    rig.core.SaveSenderList();
    rig.core.SaveMailingList();
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "Own Stamp\r\n");
    EXPECT_EQ(rig.dir.Read("sender.lst"), "bob@b.example\r\n");
    // The mailing list was emptied before the save, so its file is written with zero bytes.
    EXPECT_EQ(rig.dir.Read("maillist.lst"), "");
}

TEST(FilterCoreListsTest, UnsavedChangesLeaveTheFileAsItWas) {
    CoreRig rig;
    rig.dir.Write("sender.lst", "ann@a.example\r\n");
    rig.core.LoadSenderList();
    rig.core.AddSender("bob@b.example");
    rig.core.SelectSender(0);
    rig.core.DeleteSender();
    EXPECT_EQ(rig.dir.Read("sender.lst"), "ann@a.example\r\n");
}

} // namespace
