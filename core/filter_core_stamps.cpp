// The stamp commands of the main window and the Selected Stamp box.
#include "core/filter_core.h"
#include "core/signature.h"
#include "core/stamps.h"

void FilterCore::GenerateStamp() {
    stampList.Insert(
        MakeStampEntry(Stamp.StampSizeIndex, Stamp.ExpiryIndex, clock_.Today(), random_));
    stampList.SelectLast();
    printcurrentstamp();
}

bool FilterCore::AddOwnStamp(std::string_view typed) {
    if (!stampList.AddTyped(typed)) {
        return false;
    }
    stampList.SelectLast();
    printcurrentstamp();
    return true;
}

void FilterCore::DeleteStamp() {
    stampList.DeleteSelected();
    stampList.SelectLast();
    printcurrentstamp();
}

void FilterCore::SelectStamp(std::optional<std::size_t> index) {
    stampList.Select(index);
    printcurrentstamp();
}

void FilterCore::printcurrentstamp() {
    currentstamp = stampList.SelectedText();
}

void FilterCore::purgeoldstamps() {
    const bool hadSelection = stampList.Selected().has_value();
    if (!PurgeExpiredStamps(stampList, clock_.Today())) {
        return;
    }
    // A removed entry must not stay in the Selected Stamp box, where the next Print Current
    // Stamp to file would hand out a stamp that no longer lets mail through; the last entry
    // takes its place, as after Delete Stamp. A selection that survived stays where it was.
    if (hadSelection && !stampList.Selected()) {
        stampList.SelectLast();
    }
    printcurrentstamp();
    SaveStampList();
}

void FilterCore::PrintCurrentStampToFile() {
    ::PrintCurrentStampToFile(Paths.Sig1Path, Paths.Sig2Path, Stamp.SignaturePath, currentstamp);
}
