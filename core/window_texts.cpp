// The status texts, one table.
#include "core/window_texts.h"

#include <array>
#include <cstddef>
#include <utility>

#include "core/localized_text.h"

namespace {

constexpr std::array<std::pair<Status, const char*>, 12> StatusTexts{{
    {Status::Starting, LocalizedNoop("WindowTexts", "Status...")},
    {Status::AutoFilterStarted, LocalizedNoop("WindowTexts", "Auto-Filter Started...")},
    {Status::AutoFilterStopped, LocalizedNoop("WindowTexts", "Auto-Filter Stopped...")},
    {Status::Connected, LocalizedNoop("WindowTexts", "Connected")},
    {Status::NotConnected, LocalizedNoop("WindowTexts", "Not Connected")},
    {Status::Filtering, LocalizedNoop("WindowTexts", "Filtering...")},
    {Status::FinishedWaiting, LocalizedNoop("WindowTexts", "Finished Filtering... Waiting...")},
    {Status::Disconnected, LocalizedNoop("WindowTexts", "Disconnected")},
    {Status::SignInNeeded, LocalizedNoop("WindowTexts", "Sign-in needed")},
    {Status::NotSetUp, LocalizedNoop("WindowTexts", "Not set up: enter your mail server under "
                                                    "Tools > User Information")},
    {Status::PassFailed, LocalizedNoop("WindowTexts", "Filter pass failed")},
    {Status::DeletionsNotSent, LocalizedNoop("WindowTexts", "Deletions not sent")},
}};

} // namespace

const char* const TrayToolTipTitle =
    LocalizedNoop("WindowTexts", "Sealgate User Authentication System");

const char* StatusText(Status status) {
    for (const auto& [value, text] : StatusTexts) {
        if (value == status) {
            return text;
        }
    }
    return "";
}
