#include "app/report_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/ui_common.h"

namespace {

// Rows the height of their wrapped line. The font is fixed-pitch, so the wrap is worked
// out from character counts and no line is measured: 50,000 lines still lay out quickly.
class WrappingRowDelegate : public QStyledItemDelegate {
public:
    WrappingRowDelegate(const ReportModel* model, const QListView* view, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        const int charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('M')), 1);
        const int padding = 2 * metrics.horizontalAdvance(QLatin1Char(' '));
        const int width = std::max(view_->viewport()->width(), charWidth + padding);
        const int columns = std::max((width - padding) / charWidth, 1);
        const QString& line = model_->Lines().at(index.row());
        return QSize(width, WrappedRows(line, columns) * metrics.lineSpacing());
    }

private:
    // Rows a greedy word wrap at this many columns makes; a word longer than a row is
    // broken, as the painter breaks it.
    static int WrappedRows(const QString& line, int columns) {
        int rows = 1;
        int used = 0;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            qsizetype length = word.size();
            if (used > 0 && used + 1 + length > columns) {
                ++rows;
                used = 0;
            } else if (used > 0) {
                ++used;
            }
            while (length > columns) {
                ++rows;
                length -= columns;
            }
            used += static_cast<int>(length);
        }
        return rows;
    }

    const ReportModel* model_;
    const QListView* view_;
};

} // namespace

ReportModel::ReportModel(QObject* parent) : QAbstractListModel(parent) {}

void ReportModel::SetLines(const std::vector<std::string>& lines) {
    const bool grown = shownKnown_ && lines.size() >= shown_.size() &&
                       std::equal(shown_.begin(), shown_.end(), lines.begin());
    if (grown && lines.size() == shown_.size())
        return;
    if (grown) {
        const int first = static_cast<int>(shown_.size());
        beginInsertRows(QModelIndex(), first, static_cast<int>(lines.size()) - 1);
        for (std::size_t i = shown_.size(); i < lines.size(); ++i) {
            lines_.append(BytesAsText(lines[i]));
            longest_ = std::max(longest_, lines_.back().size());
        }
        shown_.insert(shown_.end(), lines.begin() + static_cast<std::ptrdiff_t>(shown_.size()),
                      lines.end());
        endInsertRows();
        return;
    }
    beginResetModel();
    lines_.clear();
    longest_ = 0;
    for (const std::string& line : lines) {
        lines_.append(BytesAsText(line));
        longest_ = std::max(longest_, lines_.back().size());
    }
    shown_ = lines;
    shownKnown_ = true;
    endResetModel();
}

void ReportModel::TakeLines(QStringList lines, qsizetype longest, bool replace) {
    shownKnown_ = false;
    shown_.clear();
    if (replace) {
        beginResetModel();
        lines_ = std::move(lines);
        longest_ = longest;
        endResetModel();
        return;
    }
    if (lines.isEmpty())
        return;
    beginInsertRows(QModelIndex(), static_cast<int>(lines_.size()),
                    static_cast<int>(lines_.size() + lines.size()) - 1);
    lines_.append(std::move(lines));
    longest_ = std::max(longest_, longest);
    endInsertRows();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return lines_.at(index.row());
    return QVariant();
}

ReportView::ReportView(QWidget* parent) : QListView(parent), model_(new ReportModel(this)) {
    setModel(model_);
    setItemDelegate(new WrappingRowDelegate(model_, this, this));
    // Rows are laid out a batch at a time, so a long report does not hold the window.
    setLayoutMode(QListView::Batched);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Text kept off the frame, so the first row does not touch the top border.
    setViewportMargins(Px(4), Px(4), Px(4), Px(4));
}

void ReportView::SetLines(const std::vector<std::string>& lines) {
    model_->SetLines(lines);
}

QString ReportView::SelectedText() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    for (const QModelIndex& row : rows)
        texts << model_->Lines().at(row.row());
    return texts.join(QLatin1Char('\n'));
}

void ReportView::CopySelection() const {
    const QString text = SelectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        CopySelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ReportView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), this, &ReportView::CopySelection);
    copy->setEnabled(selectionModel()->hasSelection());
    menu.addSeparator();
    menu.addAction(tr("Select &All"), this, &QAbstractItemView::selectAll);
    if (addLineCommands)
        addLineCommands(menu, indexAt(viewport()->mapFromGlobal(event->globalPos())).row());
    menu.exec(event->globalPos());
}
