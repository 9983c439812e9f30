// The list commands: load at start-up, save, add typed text, delete the selected entry, and
// what changed since the last load or save.
#include <chrono>
#include <cstddef>
#include <exception>

#include "core/filter_core.h"
#include "core/localized_text.h"
#include "core/pass_log.h"
#include "core/text_file.h"
#include "text/one_line.h"

namespace {

// The enumerator's numeric value is the index into listStates_, so a new list name needs a state
// at that position.
std::size_t Slot(ListName list) {
    return static_cast<std::size_t>(list);
}

// The order here is the order in which lists are saved and named, and it decides which failure
// SaveChangedLists rethrows. A list left out would keep its changes but never be saved or reported
// by the loops below.
constexpr ListName AllLists[] = {ListName::Stamps, ListName::Senders, ListName::MailingLists};

} // namespace

// Stamps leaves the switch and shares the final return, so every path returns a list.
TrustedList& FilterCore::ListFor(ListName list) {
    switch (list) {
    case ListName::Senders:
        return senders_;
    case ListName::MailingLists:
        return mailingLists_;
    case ListName::Stamps:
        break;
    }
    return stamps_;
}

// Must pair each name with the same list as ListFor: SaveList writes one to the other, so a
// mismatch would put one list's entries into another list's file.
const std::string& FilterCore::PathFor(ListName list) const {
    switch (list) {
    case ListName::Senders:
        return paths_.senderList;
    case ListName::MailingLists:
        return paths_.mailingList;
    case ListName::Stamps:
        break;
    }
    return paths_.stampList;
}

// A failed load is recorded and then passed on to the caller. It also applies to a reload: a list
// that had loaded before counts as not loaded again, and SaveList refuses it until a load
// succeeds. The changed flag is left as it was.
void FilterCore::LoadList(ListName list) {
    ListState& state = listStates_[Slot(list)];
    try {
        ListFor(list).Load(PathFor(list));
    } catch (const std::exception& e) {
        state.loaded = false;
        // The failure is kept twice: plain text for LoadFailure, and a UserText for messages that
        // are shown in the user's language.
        state.loadFailure = e.what();
        state.loadFailureText = TextOf(e);
        throw;
    }
    state.loaded = true;
    state.loadFailure.clear();
    state.loadFailureText = {};
    state.changed = false;
}

void FilterCore::SaveList(ListName list) {
    ListState& state = listStates_[Slot(list)];
    // Saving a list that never loaded would replace the user's entries by the few added
    // since; the file stays as it is until a load succeeds.
    if (!state.loaded) {
        throw FileError(PathFor(list),
                        UserText("Files", "not saved: the file was not loaded (%1), so it is left "
                                          "untouched")
                            .Arg(LoadFailureText(list)));
    }
    ListFor(list).Save(PathFor(list));
    // Reached only when Save did not throw, so a list whose save failed still counts as changed
    // and is tried again by the next save.
    state.changed = false;
}

void FilterCore::LoadStampList() {
    // The Selected Stamp box is filled by LoadStampSettings, which comes after.
    LoadList(ListName::Stamps);
}

void FilterCore::LoadSenderList() {
    LoadList(ListName::Senders);
}

void FilterCore::LoadMailingList() {
    LoadList(ListName::MailingLists);
}

bool FilterCore::LoadFailed(ListName list) const {
    return !listStates_[Slot(list)].loaded;
}

// A loaded list gives an empty text, because LoadFailure then returns an empty string. A failure
// without a UserText falls back to its plain text.
UserText FilterCore::LoadFailureText(ListName list) const {
    const ListState& state = listStates_[Slot(list)];
    if (!state.loaded && state.loadFailure.empty()) {
        return UserText("CoreErrors", "no load was made");
    }
    return state.loadFailureText.Empty() ? UserText(LoadFailure(list)) : state.loadFailureText;
}

// The fixed texts are static because a reference is returned. A reference to a recorded failure
// shows new contents after the next LoadList of that list.
const std::string& FilterCore::LoadFailure(ListName list) const {
    static const std::string none;
    static const std::string neverLoaded = "no load was made";
    const ListState& state = listStates_[Slot(list)];
    if (state.loaded) {
        return none;
    }
    return state.loadFailure.empty() ? neverLoaded : state.loadFailure;
}

void FilterCore::SaveStampList() {
    SaveList(ListName::Stamps);
}

void FilterCore::SaveSenderList() {
    SaveList(ListName::Senders);
}

void FilterCore::SaveMailingList() {
    SaveList(ListName::MailingLists);
}

bool FilterCore::AddSender(std::string_view typed) {
    const bool added = senders_.AddTyped(typed);
    // Or-ed in, not assigned: an entry that was not added must not clear the flag left by an
    // earlier, still unsaved change.
    listStates_[Slot(ListName::Senders)].changed |= added;
    return added;
}

bool FilterCore::AddMailingList(std::string_view typed) {
    const bool added = mailingLists_.AddTyped(typed);
    listStates_[Slot(ListName::MailingLists)].changed |= added;
    return added;
}

void FilterCore::SelectSender(std::optional<std::size_t> index) {
    senders_.Select(index);
}

void FilterCore::SelectMailingList(std::optional<std::size_t> index) {
    mailingLists_.Select(index);
}

void FilterCore::DeleteSender() {
    // The selection is read before the deletion, which may alter it. With nothing selected the
    // flag keeps its value.
    listStates_[Slot(ListName::Senders)].changed |= senders_.Selected().has_value();
    senders_.DeleteSelected();
}

void FilterCore::DeleteMailingList() {
    listStates_[Slot(ListName::MailingLists)].changed |= mailingLists_.Selected().has_value();
    mailingLists_.DeleteSelected();
}

bool FilterCore::HasUnsavedChanges() const {
    for (ListName list : AllLists) {
        if (HasUnsavedChanges(list)) {
            return true;
        }
    }
    return false;
}

bool FilterCore::HasUnsavedChanges(ListName list) const {
    return listStates_[Slot(list)].changed;
}

std::vector<std::string> FilterCore::UnsavedListFiles() const {
    std::vector<std::string> names;
    for (ListName list : AllLists) {
        if (HasUnsavedChanges(list)) {
            const std::string& path = PathFor(list);
            // For "a/b.txt" the slash is at 1, so the name starts at 2: "b.txt". Without a slash
            // rfind gives npos, and adding 1 wraps to 0, which keeps the whole path.
            names.push_back(path.substr(path.rfind('/') + 1));
        }
    }
    return names;
}

// Each list is tried even if an earlier one failed, and the error texts are returned instead of
// thrown. A changed list that never loaded is among them, since SaveList refuses it.
std::vector<std::string> FilterCore::SaveChangedListsAtExit() {
    std::vector<std::string> failures;
    for (ListName list : AllLists) {
        if (!HasUnsavedChanges(list)) {
            continue;
        }
        try {
            SaveList(list);
        } catch (const std::exception& error) {
            failures.emplace_back(error.what());
        }
    }
    if (failures.empty()) {
        return failures;
    }
    std::vector<std::string> lines;
    lines.reserve(failures.size());
    // Taken once, so all lines of this exit carry the same time.
    const std::string time = LocalIsoTime(std::chrono::system_clock::now());
    for (const std::string& failure : failures) {
        lines.push_back(time + " lists: not saved: " + DisplayText(failure));
    }
    try {
        AppendPassLog(paths_.filterLog, lines);
    } catch (const FileError&) {
        // The log lies beside the lists and often fails with them; the caller reports them.
    }
    return failures;
}

// Takes the texts returned by SaveChangedListsAtExit and puts each on its own line. The heading is
// there even for an empty vector, so callers check for failures first.
std::string FilterCore::ListsNotSavedText(const std::vector<std::string>& failures) {
    std::string text = Localized("WindowTexts", "These lists could not be saved, so their "
                                                "changes would be lost:");
    for (const std::string& failure : failures) {
        text.append("\n").append(failure);
    }
    return text;
}

// Unlike the save at exit, this one throws, but only after every changed list was tried. If
// senders and mailing lists both fail, the senders' error is thrown; the other is dropped, though
// its list stays marked as changed.
void FilterCore::SaveChangedLists() {
    std::exception_ptr first;
    for (ListName list : AllLists) {
        if (!HasUnsavedChanges(list)) {
            continue;
        }
        try {
            SaveList(list);
        } catch (const std::exception&) {
            if (!first) {
                // The pointer keeps the exception alive past the handler and preserves its real
                // type, so callers can still catch a FileError.
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}
