// Trusting an address in one step, from a kept copy or a report line: the entry the user
// would have typed, added once, and the list saved as its Save command does.
#include <algorithm>
#include <stdexcept>

#include "core/filter_core.h"
#include "core/text_file.h"

std::size_t FilterCore::TrustAddresses(ListName list, const std::vector<std::string>& addresses) {
    if (list == ListName::Stamps) {
        throw std::invalid_argument("stamps are not addresses");
    }
    std::size_t added = 0;
    for (const std::string& address : addresses) {
        const std::string entry = LowerAZ(Trim(address));
        const std::vector<std::string>& entries = ListFor(list).Entries();
        if (entry.empty() || std::find(entries.begin(), entries.end(), entry) != entries.end()) {
            continue;
        }
        added += (list == ListName::Senders ? AddSender(entry) : AddMailingList(entry)) ? 1 : 0;
    }
    if (added > 0) {
        SaveList(list);
    }
    return added;
}
