// The list-file reader: SplitTextLines on the octets in memory, ReadTextLines and
// TrustedList::Load of both kinds on the same octets in a file (byte-order marks at the
// start of an entry dropped), and a save and reload.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "core/trusted_list.h"
#include "fuzz_check.h"

namespace {

constexpr char CtrlZ = 26;

bool FoldLess(const std::string& a, const std::string& b) {
    auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

void CheckSplit(const std::string& input, const std::vector<std::string>& lines) {
    // What the reader may see: everything before the first Ctrl-Z.
    const std::string text = input.substr(0, input.find(CtrlZ));
    std::string kept;
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++breaks;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            kept += text[i];
        }
    }
    std::string joined;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of(std::string("\r\n\x1A", 3)) == std::string::npos,
                   "line holds CR, LF or Ctrl-Z: %s", FuzzPrintable(line).c_str());
        joined += line;
    }
    // Nothing but the line ends is dropped, and each line end ends exactly one line.
    FUZZ_CHECK(joined == kept, "octets lost or added: %s", FuzzPrintable(joined).c_str());
    const bool tail = !text.empty() && text.back() != '\r' && text.back() != '\n';
    FUZZ_CHECK(lines.size() == breaks + (tail ? 1 : 0), "%zu lines for %zu line ends%s",
               lines.size(), breaks, tail ? " and an unended last line" : "");
    // What a save writes reads back as the same lines.
    FUZZ_CHECK(SplitTextLines(JoinCrLf(lines)) == lines, "CR LF round trip changed the lines");
}

void CheckList(TrustedList::Kind kind, const std::string& path,
               const std::vector<std::string>& lines) {
    TrustedList list(kind);
    list.Load(path);

    // The expected list: trimmed non-empty lines, lower-cased for a LowerCase list, in a
    // stable case-insensitive order (equal entries keep the file's order).
    std::vector<std::string> expected;
    for (const std::string& line : lines) {
        // UTF-8 byte-order marks at the start of an entry belong to no entry.
        std::string text = Trim(line);
        while (text.rfind("\xEF\xBB\xBF", 0) == 0) {
            text = Trim(text.substr(3));
        }
        if (!text.empty()) {
            expected.push_back(kind == TrustedList::Kind::LowerCase ? LowerAZ(text) : text);
        }
    }
    std::stable_sort(expected.begin(), expected.end(), FoldLess);

    const std::vector<std::string>& entries = list.Entries();
    for (const std::string& entry : entries) {
        FUZZ_CHECK(!entry.empty() && Trim(entry) == entry, "entry not trimmed: '%s'",
                   FuzzPrintable(entry).c_str());
        if (kind == TrustedList::Kind::LowerCase) {
            FUZZ_CHECK(LowerAZ(entry) == entry, "upper case kept: '%s'",
                       FuzzPrintable(entry).c_str());
        }
    }
    FUZZ_CHECK(std::is_sorted(entries.begin(), entries.end(), FoldLess), "list out of order");
    FUZZ_CHECK(entries == expected, "%zu entries, expected %zu (or order of equals differs)",
               entries.size(), expected.size());

    if (kind == TrustedList::Kind::Stamp) {
        const bool lastSelected = list.Selected() && *list.Selected() + 1 == entries.size();
        FUZZ_CHECK(entries.empty() ? !list.Selected() : lastSelected,
                   "stamp list selection is not its last entry");
    } else {
        FUZZ_CHECK(!list.Selected(), "a loaded sender list selected an entry");
    }

    // A save and a reload into an empty list give the same entries.
    const std::string saved = path + ".saved";
    list.Save(saved);
    TrustedList again(kind);
    again.Load(saved);
    FUZZ_CHECK(again.Entries() == entries, "save and reload changed the list");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitTextLines(input);
    CheckSplit(input, lines);

    const std::string path = FuzzScratchDir() + "list.lst";
    FuzzWriteFile(path, input);
    FUZZ_CHECK(ReadTextLines(path) == lines, "file reader and memory reader differ");
    CheckList(TrustedList::Kind::Stamp, path, lines);
    CheckList(TrustedList::Kind::LowerCase, path, lines);
    // Loading never writes to an existing list file.
    FUZZ_CHECK(FuzzReadFile(path) == input, "loading changed the list file");
    return 0;
}
