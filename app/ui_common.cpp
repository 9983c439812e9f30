#include "ui_common.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

double ScaleFactor() {
    static const double factor = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        return dpi > 0 ? dpi / 120.0 : 0.8;
    }();
    return factor;
}

QFont FaceOrFallback(const QString& family, QFont::StyleHint hint, int pixelHeight) {
    QFont font(family);
    font.setStyleHint(hint);
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        // The face is missing: take the system's face of the same kind.
        font = QFontDatabase::systemFont(hint == QFont::TypeWriter ? QFontDatabase::FixedFont
                                                                    : QFontDatabase::GeneralFont);
        font.setStyleHint(hint);
    }
    if (hint == QFont::TypeWriter) font.setFixedPitch(true);
    font.setPixelSize(std::max(1, Px(pixelHeight)));
    return font;
}

QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

int Px(int pixelsAt120Ppi) {
    return static_cast<int>(std::lround(pixelsAt120Ppi * ScaleFactor()));
}

void Place(QWidget* widget, int x, int y, int w, int h) {
    widget->setGeometry(Px(x), Px(y), Px(w), Px(h));
}

void FixClientSize(QWidget* window, int w, int h) { window->setFixedSize(Px(w), Px(h)); }

QFont SansFont(int pixelHeight) {
    return FaceOrFallback(QStringLiteral("MS Sans Serif"), QFont::SansSerif, pixelHeight);
}

QFont FixedFont(int pixelHeight) {
    return FaceOrFallback(QStringLiteral("Courier New"), QFont::TypeWriter, pixelHeight);
}

QIcon CheckMarkPicture() {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap = Canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 150, 0), size / 6.0, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(size * 0.15, size * 0.55),
                                  QPointF(size * 0.40, size * 0.80),
                                  QPointF(size * 0.85, size * 0.22)}));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CrossPicture() {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap = Canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 0, 0), size / 6.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(size * 0.2, size * 0.2), QPointF(size * 0.8, size * 0.8));
        p.drawLine(QPointF(size * 0.8, size * 0.2), QPointF(size * 0.2, size * 0.8));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon WalkingPicture() {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap = Canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = size;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 60, 140));
        p.drawEllipse(QPointF(s * 0.55, s * 0.14), s * 0.11, s * 0.11);
        p.setPen(QPen(QColor(30, 60, 140), s / 9.0, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // body, arms swinging, legs in stride
        p.drawLine(QPointF(s * 0.52, s * 0.28), QPointF(s * 0.45, s * 0.60));
        p.drawPolyline(QPolygonF({QPointF(s * 0.25, s * 0.45), QPointF(s * 0.50, s * 0.34),
                                  QPointF(s * 0.72, s * 0.50)}));
        p.drawPolyline(QPolygonF({QPointF(s * 0.20, s * 0.92), QPointF(s * 0.33, s * 0.75),
                                  QPointF(s * 0.45, s * 0.60)}));
        p.drawPolyline(QPolygonF({QPointF(s * 0.45, s * 0.60), QPointF(s * 0.62, s * 0.75),
                                  QPointF(s * 0.70, s * 0.92)}));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ProgramIcon() {
    static const QIcon icon(QStringLiteral(":/icons/sealgate.png"));
    return icon;
}
