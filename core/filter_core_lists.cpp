// The list commands of the main window: load at start-up, save, add typed text, delete
// the selected entry.
#include "core/filter_core.h"

void FilterCore::LoadStampList() {
    stampList.Load(Paths.StampListPath);
    // The loader selected the entry that sorts last; the Selected Stamp box shows it.
    currentstamp = stampList.SelectedText();
}

void FilterCore::LoadSenderList() {
    senderlist.Load(Paths.SenderListPath);
}

void FilterCore::LoadMailingList() {
    mailinglist.Load(Paths.MailingListPath);
}

void FilterCore::SaveStampList() {
    stampList.Save(Paths.StampListPath);
}

void FilterCore::SaveSendersList() {
    senderlist.Save(Paths.SenderListPath);
}

void FilterCore::SaveMailingList() {
    mailinglist.Save(Paths.MailingListPath);
}

bool FilterCore::AddSender(std::string_view typed) {
    return senderlist.AddTyped(typed);
}

bool FilterCore::AddMailingList(std::string_view typed) {
    return mailinglist.AddTyped(typed);
}

void FilterCore::DeleteSender() {
    senderlist.DeleteSelected();
}

void FilterCore::DeleteMailingList() {
    mailinglist.DeleteSelected();
}
