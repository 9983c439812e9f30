// One of the three trusted lists: stamps, senders, mailing lists.
//
// Entries stay sorted without regard to letter case; an entry goes after the entries equal
// to it, and duplicates are allowed. At most one entry is selected. Sender and mailing-list
// entries are lower-cased (A to Z only); stamp entries keep their case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TrustedList {
public:
    enum class Kind { Stamp, LowerCase };

    explicit TrustedList(Kind kind);

    Kind ListKind() const { return kind_; }
    const std::vector<std::string>& Entries() const { return entries_; }
    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const std::string& At(std::size_t index) const { return entries_.at(index); }

    // Puts text (lower-cased for a LowerCase list, otherwise as given) at its sorted place,
    // after its equals. The selection keeps pointing at the same entry. Returns the index.
    std::size_t Insert(std::string_view text);

    // What the user typed in an Add dialog: trimmed; empty adds nothing. The selection is
    // left alone. Returns whether an entry was added.
    bool AddTyped(std::string_view typed);

    // Removes the entry at index; the selection is cleared if it was that entry.
    void RemoveAt(std::size_t index);

    // Removes the selected entry, if any; afterwards nothing is selected.
    void DeleteSelected();

    std::optional<std::size_t> Selected() const { return selected_; }
    void Select(std::optional<std::size_t> index); // out-of-range selects nothing
    void SelectLast();                             // nothing when empty
    std::string SelectedText() const;              // empty when nothing is selected

    void Clear();

    // Adds the entries of the list file at path (created empty when missing): each line
    // trimmed, UTF-8 byte-order marks at its start dropped, empty lines skipped,
    // each entry at its sorted place after its equals; a stamp list then selects its last
    // entry when anything was added. Throws FileError (also for something that is not a
    // regular file); the list is then unchanged.
    void Load(const std::string& path);

    // Writes the entries in list order, each followed by CR LF, replacing the file
    // atomically. Throws FileError; the old file stays whole and the list is unchanged.
    void Save(const std::string& path) const;

private:
    Kind kind_;
    std::vector<std::string> entries_;
    std::optional<std::size_t> selected_;
};
