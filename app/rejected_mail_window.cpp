/*
 * Shows rejected mail in one table, previews the selected message, and lets the user restore,
 * save, delete or trust it. Two sorts of rows share the table: kept copies, which have a file on
 * disk, and moves made on an IMAP server, which have only their record. Reload lists both on a
 * worker thread and then fills in the headers of the copies batch by batch, while a selection
 * starts its own preview read. Workers touch no widget: they post results to the window's thread,
 * where a generation or request number drops answers that came too late. Search goes through a
 * proxy model, so view rows must be mapped before the model is asked.
 */
#include "app/rejected_mail_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "app/dialog_parts.h"
#include "app/file_dialog.h"
#include "app/ui_common.h"
#include "core/copy_reading.h"
#include "core/text_file.h"

namespace {

// How many headers the worker reads before it hands the rows over: the first screen of
// rows fills at once, and the window is not woken for every file.
constexpr std::size_t HeadlineBatch = 200;

// The size is passed along, so text with a zero byte in the middle is converted whole instead of
// ending there.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt's own file name encoding is used, so the path that the plain file functions get is the one
// Qt's file dialog meant.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Seconds since the epoch are shown in the user's local time and in the short format of the system
// locale.
QString KeptAtText(std::int64_t seconds) {
    return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

QString SizeText(std::int64_t octets) {
    return QLocale::system().formattedDataSize(octets, 1, QLocale::DataSizeTraditionalFormat);
}

// Text that is not an ISO date gives 0 instead of an error, so a damaged record still gets its
// row, with the epoch as its time.
std::int64_t MovedAtSeconds(const std::string& utc) {
    const QDateTime when = QDateTime::fromString(Utf8(utc), Qt::ISODate);
    return when.isValid() ? when.toSecsSinceEpoch() : 0;
}

// Gives a server move the same shape as a kept copy so that both fit one table. The "imap:" prefix
// keeps its id apart from the ids of copies; ShowMoved and RestoreMoved build the same id again,
// so the three must change together. The headers come from the record itself, so the row counts as
// read from the start. Setting moved is what marks the row as having no file.
RejectedMailModel::Row MovedRow(const ImapMove& move) {
    RejectedMailModel::Row row;
    row.copy.id = "imap:" + move.Id();
    row.copy.keptAt = MovedAtSeconds(move.movedAt);
    row.copy.size = move.size;
    row.from = Utf8(move.from);
    row.subject = Utf8(move.subject);
    row.fromAddress = TrustableSender(move.from);
    row.headlineRead = true;
    row.moved = move;
    return row;
}

} // namespace

// --- the rows -------------------------------------------------------------------------------

RejectedMailModel::RejectedMailModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes attached views drop their selection and every index they hold, so the caller has
// to refresh whatever depends on the selection.
void RejectedMailModel::SetRows(std::vector<Row> rows, const QString& account) {
    beginResetModel();
    rows_ = std::move(rows);
    account_ = account;
    endResetModel();
}

// Fills in one batch of headers, whose element 0 belongs to row first. The seen mark is left
// alone, because the user may have opened the message since the rows were listed.
void RejectedMailModel::SetHeadlines(std::size_t first, std::vector<Row> headlines) {
    if (first >= rows_.size() || headlines.empty())
        return;
    // Rows may have been removed since the batch was cut, so the end is held to the present size:
    // with first 400, 50 headlines and 447 rows left, the loop stops at 447 and not at 450.
    const std::size_t end = std::min(rows_.size(), first + headlines.size());
    for (std::size_t i = first; i < end; ++i) {
        Row& row = rows_[i];
        Row& read = headlines[i - first];
        // Matching by id keeps the headers of one message from landing on another when a removal
        // has shifted the rows.
        if (read.copy.id != row.copy.id)
            continue;
        row.from = std::move(read.from);
        row.subject = std::move(read.subject);
        row.fromAddress = std::move(read.fromAddress);
        row.readError = std::move(read.readError);
        row.headlineRead = true;
    }
    // One signal covers the whole batch, so the views update once and not for every row.
    emit dataChanged(index(static_cast<int>(first), 0),
                     index(static_cast<int>(end) - 1, ColumnCount - 1));
}

// Does nothing for a row out of range or already seen, so views are told only of a real change.
// Only the font depends on the mark, hence the single role in the signal.
void RejectedMailModel::MarkSeen(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || rows_[row].seen)
        return;
    rows_[row].seen = true;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::FontRole});
}

// Ids that match no row are ignored, so a caller may pass the id of a row that a reload has taken
// away in the meantime.
void RejectedMailModel::RemoveRowsOf(const std::vector<std::string>& ids) {
    const std::set<std::string> gone(ids.begin(), ids.end());
    // Runs from the last row to the first: erasing a row shifts only those behind it, which have
    // been checked already. Each row gets its own begin and end pair, since the matches need not
    // be neighbours.
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
        if (gone.count(rows_[row].copy.id) == 0)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    }
}

// A flat table: a valid parent means a cell, and cells have no children. The same holds for the
// columns.
int RejectedMailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RejectedMailModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The font carries the state of a row: bold until it has been seen, italic when its file could not
// be read. The tooltip repeats the cell text, which helps where a column is too narrow for it.
QVariant RejectedMailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(!row.seen);
        font.setItalic(!row.readError.isEmpty());
        return font;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case WhenColumn:
        return KeptAtText(row.copy.keptAt);
    case FromColumn:
        return row.from;
    case SubjectColumn:
        // The read error takes the place of the subject, so an unreadable copy stays in the list
        // and can still be selected and deleted.
        if (!row.readError.isEmpty())
            return tr("(cannot be read: %1)").arg(row.readError);
        return row.subject;
    case SizeColumn:
        return SizeText(row.copy.size);
    case AccountColumn:
        return account_;
    default:
        return {};
    }
}

QVariant RejectedMailModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case WhenColumn:
        return tr("Rejected");
    case FromColumn:
        return tr("From");
    case SubjectColumn:
        return tr("Subject");
    case SizeColumn:
        return tr("Size");
    case AccountColumn:
        return tr("Account");
    default:
        return {};
    }
}

// The text is trimmed before it is stored, so a search of blanks alone counts as no search and
// shows every row.
void RejectedMailFilter::SetSearch(const QString& text) {
    search_ = text.trimmed();
    invalidateFilter();
}

// A row passes when either sender or subject contains the text, in any letter case. While its
// headers are unread both are empty, so the row cannot match a search until SetHeadlines has
// filled it.
bool RejectedMailFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (search_.isEmpty())
        return true;
    // The cast is unchecked: the source model has to be a RejectedMailModel, as the window's
    // constructor sets it.
    const auto* rows = static_cast<const RejectedMailModel*>(sourceModel());
    const RejectedMailModel::Row& row = rows->RowAt(sourceRow);
    return row.from.contains(search_, Qt::CaseInsensitive) ||
           row.subject.contains(search_, Qt::CaseInsensitive);
}

// --- the window ------------------------------------------------------------------------------

RejectedMailWindow::RejectedMailWindow(std::string dataDir, Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), dataDir_(std::move(dataDir)), hooks_(std::move(hooks)),
      seen_(dataDir_ + "rejected_seen.lst"),
      generation_(std::make_shared<std::atomic<unsigned>>(0)) {
    setObjectName(QStringLiteral("RejectedMailWindow"));
    setWindowTitle(tr("Rejected Mail"));
    setWindowIcon(ProgramIcon());
    workers_.setMaxThreadCount(2); // the listing and a preview, side by side

    // Hooks the caller left empty get the normal desktop behaviour here, so the code below can
    // call them without a check. The hooks account and restoreMoved may stay empty and are tested
    // where they are used; trustSenders and trustMailingLists have no default and must come from
    // the caller.
    if (!hooks_.startProgram)
        hooks_.startProgram = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
    if (!hooks_.confirm)
        hooks_.confirm = [this](const QString& question) {
            return QMessageBox::question(this, tr("Rejected Mail"), question) == QMessageBox::Yes;
        };
    if (!hooks_.chooseSavePath)
        hooks_.chooseSavePath = [this](const QString& suggested) {
            return AskSaveFileName(this, tr("Save Message As"), suggested,
                                   tr("Mail messages (*.eml)"));
        };
    if (!hooks_.chooseAddresses)
        hooks_.chooseAddresses = [this](const QStringList& addresses) {
            return ChooseAddresses(this, addresses);
        };
    if (!hooks_.restore)
        hooks_.restore = [this](const KeptCopy& copy) { RestoreAsFile(copy); };

    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(tr("&Search:"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("rejectedSearch"));
    search_->setPlaceholderText(tr("From or Subject"));
    search_->setClearButtonEnabled(true);
    searchLabel->setBuddy(search_);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);
    layout->addLayout(searchRow);

    auto* buttons = new QHBoxLayout;
    // Makes a button, connects it and adds it to the row in the order of the calls. The object
    // name is fixed text, independent of the translated caption.
    auto button = [this, buttons](const char* name, const QString& caption,
                                  void (RejectedMailWindow::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    trustSenderButton_ =
        button("trustSender", tr("Trust &Sender"), &RejectedMailWindow::onTrustSender);
    trustListButton_ = button("trustMailingList", tr("Trust Mailing &List..."),
                              &RejectedMailWindow::onTrustMailingList);
    restoreButton_ = button("restoreCopy", tr("&Restore"), &RejectedMailWindow::onRestore);
    saveAsButton_ = button("saveCopyAs", tr("Save &As..."), &RejectedMailWindow::onSaveAs);
    deleteButton_ =
        button("deleteCopy", tr("&Delete Copy Now"), &RejectedMailWindow::onDeleteCopies);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    model_ = new RejectedMailModel(this);
    filter_ = new RejectedMailFilter(this);
    // The table sees only the filter, so every index it reports is a filter index. SelectedRows
    // maps them back to model rows.
    filter_->setSourceModel(model_);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("rejectedList"));
    table_->setAccessibleName(tr("Kept copies of deleted mail"));
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without sorting by column, the rows stay in the order in which Reload lists them.
    table_->setSortingEnabled(false);
    table_->setWordWrap(false);
    table_->setShowGrid(false);
    table_->verticalHeader()->hide();
    // Fixed row heights: the view never measures the rows, however many there are.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(RejectedMailModel::WhenColumn, Px(150));
    table_->setColumnWidth(RejectedMailModel::FromColumn, Px(220));
    table_->setColumnWidth(RejectedMailModel::SubjectColumn, Px(320));
    table_->setColumnWidth(RejectedMailModel::SizeColumn, Px(80));
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built from the buttons each time it opens: it takes over their captions and
    // enabled state, and choosing an entry clicks the button. A new button needs adding to this
    // list to appear in the menu.
    connect(table_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        if (SelectedRows().empty())
            return;
        QMenu menu(this);
        for (QPushButton* b :
             {trustSenderButton_, trustListButton_, restoreButton_, saveAsButton_, deleteButton_}) {
            QAction* action = menu.addAction(b->text(), b, &QPushButton::click);
            action->setEnabled(b->isEnabled());
        }
        menu.exec(table_->viewport()->mapToGlobal(at));
    });

    // A plain text view that is filled with setPlainText, so markup inside a message appears as
    // characters and is not rendered.
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("rejectedPreview"));
    preview_->setAccessibleName(tr("Selected message"));
    preview_->setReadOnly(true);
    preview_->setUndoRedoEnabled(false);
    preview_->setFont(FixedFont(16));
    attachments_ = new QListWidget(this);
    attachments_->setObjectName(QStringLiteral("rejectedAttachments"));
    attachments_->setAccessibleName(tr("Attachments of the selected message"));
    attachments_->setMaximumHeight(Px(90));
    // Attachments are named, never opened: the list takes no action.
    attachments_->setSelectionMode(QAbstractItemView::NoSelection);

    auto* readingPane = new QWidget(this);
    auto* readingLayout = new QVBoxLayout(readingPane);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    readingLayout->addWidget(preview_, 1);
    auto* attachmentsLabel = new QLabel(tr("Attachments (not opened):"), readingPane);
    attachmentsLabel->setBuddy(attachments_);
    readingLayout->addWidget(attachmentsLabel);
    readingLayout->addWidget(attachments_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(table_);
    splitter->addWidget(readingPane);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("rejectedStatus"));
    layout->addWidget(status_);

    // The status line counts the rows found, so it has to follow the filter.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->SetSearch(text);
        ShowStatus();
    });
    // Has to come after setModel, which gives the view a new selection model; another setModel
    // call later would leave this connection on the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ShowSelected(); });

    // Marking a message as seen restarts this timer, so stepping quickly through ten new messages
    // writes the record once, a second after the last, and not ten times.
    seenSave_.setSingleShot(true);
    seenSave_.setInterval(1000);
    connect(&seenSave_, &QTimer::timeout, this, &RejectedMailWindow::SaveSeenRecord);
    // An unreadable record does not keep the window from opening; the reason is kept and shown in
    // the status line.
    try {
        seen_.Load();
    } catch (const FileError& error) {
        seenError_ =
            tr("The record of seen messages could not be read: %1").arg(ErrorMessage(error));
    }
    // Opens at its drawn size, or larger where the texts need more, but within the screen
    // (a 1.5x screen of 768 lines would cut its foot); the user may enlarge it and the list
    // and the preview take the room.
    QSize opening(Px(900), Px(640));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        opening = opening.boundedTo(screen->availableGeometry().size());
    // The minimum size is applied last and so wins over the screen bound: if the texts need 700
    // pixels of height and the screen offers 680, the window opens at 700.
    resize(opening.expandedTo(minimumSizeHint()));
    UpdateActions();
    ShowStatus();
}

// The order matters. Raising the generation makes a header run stop before its next batch, clear
// drops tasks that have not started, and waitForDone lets running ones end while the window they
// post to still exists. Only then is the seen record saved, and no exception may leave a
// destructor.
RejectedMailWindow::~RejectedMailWindow() {
    ++*generation_;
    workers_.clear();
    workers_.waitForDone();
    try {
        SaveSeenRecord();
    } catch (...) {
    }
}

// Starts a new listing and makes an earlier one stale by raising the generation. The old rows stay
// on screen until the new ones arrive.
void RejectedMailWindow::Reload() {
    const unsigned generation = ++*generation_;
    loading_ = true;
    headlinesRead_ = 0;
    ShowStatus();
    // What the worker needs is copied here, on the window's thread, so the task reads no members
    // of the window. The shared counter lets it notice a newer Reload while it runs.
    const std::shared_ptr<std::atomic<unsigned>> current = generation_;
    const std::string folder = Folder();
    const std::string movesPath = dataDir_ + ImapMovesFileName;
    workers_.start([this, generation, current, folder, movesPath] {
        const std::vector<KeptCopy> copies = ListKeptCopies(folder);
        auto rows = std::make_shared<std::vector<RejectedMailModel::Row>>();
        rows->reserve(copies.size());
        // The rows go out with empty headers first, so the list with its times and sizes appears
        // before any message file has been opened for its headline.
        for (const KeptCopy& copy : copies)
            rows->push_back({copy, {}, {}, {}, {}, false, false});
        // After the copies, so the header batches below keep their row numbers.
        std::vector<ImapMove> moves;
        try {
            moves = LoadImapMoves(movesPath);
        } catch (const FileError&) {
            // Unreadable: only the way back from here is missing; the copies are listed.
        }
        // Walks the record backwards, so the move loaded last stands first among the moves.
        for (auto move = moves.rbegin(); move != moves.rend(); ++move)
            rows->push_back(MovedRow(*move));
        QMetaObject::invokeMethod(
            this,
            [this, generation, rows] {
                // With two quick reloads, the rows of the first arrive with generation 1 while the
                // counter stands at 2, and are dropped. Without this test they could replace newer
                // rows.
                if (generation != *generation_)
                    return;
                // The seen record is asked here and not in the worker, because the window's thread
                // also changes it and nothing locks it.
                for (RejectedMailModel::Row& row : *rows)
                    row.seen = seen_.Contains(row.copy.id);
                previewedId_.clear();
                model_->SetRows(std::move(*rows), hooks_.account ? hooks_.account() : QString());
                // A model reset clears the selection without a selectionChanged signal, so the
                // preview and the buttons are refreshed by hand.
                ShowSelected();
                ShowStatus();
            },
            Qt::QueuedConnection);
        // Positions in copies equal model rows, as the copies were added first. For 450 copies the
        // batches cover rows 0 to 199, 200 to 399 and 400 to 449.
        for (std::size_t first = 0; first < copies.size(); first += HeadlineBatch) {
            // Tested once per batch, so a run that has become stale reads at most one more batch
            // of files before it ends.
            if (generation != *current)
                return;
            auto batch = std::make_shared<std::vector<RejectedMailModel::Row>>();
            const std::size_t end = std::min(copies.size(), first + HeadlineBatch);
            for (std::size_t i = first; i < end; ++i) {
                RejectedMailModel::Row row{copies[i], {}, {}, {}, {}, true, false};
                // A file that cannot be read costs only its own headers: the error goes into the
                // row and the batch goes on.
                try {
                    const MessageHeadline headline = ReadCopyHeadline(copies[i].path);
                    row.from = Utf8(headline.from);
                    row.subject = Utf8(headline.subject);
                    row.fromAddress = headline.fromAddress;
                } catch (const FileError& error) {
                    row.readError = ErrorMessage(error);
                }
                batch->push_back(std::move(row));
            }
            QMetaObject::invokeMethod(
                this,
                [this, generation, first, batch] {
                    if (generation != *generation_)
                        return;
                    // Has to come before the next line, which moves the rows out of the batch and
                    // leaves nothing to count. A batch of 200 that starts at row 200 sets it to
                    // 400.
                    headlinesRead_ = first + batch->size();
                    model_->SetHeadlines(first, std::move(*batch));
                    // The rows selected may just have got their headers, so the actions are worked
                    // out again.
                    UpdateActions();
                    ShowStatus();
                },
                Qt::QueuedConnection);
        }
        // Queued calls from one thread to one object arrive in the order they were posted, so this
        // one runs after the last batch. A stale run never gets to LoadFinished; the newest run
        // emits it.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != *generation_)
                    return;
                loading_ = false;
                ShowStatus();
                emit LoadFinished();
            },
            Qt::QueuedConnection);
    });
}

// Returns rows of the model, not of the filtered view. The selection reports rows in no promised
// order, so they are sorted and actions work from the top of the list down.
std::vector<int> RejectedMailWindow::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(filter_->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Leaves out server moves, which have no file to read, save or delete. The copies are returned by
// value and stay valid when the model changes afterwards.
std::vector<KeptCopy> RejectedMailWindow::SelectedCopies() const {
    std::vector<KeptCopy> copies;
    for (int row : SelectedRows())
        if (!model_->RowAt(row).moved)
            copies.push_back(model_->RowAt(row).copy);
    return copies;
}

// Builds the whole line anew from the present state, so it may be called after any change. The
// result of the last action stays in it until another action replaces the text.
void RejectedMailWindow::ShowStatus() {
    QString text;
    const int total = model_->rowCount();
    // The reading text is for a list that is still empty; during a later reload the old rows keep
    // their count.
    if (loading_ && total == 0) {
        text = tr("Reading the Deleted Mail folder...");
    } else if (total == 0) {
        text = tr("No copies of deleted mail are kept.");
    } else {
        text = tr("%n kept copy(ies)", "", total);
        if (!search_->text().trimmed().isEmpty())
            text += tr(", %n found", "", filter_->rowCount());
        if (loading_)
            text += tr(" (reading headers: %1 of %2)").arg(headlinesRead_).arg(total);
    }
    for (const QString& more : {actionText_, seenError_})
        if (!more.isEmpty())
            text += QStringLiteral(" - ") + more;
    status_->setText(text);
}

// Sender trust and Restore work for both sorts of rows, the other actions only for kept copies.
// With two copies and one move selected, Trust Mailing List and Delete are enabled and act on the
// two copies, while Save As is off.
void RejectedMailWindow::UpdateActions() {
    const std::vector<int> rows = SelectedRows();
    const bool any = !rows.empty();
    trustSenderButton_->setEnabled(any);
    const std::size_t copies = SelectedCopies().size();
    trustListButton_->setEnabled(copies > 0);
    restoreButton_->setEnabled(any);
    // Both counts are needed: one copy selected together with one move also gives a single copy,
    // yet two rows.
    saveAsButton_->setEnabled(rows.size() == 1 && copies == 1);
    deleteButton_->setEnabled(copies > 0);
}

// Brings the buttons, the preview and the seen mark in line with the selection. Only a single
// selected row is previewed and marked as seen; for more rows just their number is shown.
void RejectedMailWindow::ShowSelected() {
    UpdateActions();
    const std::vector<int> rows = SelectedRows();
    attachments_->clear();
    previewedId_.clear();
    // Makes every preview still being read stale, even when the new selection needs no read, so a
    // slow answer cannot overwrite what is shown next.
    ++previewRequest_;
    if (rows.size() != 1) {
        preview_->setPlainText(rows.empty() ? QString()
                                            : tr("%n message(s) selected.", "", int(rows.size())));
        return;
    }
    // Copied out of the model, because the row may be gone by the time the worker has read the
    // file.
    const KeptCopy copy = model_->RowAt(rows.front()).copy;
    model_->MarkSeen(rows.front());
    // The save is scheduled only when Mark returns true, so selecting messages without that result
    // causes no writing.
    if (seen_.Mark(copy.id)) {
        seenChanged_ = true;
        seenSave_.start();
    }
    if (const std::optional<ImapMove>& moved = model_->RowAt(rows.front()).moved) {
        ShowMoved(*moved);
        return;
    }
    preview_->setPlainText(tr("Reading..."));
    const unsigned request = previewRequest_;
    const std::shared_ptr<std::atomic<unsigned>> current = generation_;
    workers_.start([this, request, copy] {
        auto view = std::make_shared<MessageView>();
        QString error;
        try {
            *view = ReadCopyPreview(copy.path);
        } catch (const FileError& e) {
            error = ErrorMessage(e);
        }
        QMetaObject::invokeMethod(
            this,
            [this, request, copy, view, error] {
                // The request number is enough here, without the generation: a Reload that
                // delivers its rows calls ShowSelected, which raises it too.
                if (request != previewRequest_)
                    return;
                attachments_->clear();
                if (!error.isEmpty()) {
                    preview_->setPlainText(tr("This copy cannot be read: %1").arg(error));
                    // Set after a failed read as well: the id says whose result the pane shows,
                    // and it has to be in place before the signal goes out.
                    previewedId_ = copy.id;
                    emit PreviewShown();
                    return;
                }
                QString text;
                if (view->parsed) {
                    // The pairs point into the view, which the captured shared pointer keeps
                    // alive, so no header text is copied. Headers that are empty get no line.
                    const std::pair<QString, const std::string*> fields[] = {
                        {tr("From:"), &view->from}, {tr("Reply-To:"), &view->replyTo},
                        {tr("To:"), &view->to},     {tr("Cc:"), &view->cc},
                        {tr("Date:"), &view->date}, {tr("Subject:"), &view->subject}};
                    for (const auto& [caption, value] : fields)
                        if (!value->empty())
                            text += caption + QLatin1Char(' ') + Utf8(*value) + QLatin1Char('\n');
                    text += QLatin1Char('\n');
                } else {
                    text += tr("This copy is not a mail message that can be read; its raw text "
                               "follows.") +
                            QStringLiteral("\n\n");
                }
                text += Utf8(view->text);
                if (view->textCut)
                    text += QStringLiteral("\n\n") + tr("[The rest of the message is not shown.]");
                preview_->setPlainText(text);
                for (const AttachmentInfo& attachment : view->attachments) {
                    // An attachment without a name is listed by its content type, so it does not
                    // vanish from the list.
                    const QString name = attachment.name.empty()
                                             ? tr("(no name, %1)").arg(Utf8(attachment.contentType))
                                             : Utf8(attachment.name);
                    // Both values go into one arg call, which replaces the markers in a single
                    // pass. With two chained calls, an attachment named "%2.pdf" would have its
                    // own "%2" replaced by the size.
                    attachments_->addItem(
                        QStringLiteral("%1  (%2)").arg(name, SizeText(attachment.size)));
                }
                previewedId_ = copy.id;
                emit PreviewShown();
            },
            Qt::QueuedConnection);
    });
}

// Shows a move from its record alone, with no worker and no contact with the server. ShowSelected
// has raised the request number before this, so a file read still running cannot replace the text.
void RejectedMailWindow::ShowMoved(const ImapMove& move) {
    QString text;
    const std::pair<QString, const std::string*> fields[] = {{tr("From:"), &move.from},
                                                             {tr("Date:"), &move.date},
                                                             {tr("Subject:"), &move.subject},
                                                             {tr("Message-ID:"), &move.messageId}};
    for (const auto& [caption, value] : fields)
        if (!value->empty())
            text += caption + QLatin1Char(' ') + Utf8(*value) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    // Folder names come from outside, so here too one arg call fills both markers; a "%2" in a
    // folder name stays as it is.
    text += tr("A pass moved this message from the folder %1 into the folder %2 on the server; "
               "no copy of it is kept here. Restore moves it back to %1.")
                .arg(Utf8(move.folder), Utf8(move.rejectFolder));
    if (!move.Restorable())
        text += QLatin1Char(' ') +
                tr("The server did not say where in %1 it put the message, so it cannot be "
                   "restored from here; look for it there with your mail program.")
                    .arg(Utf8(move.rejectFolder));
    preview_->setPlainText(text);
    previewedId_ = "imap:" + move.Id();
    emit PreviewShown();
}

// Works in two steps: the hook is called on the window's thread and returns a function, and that
// function does the slow part on a worker. An empty function means there is nothing to run, and
// the status line stays as it was.
void RejectedMailWindow::RestoreMoved(const ImapMove& move) {
    if (!hooks_.restoreMoved)
        throw std::runtime_error(tr("This message is in the folder %1 on the server; move it "
                                    "back with your mail program.")
                                     .arg(Utf8(move.rejectFolder))
                                     .toStdString());
    std::function<ImapRestoreResult()> step = hooks_.restoreMoved(move);
    if (!step)
        return;
    actionText_ = tr("Moving the message back to %1 on the server...").arg(Utf8(move.folder));
    ShowStatus();
    // Id and folder are captured as values, since the row and its record may be replaced while the
    // server is working.
    const std::string id = "imap:" + move.Id();
    workers_.start([this, step = std::move(step), id, folder = move.folder] {
        auto result = std::make_shared<ImapRestoreResult>(step());
        QMetaObject::invokeMethod(
            this,
            [this, result, id, folder] {
                // No generation is tested: the outcome holds even after a Reload, and the row is
                // looked up by its id, wherever it now stands. A move that failed keeps its row.
                if (result->restored) {
                    model_->RemoveRowsOf({id});
                    ShowSelected();
                }
                QString text =
                    result->restored
                        ? tr("The message is back in %1 on the server.").arg(Utf8(folder))
                        : QString();
                // The message of the result is added on success too, after the sentence about the
                // folder; on failure it is the whole text.
                if (!result->message.empty())
                    text +=
                        (text.isEmpty() ? QString() : QStringLiteral(" ")) + Utf8(result->message);
                actionText_ = text;
                ShowStatus();
                emit MovedRestoreFinished();
            },
            Qt::QueuedConnection);
    });
}

// Called by the timer, on hiding and from the destructor, so it first checks whether anything has
// changed. With no rows it writes nothing, since Save is given the listed messages and an empty
// list would say that none exist.
void RejectedMailWindow::SaveSeenRecord() {
    if (!seenChanged_ || model_->rowCount() == 0)
        return;
    std::vector<KeptCopy> present;
    present.reserve(model_->Rows().size());
    // Goes through all rows of the model and not the filtered ones, so a search in progress does
    // not shorten the list given to Save.
    for (const RejectedMailModel::Row& row : model_->Rows())
        present.push_back(row.copy);
    try {
        // The changed flag is cleared only after Save has returned. If it throws, the flag stays
        // set and the next hide or timer run tries again.
        seen_.Save(present);
        seenChanged_ = false;
        seenError_.clear();
    } catch (const FileError& error) {
        seenError_ =
            tr("The record of seen messages could not be saved: %1").arg(ErrorMessage(error));
    }
    ShowStatus();
}

// Saves at once and does not wait for the timer.
void RejectedMailWindow::hideEvent(QHideEvent* event) {
    SaveSeenRecord();
    QWidget::hideEvent(event);
}

// Gets only keys that the focused child did not use, so Delete in the search field edits the text.
// Elsewhere it follows the state of the delete button, and the question before deleting still
// comes.
void RejectedMailWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Refresh)) {
        Reload();
        return;
    }
    if (event->key() == Qt::Key_Delete && deleteButton_->isEnabled()) {
        onDeleteCopies();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Uses the addresses held in the rows, so server moves count as well. An address shared by several
// messages is passed on once, in list order.
void RejectedMailWindow::onTrustSender() {
    std::vector<std::string> addresses;
    for (int row : SelectedRows()) {
        const std::string& address = model_->RowAt(row).fromAddress;
        if (IsTrustableAddress(address) &&
            std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    if (addresses.empty())
        throw std::runtime_error(
            tr("The selected mail names no sender address that can be trusted.").toStdString());
    // The hook has three answers: no value when the change waits for the end of a running pass, 0
    // when there was nothing new, otherwise the number added.
    const std::optional<std::size_t> added = hooks_.trustSenders(addresses);
    actionText_ = !added        ? tr("The sender is trusted when the running pass has ended.")
                  : *added == 0 ? tr("The sender is already trusted.")
                                : tr("%n sender(s) added to the sender list.", "", int(*added));
    ShowStatus();
}

// Collects the recipients from the files of the selected copies, which is why moves take no part.
// Each address is offered once, and only those the user picks are passed on.
void RejectedMailWindow::onTrustMailingList() {
    QStringList offered;
    for (const KeptCopy& copy : SelectedCopies()) {
        for (const std::string& address : TrustableRecipients(copy.path))
            if (!offered.contains(Utf8(address)))
                offered << Utf8(address);
    }
    if (offered.isEmpty())
        throw std::runtime_error(
            tr("The selected mail names no To or Cc address that can be trusted.").toStdString());
    const QStringList chosen = hooks_.chooseAddresses(offered);
    // An empty choice, whether cancelled or with nothing ticked, changes nothing and leaves the
    // status line alone.
    if (chosen.isEmpty())
        return;
    std::vector<std::string> addresses;
    for (const QString& address : chosen)
        addresses.push_back(address.toStdString());
    const std::optional<std::size_t> added = hooks_.trustMailingLists(addresses);
    actionText_ = !added        ? tr("The mailing list is trusted when the running pass has ended.")
                  : *added == 0 ? tr("The mailing list is already trusted.")
                                : tr("%n mailing list(s) added.", "", int(*added));
    ShowStatus();
}

void RejectedMailWindow::onRestore() {
    // Server moves come first and only get started here; their rows go later, through a queued
    // call, and their outcome arrives in the status line by itself.
    for (int row : SelectedRows())
        if (const std::optional<ImapMove>& moved = model_->RowAt(row).moved)
            RestoreMoved(*moved);
    std::size_t done = 0;
    for (const KeptCopy& copy : SelectedCopies()) {
        hooks_.restore(copy);
        ++done;
        // Updated inside the loop, so if the third of five copies throws, the line still tells
        // that two were restored.
        actionText_ = tr("%n message(s) restored.", "", int(done));
        ShowStatus();
    }
}

// The default way to restore: the message is written as a new file and handed to the desktop's
// mail program through xdg-open. The kept copy stays in place. If the program does not start, the
// written file remains too, and the error names its path.
void RejectedMailWindow::RestoreAsFile(const KeptCopy& copy) {
    const std::string path = WriteMessageFile(RestoreFolder(), "message", ReadWholeCopy(copy.path),
                                              std::chrono::system_clock::now());
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    if (!hooks_.startProgram(QStringLiteral("xdg-open"), {file}))
        throw std::runtime_error(
            tr("The message was written to %1, but xdg-open could not be started to open it. "
               "Install xdg-utils, or open the file with your mail program.")
                .arg(file)
                .toStdString());
}

void RejectedMailWindow::onSaveAs() {
    const std::vector<KeptCopy> copies = SelectedCopies();
    // Repeats the rule of the button, since front below needs a copy to exist.
    if (copies.size() != 1)
        return;
    // The suggested name holds the local time at which the copy was kept, to the second, in digits
    // that sort by time and suit any file system.
    const QString name = QStringLiteral("message-%1.eml")
                             .arg(QDateTime::fromSecsSinceEpoch(copies.front().keptAt)
                                      .toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = hooks_.chooseSavePath(QDir::home().filePath(name));
    if (path.isEmpty())
        return;
    WriteFileAtomically(LocalPath(path), ReadWholeCopy(copies.front().path));
    actionText_ = tr("Saved as %1.").arg(path);
    ShowStatus();
}

void RejectedMailWindow::onDeleteCopies() {
    // Taken before the question is asked, so exactly the copies that were counted in it are
    // deleted, even if the selection changes meanwhile.
    const std::vector<KeptCopy> copies = SelectedCopies();
    if (copies.empty())
        return;
    if (!hooks_.confirm(tr("Delete %n kept copy(ies) now? A deleted copy cannot be restored.", "",
                           int(copies.size()))))
        return;
    std::vector<std::string> removed;
    // Runs on every way out, also when a removal throws, so the table matches the disk. With five
    // copies selected and an error at the third, two rows go, the line reports two deleted and
    // three rows stay. The list of removed ids has to be declared before this guard, so that it
    // still exists when the guard runs.
    ScopeExit update([&] {
        model_->RemoveRowsOf(removed);
        actionText_ = tr("%n copy(ies) deleted.", "", int(removed.size()));
        ShowSelected();
        ShowStatus();
    });
    for (const KeptCopy& copy : copies) {
        RemoveKeptCopy(Folder(), copy);
        // Added only after the removal has returned, so a copy whose removal threw keeps its row.
        removed.push_back(copy.id);
    }
}

// Asks in a modal dialog which addresses to trust. Cancelling and ticking nothing both return an
// empty list, and the caller treats them alike.
QStringList ChooseAddresses(QWidget* parent, const QStringList& addresses) {
    FittedDialog dialog(RejectedMailWindow::tr("Trust Mailing List"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("TrustMailingListDialog"));
    auto* layout = new QVBoxLayout(&dialog);
    UseDialogSpacing(layout);
    layout->addWidget(new QLabel(RejectedMailWindow::tr("Trust mail sent to:"), &dialog));
    std::vector<QCheckBox*> boxes;
    for (const QString& address : addresses) {
        auto* box = new QCheckBox(address, &dialog);
        box->setObjectName(QStringLiteral("address"));
        layout->addWidget(box);
        boxes.push_back(box);
    }
    // A single address is ticked in advance, so confirming is enough; with several the user has to
    // choose.
    if (boxes.size() == 1)
        boxes.front()->setChecked(true);
    layout->addWidget(
        MakeConfirmButtons(&dialog, RejectedMailWindow::tr("OK"), QSize(113, 33), QSize(113, 33))
            .box);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList chosen;
    // Box and address share their index, so the result is taken from the given list and not read
    // back from a caption.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked())
            chosen << addresses.at(static_cast<qsizetype>(i));
    return chosen;
}
