// Every text the main window and the tray show, computed in one place from the model.
#pragma once

#include <string>

// What the status panel says about the program.
enum class Status {
    Starting,          // "Status..." until the first step that sets one
    AutoFilterStarted, // "Auto-Filter Started..."
    AutoFilterStopped, // "Auto-Filter Stopped..."
    Connected,         // "Connected"
    NotConnected,      // "Not Connected"
    Filtering,         // "Filtering..."
    FinishedWaiting,   // "Finished Filtering... Waiting..." (the auto-filter is on)
    Disconnected,      // "Disconnected" (the auto-filter is off)
    SignInNeeded,      // "Sign-in needed" (the provider refused the stored OAuth sign-in)
    NotSetUp,          // no server entered yet: says where to enter it
    PassFailed,        // an error ended the last pass
    DeletionsNotSent,  // the pass judged the mailbox, but its deletions never went out
};

// How the tray icon looks: the user must see a failure or a stopped auto-filter without
// opening the window.
enum class TrayLook {
    Working, // the auto-filter runs and the last pass went well
    Failed,  // the last pass failed, or the account is not set up
    Stopped, // the auto-filter is off
};

// A notification beside the tray icon.
struct TrayNotice {
    std::string title;
    std::string text;
    bool aboutMail = false; // deletions or rejections, not a failure
};

// The status panel's text for a status, in English, from the one table of them (the
// window shows it through Localized, context "WindowTexts").
const char* StatusText(Status status);

// The tray icon's tooltip before any pass.
extern const char* const TrayToolTipTitle; // "Sealgate User Authentication System"

struct WindowTexts {
    std::string selectedStamp; // the Selected Stamp box
    std::string userId;        // the three account boxes
    std::string passwordMask;  // one '*' per character of the password
    std::string server;
    std::string timerSetting;     // "10 minute(s)"; empty until the user settings are loaded
    std::string operationSetting; // "Normal" / "Read-only"; likewise
    std::string status;           // status panel 1
    // The status with a detail (the reason of a failure) is statusBase and statusDetail
    // joined; a panel too narrow for both may cut the detail short. Both empty otherwise.
    std::string statusBase;
    std::string statusDetail;
    std::string statusToolTip; // its hint, and the reason of the last failure
    std::string emailCount;    // status panel 2
    std::string lastFiltered;  // "Last Filtered at <time>"
    std::string currentTime;   // "Current Time is <time>"
    std::string trayToolTip;   // the title, and the time and counts of the last pass
    TrayLook trayLook = TrayLook::Working;
};
