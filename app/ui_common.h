// What every window of the program shares: pixel scaling, the two fonts, the small
// pictures on buttons, and the conversions between the core's 8-bit texts and Qt's.
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>
#include <exception>
#include <string>
#include <utility>

#include "app/byte_text.h"

class QWidget;

// Layouts are drawn for 120 pixels per inch; this scales one length to the screen (and to
// a desktop font larger than 10 points).
int Px(int pixelsAt120Ppi);
// The factor Px applies, from the screen's logical dpi and the desktop font's point size.
double LayoutScale(double logicalDpi, double desktopFontPoints);
// The point size of the desktop's font: the application font as the desktop set it, also
// once the program's own face has replaced it (-1 for a font given in pixels).
double DesktopFontPoints();
// Makes the program's sans-serif face, scaled to the screen and the desktop's font, the
// application font: widgets inside a styled group box take the application's font, not
// their window's. The desktop's size stays known for the scale.
void UseProgramFont();

// Below a window with a style sheet, a control takes the application's font rather than
// its window's: each control below parent gets the face it would inherit (again after
// parent's face changed), except one with a face of its own, which its parts keep.
void GiveFaceDown(QWidget* parent);

class QLineEdit;
// The one way a password is masked on screen: the style's mask character, one per
// character. The window's field and User Information's both use it, so the two never show
// a different length or a different mark.
void MaskAsPassword(QLineEdit* edit);

// A proportional sans-serif face (the window font) and a fixed-pitch face, at a pixel
// height given at 120 ppi.
QFont SansFont(int pixelHeight);
QFont FixedFont(int pixelHeight);

// A style sheet that puts group box captions on the frame line, as the layouts expect: the
// controls inside begin just below the caption, where a caption above the line would be cut.
QString GroupBoxLook(int pixelHeight);

// Small pictures drawn here, so they look the same on every desktop theme.
QIcon CheckMarkPicture(); // green check mark: the confirming buttons
QIcon CrossPicture();     // red cross: the Cancel buttons
QIcon WalkingPicture();   // a walking figure: Quit
QIcon ProgramIcon();      // a sealed envelope: window, tray and About box

// What the user reads of an error, in the user's language; what() stays English for logs.
QString ErrorMessage(const std::exception& error);

// Runs a step when the scope ends, also when a handler's operation raised: the window
// must show the core's state even after a failure, and the failure goes on.
template <class F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};
