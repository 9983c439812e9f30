// Which trusted lists changed since they were last loaded or saved, told by comparing
// with their entries at that moment. The window asks it before Quit and at the close
// request; once the core tracks its own changes, the window asks the core instead.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

class UnsavedLists {
public:
    enum List { Stamps, Senders, MailingLists };

    // The list's entries as now in its file (after a load or a save). Raises nothing.
    void MarkSaved(List list, const std::vector<std::string>& entries) { saved_[list] = entries; }
    // Whether entries differ from what MarkSaved last recorded for the list. A list never
    // marked (its load failed or never ran) counts as unchanged: saving it unasked would
    // replace a file nobody has read.
    bool Changed(List list, const std::vector<std::string>& entries) const {
        return saved_[list] && *saved_[list] != entries;
    }

private:
    std::array<std::optional<std::vector<std::string>>, 3> saved_;
};
