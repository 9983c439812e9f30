// The status texts, one table.
#include "core/window_texts.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr std::array<std::pair<Status, const char*>, 8> StatusTexts{{
    {Status::Starting, "Status..."},
    {Status::AutoFilterStarted, "Auto-Filter Started..."},
    {Status::AutoFilterStopped, "Auto-Filter Stopped..."},
    {Status::Connected, "Connected"},
    {Status::NotConnected, "Not Connected"},
    {Status::Filtering, "Filtering..."},
    {Status::FinishedWaiting, "Finished Filtering... Waiting..."},
    {Status::Disconnected, "Disconnected"},
}};

} // namespace

const char* const TrayToolTipTitle = "Sealgate User Authentication System";

const char* StatusText(Status status) {
    for (const auto& [value, text] : StatusTexts) {
        if (value == status) {
            return text;
        }
    }
    return "";
}
