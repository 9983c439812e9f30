#include "app/fit_to_text.h"

#include "app/ui_common.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

QString WithoutMnemonics(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The widest line of a text in a font.
int LineWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The height of a text's letters: a line's leading may be cut, its letters may not.
int InkHeight(const QFontMetrics& metrics, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() == 1)
        return metrics.tightBoundingRect(text).height();
    return static_cast<int>(lines.size() - 1) * metrics.lineSpacing() + metrics.ascent() +
           metrics.descent();
}

bool BytesAsText(const QWidget* widget) {
    return widget && !widget->isHidden() && !widget->isWindow();
}

QList<QWidget*> ShownChildren(QWidget* parent) {
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (BytesAsText(child))
            children << child;
    }
    return children;
}

bool RowsOverlap(const QRect& a, const QRect& b) {
    return a.top() < b.bottom() && b.top() < a.bottom();
}

bool ColumnsOverlap(const QRect& a, const QRect& b) {
    return a.left() < b.right() && b.left() < a.right();
}

// The room a container's own children need, once they fit (containers inside first).
using Needs = QHash<const QWidget*, QSize>;

int Need(const QWidget* widget, const Needs& needs, bool horizontal) {
    const QSize inner = needs.value(widget);
    return horizontal ? std::max(TextWidthNeeded(widget), inner.width())
                      : std::max(TextHeightNeeded(widget), inner.height());
}

// Makes room along one axis the way a drawing program inserts space: for a child that
// needs d more, every child beyond its far edge moves by d, and every child across that
// edge (the child itself, the frames drawn behind it, whatever spans the window) grows by
// d. Columns stay aligned and frames keep holding what they held. Returns the parent's
// size with the room added.
QSize FitChildren(QWidget* parent, const Needs& needs, bool horizontal) {
    const QList<QWidget*> children = ShownChildren(parent);
    QHash<QWidget*, QRect> rects;
    for (QWidget* child : children)
        rects.insert(child, child->geometry());
    auto start = [horizontal](const QRect& r) { return horizontal ? r.x() : r.y(); };
    auto length = [horizontal](const QRect& r) { return horizontal ? r.width() : r.height(); };
    int added = 0;
    // Each round satisfies at least the widest need; bounded all the same.
    for (int round = 0; round < 256; ++round) {
        QWidget* worst = nullptr;
        int most = 0;
        for (QWidget* child : children) {
            const int need = Need(child, needs, horizontal) - length(rects.value(child));
            if (need > most) {
                most = need;
                worst = child;
            }
        }
        if (!worst)
            break;
        // The gap before the next control in the same row is used first, as long as that
        // control lies inside the frames that hold this one; otherwise (a frame's margin
        // or the window's) space is made at once.
        const QRect at = rects.value(worst);
        const int end = start(at) + length(at);
        int nextStart = std::numeric_limits<int>::max();
        int holderEnd = std::numeric_limits<int>::max();
        for (QWidget* child : children) {
            const QRect r = rects.value(child);
            if (child == worst || !(horizontal ? RowsOverlap(r, at) : ColumnsOverlap(r, at)))
                continue;
            if (start(r) >= end - 2)
                nextStart = std::min(nextStart, start(r));
            else if (start(r) <= start(at) && start(r) + length(r) >= end)
                holderEnd = std::min(holderEnd, start(r) + length(r));
        }
        const bool gapInside =
            nextStart < holderEnd && nextStart != std::numeric_limits<int>::max();
        const int slack = gapInside ? std::max(0, nextStart - end - 2) : 0;
        const int edge = gapInside ? nextStart : end - 1;
        horizontal ? rects[worst].setWidth(at.width() + most)
                   : rects[worst].setHeight(at.height() + most);
        const int insert = most - slack;
        if (insert <= 0)
            continue;
        for (QWidget* child : children) {
            if (child == worst)
                continue;
            QRect& r = rects[child];
            // A button across the edge keeps its size: it moves along when it lies mostly
            // beyond the edge, else stays. Frames and fields across it grow.
            const bool keepsSize = qobject_cast<QAbstractButton*>(child) != nullptr;
            if (start(r) >= edge || (keepsSize && start(r) + length(r) / 2 >= edge))
                horizontal ? r.translate(insert, 0) : r.translate(0, insert);
            else if (keepsSize)
                continue;
            else if (start(r) + length(r) > edge)
                horizontal ? r.setWidth(r.width() + insert) : r.setHeight(r.height() + insert);
        }
        added += insert;
    }
    for (QWidget* child : children)
        if (child->geometry() != rects.value(child))
            child->setGeometry(rects.value(child));
    QSize size = parent->size();
    if (horizontal)
        size.rwidth() += added;
    else
        size.rheight() += added;
    return size;
}

void Resize(QWidget* widget, const QSize& size) {
    if (size == widget->size())
        return;
    const bool fixed = widget->minimumSize() == widget->maximumSize();
    if (fixed)
        widget->setFixedSize(size);
    else {
        widget->setMinimumSize(widget->minimumSize().expandedTo(size));
        widget->resize(size);
    }
}

} // namespace

// What a label or button adds around its text: its frame (a label's sunken panel) and
// margins. Qt's size hints add more (a label's indent, the style's least button size),
// which a text does not need to be seen whole.
int LabelChrome(const QLabel* label) {
    return 2 * label->frameWidth() + 2 * label->margin();
}

int TextWidthNeeded(const QWidget* widget) {
    if (!BytesAsText(widget))
        return 0;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            return 0;
        return LineWidth(label->fontMetrics(), label->text()) + LabelChrome(label);
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        if (box->title().isEmpty())
            return 0;
        // The caption sits on the frame line, one indent in, with a little padding.
        return LineWidth(box->fontMetrics(), WithoutMnemonics(box->title())) + 2 * Px(6) + 4;
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return static_cast<const QAbstractButton*>(widget)->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        if (button->text().isEmpty())
            return 0;
        // The text (and icon) inside the button's frame, with a little air; the style's
        // least button width does not count.
        int content = LineWidth(button->fontMetrics(), WithoutMnemonics(button->text()));
        if (!button->icon().isNull())
            content += button->iconSize().width() + 4;
        return content + 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    }
    return 0;
}

int TextHeightNeeded(const QWidget* widget) {
    if (!BytesAsText(widget))
        return 0;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return 0;
        if (label->wordWrap())
            return label->heightForWidth(label->width());
        if (label->textFormat() == Qt::RichText)
            return 0;
        return InkHeight(label->fontMetrics(), label->text()) + LabelChrome(label);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return 0;
        return InkHeight(button->fontMetrics(), WithoutMnemonics(button->text())) + 4;
    }
    return 0;
}

void FitToTexts(QWidget* window) {
    // Inner containers first: a group box whose buttons grew needs that much more room
    // among its siblings, which its parent then makes.
    Needs needs;
    std::function<void(QWidget*)> fit = [&fit, &needs](QWidget* parent) {
        for (QWidget* child : ShownChildren(parent))
            if (!ShownChildren(child).isEmpty())
                fit(child);
        // Widths first: a wrapped label that got wider may need fewer lines.
        const QSize wide = FitChildren(parent, needs, true);
        needs.insert(parent, wide);
        needs.insert(parent, wide.expandedTo(FitChildren(parent, needs, false)));
    };
    fit(window);
    Resize(window, needs.value(window).expandedTo(window->size()));
}
