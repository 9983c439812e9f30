// The report of the filter passes: one line per entry, wrapped at the view's width, shown
// by a list view that lays rows out in batches and draws them on demand.
// Lines are selected as rows; Copy puts the selected lines on the clipboard, one per line.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QMenu;

class ReportModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ReportModel(QObject* parent = nullptr);

    // Shows these lines: appends when they continue the lines shown (the view keeps its
    // place and selection), else replaces them all. Raises nothing.
    void SetLines(const std::vector<std::string>& lines);
    // Takes lines already made for display (longest: the longest one's length): they
    // replace the lines shown, or are added after them. Costs no more than the swap, so a
    // long report does not hold the user-interface thread. Raises nothing.
    void TakeLines(QStringList lines, qsizetype longest, bool replace);
    const QStringList& Lines() const { return lines_; }
    // Length of the longest line, in characters.
    qsizetype LongestLine() const { return longest_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> shown_; // the core's lines now shown, to see what is new
    bool shownKnown_ = true;         // false after TakeLines: the next SetLines replaces all
    QStringList lines_;
    qsizetype longest_ = 0;
};

class ReportView : public QListView {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);

    void SetLines(const std::vector<std::string>& lines);
    void TakeLines(QStringList lines, qsizetype longest, bool replace) {
        model_->TakeLines(std::move(lines), longest, replace);
    }
    // The lines shown, in order.
    QStringList Lines() const { return model_->Lines(); }
    // Margin between the frame and the rows, in pixels.
    QMargins Margins() const { return viewportMargins(); }
    // The selected lines in report order, joined by line ends: what Copy puts on the
    // clipboard.
    QString SelectedText() const;
    void CopySelection() const;

    // Adds commands for the line at row (-1: none under the pointer) to its pop-up menu.
    std::function<void(QMenu& menu, int row)> addLineCommands;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ReportModel* model_;
};
