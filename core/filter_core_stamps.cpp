// The stamp commands and the Selected Stamp box.
#include "core/filter_core.h"
#include "core/signature.h"
#include "core/stamps.h"

namespace {

constexpr std::size_t StampSlot = static_cast<std::size_t>(ListName::Stamps);

} // namespace

void FilterCore::ShowSelectedStamp() {
    selectedStamp_ = stamps_.SelectedText();
}

void FilterCore::GenerateStamp() {
    stamps_.Insert(MakeStampEntry(stampSettings_.stampSizeIndex, stampSettings_.expiryIndex,
                                  clock_.Today(), random_));
    listStates_[StampSlot].changed = true;
    stamps_.SelectLast();
    ShowSelectedStamp();
}

bool FilterCore::AddOwnStamp(std::string_view typed) {
    if (!stamps_.AddTyped(typed)) {
        return false;
    }
    listStates_[StampSlot].changed = true;
    stamps_.SelectLast();
    ShowSelectedStamp();
    return true;
}

void FilterCore::DeleteStamp() {
    listStates_[StampSlot].changed |= stamps_.Selected().has_value();
    stamps_.DeleteSelected();
    stamps_.SelectLast();
    ShowSelectedStamp();
}

void FilterCore::SelectStamp(std::optional<std::size_t> index) {
    stamps_.Select(index);
    ShowSelectedStamp();
}

void FilterCore::PurgeExpiredStamps() {
    const bool hadSelection = stamps_.Selected().has_value();
    if (!::PurgeExpiredStamps(stamps_, clock_.Today())) {
        return;
    }
    listStates_[StampSlot].changed = true;
    // A removed entry must not stay in the Selected Stamp box, where the next Print Current
    // Stamp to file would hand out a stamp that no longer lets mail through; the last entry
    // takes its place, as after Delete Stamp. A selection that survived stays where it was.
    if (hadSelection && !stamps_.Selected()) {
        stamps_.SelectLast();
    }
    ShowSelectedStamp();
    SaveStampList();
}

void FilterCore::PrintCurrentStampToFile() {
    ::PrintCurrentStampToFile(paths_, stampSettings_.signaturePath, selectedStamp_);
}
