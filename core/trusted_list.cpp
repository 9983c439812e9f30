// The trusted lists: sorted without regard to letter case, stable for equal entries.
#include "core/trusted_list.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "core/text_file.h"

namespace {

// Case-insensitive order: A to Z fold onto a to z, every other byte compares by its code.
bool SortsBefore(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(LowerAZ(x)) < static_cast<unsigned char>(LowerAZ(y));
    });
}

} // namespace

TrustedList::TrustedList(Kind kind) : kind_(kind) {}

std::size_t TrustedList::Insert(std::string_view text) {
    std::string entry = kind_ == Kind::LowerCase ? LowerAZ(text) : std::string(text);
    // After every entry equal to it, so an added duplicate follows the one already there.
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                        [](const std::string& value, const std::string& element) {
                                            return SortsBefore(value, element);
                                        });
    const auto index = static_cast<std::size_t>(std::distance(entries_.begin(), place));
    entries_.insert(place, std::move(entry));
    if (selected_ && *selected_ >= index) {
        ++*selected_;
    }
    return index;
}

bool TrustedList::AddTyped(std::string_view typed) {
    const std::string text = Trim(typed);
    if (text.empty()) {
        return false;
    }
    Insert(text);
    return true;
}

void TrustedList::RemoveAt(std::size_t index) {
    if (index >= entries_.size()) {
        return;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    if (selected_) {
        if (*selected_ == index) {
            selected_.reset();
        } else if (*selected_ > index) {
            --*selected_;
        }
    }
}

void TrustedList::DeleteSelected() {
    if (selected_) {
        RemoveAt(*selected_);
    }
    selected_.reset();
}

void TrustedList::Select(std::optional<std::size_t> index) {
    if (index && *index < entries_.size()) {
        selected_ = index;
    } else {
        selected_.reset();
    }
}

void TrustedList::SelectLast() {
    if (entries_.empty()) {
        selected_.reset();
    } else {
        selected_ = entries_.size() - 1;
    }
}

std::string TrustedList::SelectedText() const {
    return selected_ ? entries_[*selected_] : std::string();
}

void TrustedList::Clear() {
    entries_.clear();
    selected_.reset();
}

void TrustedList::Load(const std::string& path) {
    EnsureFileExists(path);
    const std::vector<std::string> lines = ReadTextLines(path);
    // An editor's UTF-8 byte-order mark is no part of an entry, also where two files were
    // joined and one's mark now opens a later line.
    static constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    std::vector<std::string> added;
    added.reserve(lines.size());
    for (const std::string& line : lines) {
        std::string text = Trim(line);
        while (std::string_view(text).starts_with(ByteOrderMark)) {
            text = Trim(std::string_view(text).substr(ByteOrderMark.size()));
        }
        if (!text.empty()) {
            added.push_back(kind_ == Kind::LowerCase ? LowerAZ(text) : std::move(text));
        }
    }
    if (added.empty()) {
        return;
    }
    // One stable sort, then a merge in which entries already held go before their equals:
    // the order inserting each line in turn would give, at n log n instead of n squared.
    std::stable_sort(added.begin(), added.end(),
                     [](const std::string& a, const std::string& b) { return SortsBefore(a, b); });
    std::vector<std::string> merged;
    merged.reserve(entries_.size() + added.size());
    std::optional<std::size_t> selected;
    std::size_t held = 0;
    std::size_t next = 0;
    while (held < entries_.size() || next < added.size()) {
        const bool takeHeld = next == added.size() ||
                              (held < entries_.size() && !SortsBefore(added[next], entries_[held]));
        if (takeHeld) {
            if (selected_ && *selected_ == held) {
                selected = merged.size();
            }
            merged.push_back(std::move(entries_[held++]));
        } else {
            merged.push_back(std::move(added[next++]));
        }
    }
    entries_ = std::move(merged);
    selected_ = selected;
    if (kind_ == Kind::Stamp) {
        SelectLast();
    }
}

void TrustedList::Save(const std::string& path) const {
    std::vector<std::string> lines;
    lines.reserve(entries_.size());
    for (const std::string& entry : entries_) {
        lines.push_back(kind_ == Kind::LowerCase ? LowerAZ(entry) : entry);
    }
    WriteFileAtomically(path, JoinCrLf(lines));
}
