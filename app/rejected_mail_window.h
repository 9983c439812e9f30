// The Rejected Mail window: every kept copy of deleted mail as a row (newest first, unseen
// ones bold), a search over From and Subject, a preview of the selected copy as plain text,
// and the commands that recover from a wrong verdict (Trust Sender, Trust Mailing List,
// Restore, Save As, Delete Copy Now). The folder is read on a worker thread, so the window
// opens at once however many copies there are; rows fill in as their headers are read.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/imap_moves.h"
#include "core/imap_restore.h"
#include "core/kept_copies.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The rows: one kept copy each, in the listing's order (newest first).
class RejectedMailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { WhenColumn, FromColumn, SubjectColumn, SizeColumn, AccountColumn, ColumnCount };

    struct Row {
        KeptCopy copy;
        QString from, subject; // decoded; empty until the header is read
        std::string fromAddress;
        QString readError; // why the header could not be read
        bool headlineRead = false;
        bool seen = false;
        // A message a pass moved into the reject folder on the server (copy.path empty).
        std::optional<ImapMove> moved = std::nullopt;
    };

    explicit RejectedMailModel(QObject* parent = nullptr);

    void SetRows(std::vector<Row> rows, const QString& account);
    // Fills rows first .. first + n - 1 from a header reading on the worker.
    void SetHeadlines(std::size_t first, std::vector<Row> headlines);
    void MarkSeen(int row);
    void RemoveRowsOf(const std::vector<std::string>& ids);
    const Row& RowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    const std::vector<Row>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> rows_;
    QString account_;
};

// The search: rows whose From or Subject holds the text, in any letter case.
class RejectedMailFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetSearch(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString search_;
};

class RejectedMailWindow : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the program and of the desktop; each has a default but the
    // trust steps, which the main window gives (they change and save its lists).
    struct Hooks {
        // Adds the addresses to the sender list or the mailing list and saves it as Save
        // does; returns how many were new, nullopt when they wait for a running pass to end.
        // Raises what the save raised.
        using Trust = std::function<std::optional<std::size_t>(const std::vector<std::string>&)>;
        Trust trustSenders;
        Trust trustMailingLists;
        // Brings one copy back. Default: writes it into restored/ of the data directory as
        // an .eml file and opens that with xdg-open. An account whose mail stays on the
        // server (IMAP) gives its own step that moves the message back to its folder.
        std::function<void(const KeptCopy&)> restore;
        // For a message moved on the server: called on the window's thread, gives the step
        // that moves it back, which the window runs on its worker. Raises what to show when
        // it cannot start now (a pass running, the account not set up). Unset: such
        // messages are listed, but not restored from here.
        using RestoreMoved = std::function<std::function<ImapRestoreResult()>(const ImapMove&)>;
        RestoreMoved restoreMoved;
        // Starts a program without waiting for it (default QProcess::startDetached).
        std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
        // Asks a yes/no question (default: a message box).
        std::function<bool(const QString& question)> confirm;
        // Where Save As writes (default: the save dialog); empty: cancelled.
        std::function<QString(const QString& suggestedPath)> chooseSavePath;
        // Which of these addresses to trust as mailing lists (default: a dialog with a
        // check box for each); empty: cancelled.
        std::function<QStringList(const QStringList& addresses)> chooseAddresses;
        // The account the copies were kept for, shown in each row.
        std::function<QString()> account;
    };

    // dataDir ends with '/'; the copies are in its deleted/, the seen record beside them.
    RejectedMailWindow(std::string dataDir, Hooks hooks, QWidget* parent = nullptr);
    ~RejectedMailWindow() override;

    // Reads the folder again on the worker; the rows are replaced when it has been listed.
    void Reload();
    bool Loading() const { return loading_; }

    RejectedMailModel* Model() const { return model_; }
    RejectedMailFilter* Filter() const { return filter_; }
    QTableView* Table() const { return table_; }
    QLineEdit* SearchField() const { return search_; }
    QPlainTextEdit* Preview() const { return preview_; }
    QListWidget* Attachments() const { return attachments_; }
    QLabel* StatusLine() const { return status_; }
    // The rows selected, as rows of the model (not of the filter).
    std::vector<int> SelectedRows() const;
    // The copy shown in the preview now ("" while none, or while it is being read).
    const std::string& PreviewedId() const { return previewedId_; }
    // Where restored copies go.
    std::string RestoreFolder() const { return dataDir_ + "restored/"; }

signals:
    void LoadFinished();
    void PreviewShown();
    // A restore of a message on the server has ended (its outcome is in the status line).
    void MovedRestoreFinished();

public slots:
    void onTrustSender();
    void onTrustMailingList();
    void onRestore();
    void onSaveAs();
    void onDeleteCopies();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowStatus();
    void UpdateActions();
    void ShowSelected();
    void SaveSeenRecord();
    void RestoreAsFile(const KeptCopy& copy);
    // The selected kept copies; messages on the server are left out.
    std::vector<KeptCopy> SelectedCopies() const;
    void ShowMoved(const ImapMove& move);
    void RestoreMoved(const ImapMove& move);
    std::string Folder() const { return dataDir_ + "deleted/"; }

    std::string dataDir_;
    Hooks hooks_;
    SeenCopies seen_;
    RejectedMailModel* model_ = nullptr;
    RejectedMailFilter* filter_ = nullptr;
    QTableView* table_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    QListWidget* attachments_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* trustSenderButton_ = nullptr;
    QPushButton* trustListButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QTimer seenSave_;
    QString seenError_;
    QString actionText_;
    bool seenChanged_ = false;
    bool loading_ = false;
    std::size_t headlinesRead_ = 0;
    std::string previewedId_;
    // Work on the worker: a newer request makes older results stale.
    std::shared_ptr<std::atomic<unsigned>> generation_;
    unsigned previewRequest_ = 0;
    QThreadPool workers_;
};

// The dialog of Trust Mailing List: a check box for each address; returns those checked,
// empty after Cancel.
QStringList ChooseAddresses(QWidget* parent, const QStringList& addresses);
