// Every text the window and the tray show, from the model's state.
#include <cstddef>
#include <string>
#include <vector>

#include "core/filter_core.h"
#include "core/localized_text.h"

namespace {

// 1234567 -> "1,234,567": a long pass's progress stays readable.
std::string Grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t i = digits.size(); i > 3; i -= 3) {
        digits.insert(i - 3, 1, ',');
    }
    return digits;
}

// One '*' per character: UTF-8 continuation octets are no characters of their own.
std::string Mask(const std::string& password) {
    std::size_t characters = 0;
    for (char c : password) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return std::string(characters, '*');
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

WindowTexts FilterCore::Texts() const {
    WindowTexts texts;
    texts.selectedStamp = selectedStamp_;
    texts.userId = user_.userId;
    texts.passwordMask = Mask(user_.password);
    texts.server = user_.mailServer;
    if (userLoaded_) {
        texts.timerSetting = TimerSettingText(user_.timerIndex);
        texts.operationSetting = OperationSettingText(user_.operationMode);
    }
    texts.status = Localized("WindowTexts", StatusText(status_));
    const bool pushing =
        autoFilterOn_ && status_ == Status::FinishedWaiting && waitMode_ == WaitMode::Push;
    if (pushing) {
        texts.status = Localized("WindowTexts", "Waiting for new mail (push)");
    }
    std::vector<std::string> configProblems;
    for (const UserText& problem : ConfigProblemTexts()) {
        configProblems.push_back(problem.Shown());
    }
    // While a pass runs its step stands in the panel, not the last pass's failure.
    const bool passUnderWay = status_ == Status::Connected || status_ == Status::Filtering;
    if (passUnderWay) {
        const std::size_t done = progress_ ? progress_->first : 0;
        const std::size_t total = progress_ ? progress_->second : 0;
        switch (phase_) {
        case PassPhase::Connecting:
            texts.status = Localized("WindowTexts", "Connecting to the server...");
            break;
        case PassPhase::Connected: // the status's own text
            break;
        case PassPhase::KeepingCopies:
            texts.status = FormatText(Localized("WindowTexts", "Keeping copies... %1 of %2"),
                                      {Grouped(done), Grouped(total)});
            break;
        case PassPhase::Deleting:
            texts.status = FormatText(Localized("WindowTexts", "Deleting... %1 of %2"),
                                      {Grouped(done), Grouped(total)});
            break;
        case PassPhase::Moving:
            texts.status = FormatText(Localized("WindowTexts", "Moving... %1 of %2"),
                                      {Grouped(done), Grouped(total)});
            break;
        case PassPhase::Finishing:
            texts.status = Localized("WindowTexts", "Finishing...");
            break;
        case PassPhase::Filtering:
            if (total > 0) {
                texts.status = FormatText(Localized("WindowTexts", "%1 %2 of %3"),
                                          {texts.status, Grouped(done), Grouped(total)});
            }
            break;
        }
    } else if (userLoaded_ && !AccountSetUp()) {
        // Whatever happened before, the one thing to do is to enter a server.
        texts.status = Localized("WindowTexts", StatusText(Status::NotSetUp));
    } else if (lastPassFailed_ && !statusReason_.empty() && status_ != Status::AutoFilterStarted &&
               status_ != Status::AutoFilterStopped) {
        // The reason in words, not only in a tooltip.
        texts.statusBase = texts.status;
        texts.statusDetail = FirstLine(statusReason_);
        texts.status =
            FormatText(Localized("WindowTexts", "%1: %2"), {texts.statusBase, texts.statusDetail});
    } else if (!configProblems.empty()) {
        texts.statusBase = texts.status;
        texts.statusDetail = FirstLine(configProblems.front());
        texts.status =
            FormatText(Localized("WindowTexts", "%1 - %2"), {texts.statusBase, texts.statusDetail});
    } else if (!passNote_.empty() &&
               (status_ == Status::FinishedWaiting || status_ == Status::Disconnected)) {
        texts.statusBase = texts.status;
        texts.statusDetail = passNote_;
        texts.status =
            FormatText(Localized("WindowTexts", "%1 - %2"), {texts.statusBase, texts.statusDetail});
    }
    texts.statusToolTip = Localized("WindowTexts", "Status of the program");
    // Which wait is in use, where the mailbox could push and does or does not.
    std::string waitLine;
    if (pushing) {
        waitLine = Localized("WindowTexts", "The server announces new mail; a pass follows it");
    } else if (autoFilterOn_ && waitMode_ == WaitMode::IntervalWithoutPush) {
        // The count is a plain variable: the extraction tool reads no expression there.
        const int minutes = waitIntervalMs_ / 60000;
        waitLine = pushReason_.empty()
                       ? Localized("WindowTexts",
                                   "Checking for new mail every %n minute(s): the server "
                                   "offers no push (IDLE)",
                                   nullptr, minutes)
                       : FormatText(Localized("WindowTexts",
                                              "Checking for new mail every %n minute(s): push "
                                              "stopped (%1)",
                                              nullptr, minutes),
                                    {FirstLine(pushReason_)});
    }
    if (!waitLine.empty()) {
        texts.statusToolTip.append("\n").append(waitLine);
    }
    if (!failureReason_.empty()) {
        texts.statusToolTip.append("\n").append(failureReason_);
    }
    if (!passNote_.empty()) {
        texts.statusToolTip.append("\n").append(passNote_);
    }
    if (user_.operationMode == OperationMode::Normal) {
        // Shown once: a pass in this state also carries it as its failure.
        if (const std::string incomplete = IncompleteListsText().Shown();
            !incomplete.empty() && failureReason_.find(incomplete) == std::string::npos) {
            texts.statusToolTip.append("\n").append(incomplete);
        }
    }
    // Before the first pass the panels say what they will show.
    texts.emailCount =
        emailCountText_.empty() ? Localized("WindowTexts", "Emails filtered...") : emailCountText_;
    texts.lastFiltered = lastFilteredText_.empty()
                             ? Localized("WindowTexts", "Last filtered time...")
                             : lastFilteredText_;
    texts.currentTime =
        FormatText(Localized("WindowTexts", "Current Time is %1"), {clock_.TimeOfDayText()});
    texts.trayToolTip = Localized("WindowTexts", TrayToolTipTitle);
    if (!lastPassSummary_.empty()) {
        texts.trayToolTip.append("\n").append(lastPassSummary_);
    }
    if (pushing) {
        texts.trayToolTip.append("\n").append(
            Localized("WindowTexts", "Waiting for new mail (push)"));
    } else if (!waitLine.empty()) {
        texts.trayToolTip.append("\n").append(waitLine);
    }
    if (!passNote_.empty()) {
        texts.trayToolTip.append("\n").append(passNote_);
    }
    if (!failureReason_.empty()) {
        texts.trayToolTip.append("\n").append(failureReason_);
    }
    for (const std::string& problem : configProblems) {
        texts.statusToolTip.append("\n").append(problem);
    }
    if ((lastPassFailed_ && !passUnderWay) || (userLoaded_ && !AccountSetUp())) {
        texts.trayLook = TrayLook::Failed;
    } else if (!autoFilterOn_ && status_ != Status::Starting) {
        texts.trayLook = TrayLook::Stopped;
    }
    return texts;
}
