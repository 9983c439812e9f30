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

// Every row the same size, from the longest line: the font is fixed-pitch, so the width
// follows from the character count and no line is ever measured.
class UniformRowDelegate : public QStyledItemDelegate {
public:
    UniformRowDelegate(const ReportModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QFontMetrics metrics(option.font);
        const qsizetype chars = std::max<qsizetype>(model_->LongestLine(), 1);
        const int width = static_cast<int>(chars) * metrics.horizontalAdvance(QLatin1Char('M'));
        return QSize(width + 2 * metrics.horizontalAdvance(QLatin1Char(' ')), metrics.height());
    }

private:
    const ReportModel* model_;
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
            lines_.append(Shown(lines[i]));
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
        lines_.append(Shown(line));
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
    setItemDelegate(new UniformRowDelegate(model_, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // New rows make the view lay out again and ask the delegate for the size once more,
    // so the rows widen with the longest line.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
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
