#include "app/ui_common.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "core/localized_text.h"

namespace {

// The application font the desktop gave (or a later one it set), and the program's own,
// which replaces it: a font the program did not set is the desktop's.
struct Fonts {
    double desktopPoints = -1;
    std::optional<QFont> program;
};

Fonts& KnownFonts() {
    static Fonts fonts;
    return fonts;
}

double ScaleFactor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return LayoutScale(screen ? screen->logicalDotsPerInch() : 96.0, DesktopFontPoints());
}

// The first installed face of the list; else the system's face of the same kind. The
// list starts with the face the layout was drawn for and goes on with faces of like width,
// so the captions fit the sizes the layout gives.
QFont FirstInstalledFace(const QStringList& families, QFont::StyleHint hint, int pixelHeight) {
    // Families come as "Name" or "Name [foundry]".
    QStringList installed;
    for (const QString& family : QFontDatabase::families())
        installed << family.section(QStringLiteral(" ["), 0, 0);
    QFont font;
    bool found = false;
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font = QFont(family);
            found = true;
            break;
        }
    }
    if (!found)
        font = QFontDatabase::systemFont(hint == QFont::TypeWriter ? QFontDatabase::FixedFont
                                                                   : QFontDatabase::GeneralFont);
    font.setStyleHint(hint);
    if (hint == QFont::TypeWriter)
        font.setFixedPitch(true);
    font.setPixelSize(std::max(1, Px(pixelHeight)));
    return font;
}

QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

double LayoutScale(double logicalDpi, double desktopFontPoints) {
    const double dpi = logicalDpi > 0 ? logicalDpi : 96.0;
    // A desktop set to a larger face than the usual 10 points gets larger windows and
    // texts alike; a smaller one keeps the drawn sizes, which are small enough.
    const double font = desktopFontPoints > 10.0 ? std::min(desktopFontPoints / 10.0, 2.0) : 1.0;
    return dpi / 120.0 * font;
}

int Px(int pixelsAt120Ppi) {
    return static_cast<int>(std::lround(pixelsAt120Ppi * ScaleFactor()));
}

double DesktopFontPoints() {
    Fonts& fonts = KnownFonts();
    const QFont current = QGuiApplication::font();
    if (fonts.desktopPoints < 0 || !fonts.program || current != *fonts.program)
        fonts.desktopPoints = current.pointSizeF();
    return fonts.desktopPoints;
}

void UseProgramFont() {
    // Read before the program's face replaces the desktop's font, which it scales by.
    DesktopFontPoints();
    QApplication::setFont(SansFont(13));
    KnownFonts().program = QGuiApplication::font();
}

void GiveFaceDown(QWidget* parent) {
    // Marks the faces this gave, so that a later call hands a changed face down again.
    static const char* const faceGiven = "sealgateFaceGiven";
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() ||
            (child->testAttribute(Qt::WA_SetFont) && !child->property(faceGiven).toBool()))
            continue;
        child->setFont(parent->font());
        child->setProperty(faceGiven, true);
        GiveFaceDown(child);
    }
}

QFont SansFont(int pixelHeight) {
    static const QStringList faces = {
        QStringLiteral("MS Sans Serif"),   QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
        QStringLiteral("Arial"),           QStringLiteral("Nimbus Sans"),
        QStringLiteral("Helvetica"),       QStringLiteral("FreeSans")};
    return FirstInstalledFace(faces, QFont::SansSerif, pixelHeight);
}

QFont FixedFont(int pixelHeight) {
    static const QStringList faces = {
        QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")};
    return FirstInstalledFace(faces, QFont::TypeWriter, pixelHeight);
}

QString GroupBoxLook(int pixelHeight) {
    const int half = QFontMetrics(SansFont(pixelHeight)).height() / 2;
    return QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                          " margin-top: %1px; }"
                          " QGroupBox::title { subcontrol-origin: margin;"
                          " subcontrol-position: top left; left: %2px; padding: 0 2px; }")
        .arg(half)
        .arg(Px(6));
}

namespace {

// A small picture drawn anew at each size, so the 16-pixel version stays crisp.
QIcon DrawnPicture(const std::function<void(QPainter&, double)>& draw) {
    QIcon icon;
    // 2x and 3x screens draw from a picture of their own size.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap = Canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon CheckMarkPicture() {
    return DrawnPicture([](QPainter& p, double s) {
        p.setPen(QPen(QColor(0, 150, 0), s / 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(s * 0.15, s * 0.55), QPointF(s * 0.40, s * 0.80),
                                  QPointF(s * 0.85, s * 0.22)}));
    });
}

QIcon CrossPicture() {
    return DrawnPicture([](QPainter& p, double s) {
        p.setPen(QPen(QColor(200, 0, 0), s / 6.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
    });
}

QIcon WalkingPicture() {
    return DrawnPicture([](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 60, 140));
        p.drawEllipse(QPointF(s * 0.55, s * 0.14), s * 0.11, s * 0.11);
        p.setPen(QPen(QColor(30, 60, 140), s / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // body, arms swinging, legs in stride
        p.drawLine(QPointF(s * 0.52, s * 0.28), QPointF(s * 0.45, s * 0.60));
        p.drawPolyline(QPolygonF({QPointF(s * 0.25, s * 0.45), QPointF(s * 0.50, s * 0.34),
                                  QPointF(s * 0.72, s * 0.50)}));
        p.drawPolyline(QPolygonF({QPointF(s * 0.20, s * 0.92), QPointF(s * 0.33, s * 0.75),
                                  QPointF(s * 0.45, s * 0.60)}));
        p.drawPolyline(QPolygonF({QPointF(s * 0.45, s * 0.60), QPointF(s * 0.62, s * 0.75),
                                  QPointF(s * 0.70, s * 0.92)}));
    });
}

namespace {

// A sealed envelope: a cream letter with its flap closed by a red wax seal. Drawn at each
// size so the small tray version stays crisp.
QPixmap SealPicture(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const double line = std::max(1.0, s / 24.0);

    const QRectF letter(s * 0.04, s * 0.18, s * 0.92, s * 0.64);
    p.setPen(QPen(QColor(90, 70, 40), line));
    p.setBrush(QColor(250, 240, 210));
    p.drawRoundedRect(letter, s * 0.04, s * 0.04);
    QPainterPath flap;
    flap.moveTo(letter.topLeft());
    flap.lineTo(s * 0.5, s * 0.56);
    flap.lineTo(letter.topRight());
    p.setBrush(QColor(236, 222, 184));
    p.drawPath(flap);

    // The wax: a disc with a wavy rim, a darker ring pressed into it and a check mark.
    const QPointF centre(s * 0.5, s * 0.58);
    const double outer = s * 0.27;
    QPainterPath wax;
    const int bumps = 12;
    for (int i = 0; i <= bumps * 8; ++i) {
        const double angle = 2 * M_PI * i / (bumps * 8);
        const double r = outer * (0.92 + 0.08 * std::cos(angle * bumps));
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            wax.moveTo(point);
        else
            wax.lineTo(point);
    }
    p.setPen(QPen(QColor(110, 0, 0), line));
    p.setBrush(QColor(190, 20, 20));
    p.drawPath(wax);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(140, 0, 0), line));
    p.drawEllipse(centre, outer * 0.66, outer * 0.66);
    p.setPen(QPen(QColor(255, 235, 200), std::max(1.5, s / 14.0), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(centre.x() - outer * 0.36, centre.y() + outer * 0.02),
                              QPointF(centre.x() - outer * 0.08, centre.y() + outer * 0.30),
                              QPointF(centre.x() + outer * 0.38, centre.y() - outer * 0.30)}));
    return pixmap;
}

} // namespace

QIcon ProgramIcon() {
    static const QIcon icon = [] {
        QIcon drawn;
        // The sizes of menus, panels and windows, and each doubled for a dense screen.
        for (int size : {16, 22, 24, 32, 44, 48, 64, 96, 128, 256})
            drawn.addPixmap(SealPicture(size));
        return drawn;
    }();
    return icon;
}

void MaskAsPassword(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
}

QString ErrorMessage(const std::exception& error) {
    return BytesAsText(ShownErrorText(error));
}
