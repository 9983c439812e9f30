// The Rejected Mail window over a Deleted Mail folder: the rows and their order, unseen
// rows, the search, the preview, each command on the files it touches, and Trust Sender
// from a report line of the main window.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include "app/rejected_mail_window.h"
#include "app/ui_common.h"
#include "app_test_support.h"
#include "core/imap_moves.h"
#include "core/kept_copies.h"
#include "fixtures/fake_mailbox_session.h"

namespace {

// The lines end with CR LF, but a lone CR stands in the body as well, so a restore that converted
// line ends in either direction would fail the comparison byte for byte.
const QByteArray PlainCopy = "From: Ann Smith <ann@example.org>\r\nTo: me@example.org\r\n"
                             "Subject: Lunch\r\n\r\nSee you at noon.\r\nlone\rcr kept\r\n";
// The opposite case: bare LF line ends, encoded words in From and Subject, an HTML body that
// refers to a remote image, and an attachment whose name climbs out of its folder. The tests want
// the headers decoded, the image gone from the preview and the attachment's name shown but not
// used for a file.
const QByteArray EncodedCopy =
    "From: =?UTF-8?Q?J=C3=BCrgen?= <jm@example.org>\nTo: list@lists.example.org\n"
    "Cc: Team <team@example.org>, ann@example.org\n"
    "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
    "Content-Type: text/html; charset=utf-8\n\n<p>Hallo <img src=\"http://tracker.example/x\"> "
    "Welt</p>\n--b\nContent-Type: application/pdf; name=\"../../run.sh\"\n"
    "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; "
    "filename=\"../../run.sh\"\n\nIyEvYmluL3NoCg==\n--b--\n";

// Lays out deleted/ in the Maildir manner. dataDir must end with a slash, since the name is
// appended to it as it is; the empty entry in the list makes deleted/ itself, the others its three
// subfolders.
struct Folder {
    explicit Folder(const QString& dataDir) : dir(dataDir + QStringLiteral("deleted/")) {
        for (const char* sub : {"", "new", "cur", "tmp"})
            QDir().mkpath(dir + QLatin1String(sub));
    }
    // A copy as the store names it, kept at the given second.
    QString Add(qint64 keptAt, const QByteArray& content, const char* sub = "new") const {
        // The running count keeps two copies of the same second apart. The third copy of a folder,
        // "Subject: locked\n\n" kept at 1797500000, is named 1797500000.M1P1Q3.host,S=17.
        const QString name =
            QStringLiteral("%1.M1P1Q%2.host,S=%3").arg(keptAt).arg(++count).arg(content.size());
        QFile file(dir + QLatin1String(sub) + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        // The file is closed, and so wholly written, when it goes out of scope here; a test can
        // load the folder as soon as Add has returned.
        return file.fileName();
    }
    QString dir;
    // Mutable because Add is const and still has to number its copies.
    mutable int count = 0;
};

// Rows are counted in the filter's model, so 0 is the first row as shown, after sorting and
// search, and not the first copy read.
QString Cell(RejectedMailWindow& window, int row, int column) {
    return window.Filter()->index(row, column).data().toString();
}

// A row without a font of its own gives an empty variant, which turns into a default QFont and so
// counts as not bold.
bool Bold(RejectedMailWindow& window, int row) {
    return window.Filter()->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
}

// Clearing first makes this a new selection even when the same row was selected before. The Rows
// flag widens each index in column 0 to its whole row; with several rows the window sees the
// selection grow one by one.
void Select(RejectedMailWindow& window, std::initializer_list<int> rows) {
    window.Table()->clearSelection();
    for (int row : rows)
        window.Table()->selectionModel()->select(window.Filter()->index(row, 0),
                                                 QItemSelectionModel::Select |
                                                     QItemSelectionModel::Rows);
}

// The spy has to exist before Reload starts. wait() counts only signals that arrive while it
// waits, so this relies on LoadFinished coming from the event loop after Reload has returned;
// false means 10 s went by without it.
bool Loaded(RejectedMailWindow& window) {
    QSignalSpy done(&window, &RejectedMailWindow::LoadFinished);
    window.Reload();
    return done.wait(10000);
}

// The marker keeps a missing file from passing for an empty one. It holds no newline, so a test
// that counts lines gets 0 for a file that is not there yet.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Each test works on a data directory of its own, so they can run in any order. Some build the
// window directly and replace its outside effects through Hooks; those about trust and notices go
// through a whole Program with its main window.
class RejectedMailWindowTest : public QObject {
    Q_OBJECT

private slots:
    void listsCopiesNewestFirstWithUnseenBold() {
        QTemporaryDir data;
        // The slash at the end is required: Folder and the paths built below append names directly
        // to this string.
        const QString dataDir = data.path() + QLatin1Char('/');
        Folder folder(dataDir);
        // The copies are added out of order. Newest first puts 1797900000 in row 0, the locked
        // 1797500000 in row 1 and 1797000000 in row 2, which the row numbers below rest on.
        folder.Add(1797000000, PlainCopy);
        folder.Add(1797900000, EncodedCopy, "cur");
        const QString locked = folder.Add(1797500000, "Subject: locked\n\n");
        ::chmod(QFile::encodeName(locked).constData(), 0);
        RejectedMailWindow::Hooks hooks;
        hooks.account = [] { return QStringLiteral("me@pop.example.org"); };
        RejectedMailWindow window(dataDir.toStdString(), hooks);
        window.show();
        QVERIFY(Loaded(window));

        QCOMPARE(window.Filter()->rowCount(), 3);
        QCOMPARE(Cell(window, 0, RejectedMailModel::FromColumn),
                 QStringLiteral("J\u00fcrgen <jm@example.org>"));
        QCOMPARE(Cell(window, 0, RejectedMailModel::SubjectColumn),
                 QStringLiteral("Gr\u00fc\u00dfe"));
        QCOMPARE(Cell(window, 2, RejectedMailModel::SubjectColumn), QStringLiteral("Lunch"));
        QCOMPARE(Cell(window, 2, RejectedMailModel::AccountColumn),
                 QStringLiteral("me@pop.example.org"));
        QVERIFY(!Cell(window, 2, RejectedMailModel::WhenColumn).isEmpty());
        // Root can read a file of mode 0, so the text for an unreadable copy is expected only when
        // the tests run as another user. The copy has its row in both cases.
        if (::geteuid() != 0)
            QVERIFY2(Cell(window, 1, RejectedMailModel::SubjectColumn)
                         .contains(QStringLiteral("cannot be read")),
                     qPrintable(Cell(window, 1, RejectedMailModel::SubjectColumn)));
        // The copy in cur/ is bold as well: the subfolder a copy lies in does not make it seen.
        for (int row = 0; row < 3; ++row)
            QVERIFY(Bold(window, row));

        // Looking at a copy makes it seen, also for the next opening of the window.
        QSignalSpy shown(&window, &RejectedMailWindow::PreviewShown);
        // The row turns from bold only by way of the preview, so the check waits for PreviewShown.
        // Row 0 was never selected and has to stay bold.
        Select(window, {2});
        QVERIFY(shown.wait(10000));
        QVERIFY(!Bold(window, 2));
        QVERIFY(Bold(window, 0));
        window.hide();
        // One line for the one copy looked at; the two others must not be listed.
        QCOMPARE(ReadAll(dataDir + QStringLiteral("rejected_seen.lst")).count('\n'), 1);
        // A second window shares nothing with the first but the data directory, so what it knows
        // of seen copies can only come from the files there.
        RejectedMailWindow again(dataDir.toStdString(), {});
        QVERIFY(Loaded(again));
        QVERIFY(!Bold(again, 2));
        QVERIFY(Bold(again, 0));

        // The search looks at From and Subject, in any letter case.
        window.SearchField()->setText(QStringLiteral("LUNCH"));
        QCOMPARE(window.Filter()->rowCount(), 1);
        window.SearchField()->setText(QStringLiteral("jm@example"));
        QCOMPARE(window.Filter()->rowCount(), 1);
        QCOMPARE(Cell(window, 0, RejectedMailModel::SubjectColumn),
                 QStringLiteral("Gr\u00fc\u00dfe"));
        window.SearchField()->setText(QStringLiteral("nothing like it"));
        QCOMPARE(window.Filter()->rowCount(), 0);
        window.SearchField()->clear();
        QCOMPARE(window.Filter()->rowCount(), 3);

        // A copy that came and one that went show at the next reading.
        QFile::remove(locked);
        folder.Add(1798000000, "From: new@example.org\nSubject: Newest\n\nx\n");
        QVERIFY(Loaded(window));
        // One copy went and one came, 3 - 1 + 1, so the count alone would not show that anything
        // was read again; the subject in row 0 does.
        QCOMPARE(window.Filter()->rowCount(), 3);
        QCOMPARE(Cell(window, 0, RejectedMailModel::SubjectColumn), QStringLiteral("Newest"));
    }

    void previewShowsTheDecodedTextAndNamesAttachments() {
        QTemporaryDir data;
        const QString dataDir = data.path() + QLatin1Char('/');
        Folder folder(dataDir);
        folder.Add(1797900000, EncodedCopy);
        // Neither headers nor a blank line, and control bytes at the start. Being older, it is row
        // 1.
        folder.Add(1797000000, "\x01\x02 not a message at all\n");
        RejectedMailWindow window(dataDir.toStdString(), {});
        QVERIFY(Loaded(window));
        QSignalSpy shown(&window, &RejectedMailWindow::PreviewShown);
        Select(window, {0});
        QVERIFY(shown.wait(10000));
        const QString text = window.Preview()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Subject: Gr\u00fc\u00dfe")), qPrintable(text));
        // The image stood between two spaces, and the preview has to close up to a single one
        // where it was dropped.
        QVERIFY2(text.contains(QStringLiteral("Hallo Welt")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("tracker")), qPrintable(text));
        QCOMPARE(window.Attachments()->count(), 1);
        // The name is shown just as the mail gives it, path and all, so that the user sees what
        // the sender wrote.
        QVERIFY(window.Attachments()->item(0)->text().startsWith(QStringLiteral("../../run.sh")));

        Select(window, {1});
        QVERIFY(shown.wait(10000));
        QVERIFY(window.Preview()->toPlainText().contains(QStringLiteral("not a message at all")));
        // The attachment of the copy shown before has to be gone from the list, not only its text
        // from the preview.
        QCOMPARE(window.Attachments()->count(), 0);
    }

    // The window opens at least at its drawn size; the room the user gives it by enlarging
    // it goes to the list and the preview, and it cannot be made so small that a row of
    // its layout is cut.
    void enlargingGivesTheListAndPreviewTheRoom() {
        QTemporaryDir data;
        RejectedMailWindow window((data.path() + QLatin1Char('/')).toStdString(), {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        // On an 800x600 screen, with Px leaving lengths as they are, 900x640 is cut to 800x600,
        // and that is the least the window may open at.
        const QSize drawn = QSize(Px(900), Px(640)).boundedTo(screen);
        QVERIFY(window.width() >= drawn.width() && window.height() >= drawn.height());
        // The layout's minimum wins over the screen: a window that needs 820 on a screen 800 wide
        // may be 820 wide, but no wider.
        QVERIFY(window.width() <= std::max(screen.width(), window.minimumWidth()));
        QVERIFY(window.height() <= std::max(screen.height(), window.minimumHeight()));
        const QSize list = window.Table()->size();
        const QSize preview = window.Preview()->size();
        const int attachments = window.Attachments()->height();
        const int search = window.SearchField()->height();
        window.resize(window.size() + QSize(Px(300), Px(300)));
        // The new sizes come with a later layout pass, so the first comparison retries; those
        // after it look at the result once.
        QTRY_VERIFY(window.Table()->width() > list.width());
        QVERIFY(window.Table()->height() > list.height());
        QVERIFY(window.Preview()->width() > preview.width());
        QVERIFY(window.Preview()->height() > preview.height());
        // These two keep their height exactly, which leaves the added height to the list and the
        // preview.
        QCOMPARE(window.Attachments()->height(), attachments);
        QCOMPARE(window.SearchField()->height(), search);

        // An impossible size on purpose: the window has to stop at the minimum its layout works
        // out, margins included.
        window.resize(1, 1);
        const QSize least = window.layout()->totalMinimumSize();
        QTRY_VERIFY(window.width() >= least.width() && window.height() >= least.height());
        // The status line's place is converted to the window's coordinates first, since rect() is
        // in those; one row standing partly outside would show that the minimum is too small.
        QVERIFY(window.rect().contains(
            QRect(window.StatusLine()->mapTo(&window, QPoint(0, 0)), window.StatusLine()->size())));
    }

    // Restore writes the copy byte for byte under a name of the program's own and hands it
    // to xdg-open: here a script first in PATH that records what it was given.
    void movedMailIsListedAndRestoreCallsTheServerStep() {
        // Mail moved to another folder on the server has no copy here. It is listed from
        // imapmoves.txt next to the kept copies, and restoring it is left to the restoreMoved
        // hook.
        QTemporaryDir data;
        const QString dataDir = data.path() + QLatin1Char('/');
        Folder folder(dataDir);
        folder.Add(1797900000, PlainCopy);
        ImapMove moved;
        moved.movedAt = "2026-12-26T04:30:00Z";
        moved.account = "ann@imap.example.org/INBOX";
        moved.folder = "INBOX";
        // An IMAP UID names a message only together with its folder's validity value, so both
        // places carry a pair: 40 under 5 in INBOX, 3 under 9 in Junk.
        moved.folderValidity = 5;
        moved.uid = 40;
        moved.rejectFolder = "Junk";
        moved.rejectValidity = 9;
        moved.rejectUid = 3;
        moved.size = 1234;
        moved.from = "Offers <spam@bulk.example>";
        moved.subject = "Cheap watches";
        // COPYUID is the server's reply that tells a moved message's new UID. Without it the pair
        // in the reject folder is 0 and 0, and the move still has to be listed.
        ImapMove lost = moved;
        lost.rejectValidity = lost.rejectUid = 0;
        lost.uid = 41;
        lost.subject = "No COPYUID";
        RecordImapMoves((dataDir + QStringLiteral("imapmoves.txt")).toStdString(), {lost, moved});

        std::vector<ImapMove> asked;
        RejectedMailWindow::Hooks hooks;
        // The hook works in two steps: it takes the move and hands back a function that yields the
        // result. The inner function captures nothing, so it does not depend on this scope.
        hooks.restoreMoved = [&asked](const ImapMove& move) -> std::function<ImapRestoreResult()> {
            asked.push_back(move);
            return [] { return ImapRestoreResult{true, {}}; };
        };
        RejectedMailWindow window(dataDir.toStdString(), hooks);
        window.show();
        QVERIFY(Loaded(window));
        // One kept copy and two moves.
        QCOMPARE(window.Filter()->rowCount(), 3);
        int row = -1;
        // Both moves carry the same time, so their order is not relied on and the row is found by
        // its subject.
        for (int i = 0; i < 3; ++i)
            if (Cell(window, i, RejectedMailModel::SubjectColumn) ==
                QStringLiteral("Cheap watches"))
                row = i;
        QVERIFY(row >= 0);
        QCOMPARE(Cell(window, row, RejectedMailModel::FromColumn),
                 QStringLiteral("Offers <spam@bulk.example>"));

        QSignalSpy shown(&window, &RejectedMailWindow::PreviewShown);
        Select(window, {row});
        // This preview may be shown while Select still runs, and wait() would not count a signal
        // that had already come; hence the look at the count first.
        QVERIFY(shown.count() > 0 || shown.wait(10000));
        QVERIFY2(window.Preview()->toPlainText().contains(QStringLiteral("Junk")),
                 qPrintable(window.Preview()->toPlainText()));
        const auto button = [&window](const char* name) {
            return window.findChild<QPushButton*>(QLatin1String(name));
        };
        QVERIFY(button("restoreCopy")->isEnabled());
        QVERIFY(!button("saveCopyAs")->isEnabled()); // nothing is kept here to save or delete
        QVERIFY(!button("deleteCopy")->isEnabled());

        QSignalSpy restored(&window, &RejectedMailWindow::MovedRestoreFinished);
        button("restoreCopy")->click();
        QVERIFY(restored.wait(10000));
        QCOMPARE(asked.size(), std::size_t(1));
        // The whole record is compared, so a move sent with wrong UIDs, or the other one, would
        // fail here.
        QCOMPARE(asked[0], moved);
        QCOMPARE(window.Filter()->rowCount(), 2); // the restored row is gone
        QVERIFY2(window.StatusLine()->text().contains(QStringLiteral("back in INBOX")),
                 qPrintable(window.StatusLine()->text()));
        // The kept copy in deleted/ has nothing to do with the move and must still be there.
        QCOMPARE(ListKeptCopies(folder.dir.toStdString()).size(), std::size_t(1));
    }

    // Both rows are restored in one go, with the real starting of xdg-open; the second part
    // replaces that start by one that fails.
    void restoreWritesTheCopyAndOpensIt() {
        QTemporaryDir data;
        const QString dataDir = data.path() + QLatin1Char('/');
        Folder folder(dataDir);
        folder.Add(1797900000, PlainCopy);
        folder.Add(1797000000, EncodedCopy);
        const QString bin = dataDir + QStringLiteral("bin");
        QDir().mkpath(bin);
        const QString opened = dataDir + QStringLiteral("opened.txt");
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each argument goes on a line of its own, and appending makes the lines of several calls
        // add up. Two files give two lines whether they come in one call or two.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(opened).toUtf8());
        // Linux refuses to execute a file that is still open for writing, so it has to be closed
        // before the window starts it.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // In front, so this script is found before an installed xdg-open; the old value stays
        // behind it for everything else.
        qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
        // A failed QVERIFY returns from the middle of the test, so the old PATH is put back by a
        // destructor and not by a last statement.
        struct PathBack {
            QByteArray path;
            ~PathBack() { qputenv("PATH", path); }
        } pathBack{oldPath};

        RejectedMailWindow window(dataDir.toStdString(), {});
        QVERIFY(Loaded(window));
        Select(window, {0, 1});
        window.findChild<QPushButton*>(QStringLiteral("restoreCopy"))->click();
        // The script runs as a process of its own and may write after click() has returned. Until
        // its file exists ReadAll gives the marker, which counts as 0 lines.
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(opened).count('\n'), 2, 10000);
        const QStringList files =
            QString::fromUtf8(ReadAll(opened)).trimmed().split(QLatin1Char('\n'));
        QCOMPARE(ReadAll(files[0]), PlainCopy);
        QCOMPARE(ReadAll(files[1]), EncodedCopy);
        // The name is built by the program and takes nothing from the mail, so the attachment's
        // "../../" cannot reach it.
        for (const QString& file : files) {
            QVERIFY2(file.startsWith(QString::fromStdString(window.RestoreFolder()) +
                                     QStringLiteral("message-")),
                     qPrintable(file));
            QVERIFY(file.endsWith(QStringLiteral(".eml")));
        }
        QCOMPARE(ListKeptCopies(folder.dir.toStdString()).size(), std::size_t(2)); // copies stay

        // Without xdg-open the file is still written, and the error says where it is.
        RejectedMailWindow::Hooks none;
        none.startProgram = [](const QString&, const QStringList&) { return false; };
        RejectedMailWindow bare(dataDir.toStdString(), none);
        QVERIFY(Loaded(bare));
        Select(bare, {0});
        try {
            // Called directly and not through the button: Qt does not support exceptions that pass
            // through a signal and slot connection, and this one has to arrive here.
            bare.onRestore();
            QFAIL("no error without xdg-open");
        } catch (const std::exception& error) {
            QVERIFY2(QString::fromUtf8(error.what())
                         .contains(QString::fromStdString(bare.RestoreFolder())),
                     error.what());
        }
        // Two files from the first window and one from this. Row 0 had been restored before, so
        // the same copy gets another file and does not overwrite the earlier one.
        QCOMPARE(QDir(QString::fromStdString(bare.RestoreFolder())).entryList(QDir::Files).size(),
                 3);
    }

    void saveAsAndDeleteCopyNow() {
        QTemporaryDir data;
        const QString dataDir = data.path() + QLatin1Char('/');
        Folder folder(dataDir);
        const QString first = folder.Add(1797900000, PlainCopy);
        const QString second = folder.Add(1797000000, EncodedCopy);
        QString suggested;
        QString target = dataDir + QStringLiteral("chosen.eml");
        QStringList questions;
        bool answer = false;
        RejectedMailWindow::Hooks hooks;
        // The hooks stand in for the file dialog and the question. They capture by reference, so
        // setting answer later changes the reply of a window that already exists.
        hooks.chooseSavePath = [&](const QString& path) {
            suggested = path;
            return target;
        };
        hooks.confirm = [&](const QString& question) {
            questions << question;
            return answer;
        };
        RejectedMailWindow window(dataDir.toStdString(), hooks);
        QVERIFY(Loaded(window));

        Select(window, {1});
        window.onSaveAs();
        QCOMPARE(ReadAll(target), EncodedCopy);
        // The suggestion must not take up the name of the attachment.
        QVERIFY2(suggested.endsWith(QStringLiteral(".eml")) &&
                     !suggested.contains(QStringLiteral("run.sh")),
                 qPrintable(suggested));
        Select(window, {0, 1});
        // One chosen path can hold only one copy, so two selected rows switch the button off.
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("saveCopyAs"))->isEnabled());

        window.onDeleteCopies(); // answered No
        // One question covers both rows, and a No leaves both files alone.
        QCOMPARE(questions.size(), 1);
        QVERIFY(QFile::exists(first) && QFile::exists(second));
        answer = true;
        // Only this row is selected now, so the Yes must not touch the other copy.
        Select(window, {0});
        window.onDeleteCopies();
        QVERIFY(!QFile::exists(first));
        QVERIFY(QFile::exists(second));
        // Looked at without waiting: the row has to be gone when onDeleteCopies returns, and the
        // remaining copy moves up to row 0.
        QCOMPARE(window.Filter()->rowCount(), 1);
        QCOMPARE(Cell(window, 0, RejectedMailModel::SubjectColumn),
                 QStringLiteral("Gr\u00fc\u00dfe"));
    }

    // Trust Sender and Trust Mailing List change the main window's lists and save them.
    void trustFromTheWindow() {
        Program program;
        program.Configure("me", "pw", 3, 1);
        MainWindow& main = program.Start();
        QVERIFY(program.WaitForPass());
        // The copies are laid down after the first pass has ended and before the window is opened,
        // whose first reading then finds both.
        Folder folder(QString::fromStdString(program.Dir()));
        folder.Add(1797900000, PlainCopy);
        folder.Add(1797000000, EncodedCopy);
        MenuItem(main, QStringLiteral("File"), QStringLiteral("Rejected Mail..."))->trigger();
        RejectedMailWindow* window = main.RejectedMail();
        QVERIFY(window != nullptr && window->isVisible());
        // The window comes into being with the menu command, so the spy can be attached only now.
        // It still sees the end of the reading because that is reported later, from the event
        // loop.
        QSignalSpy done(window, &RejectedMailWindow::LoadFinished);
        QVERIFY(done.wait(10000));
        QCOMPARE(window->Filter()->rowCount(), 2);

        Select(*window, {0, 1});
        window->onTrustSender();
        // Only the bare address is stored, without the display name, in the order of the rows and
        // with CR LF after each.
        QCOMPARE(program.Read(QStringLiteral("sender.lst")),
                 QByteArray("ann@example.org\r\njm@example.org\r\n"));
        window->onTrustSender(); // already trusted: the list stays as it is
        QCOMPARE(program.Read(QStringLiteral("sender.lst")),
                 QByteArray("ann@example.org\r\njm@example.org\r\n"));
        QCOMPARE(ListTexts(main.Ui().senderList),
                 (QStringList{"ann@example.org", "jm@example.org"}));

        // The mailing list is chosen among the To and Cc addresses, in a dialog of check
        // boxes.
        ModalDriver driver;
        QStringList offered;
        // The step has to be queued before the command is called, since the call does not return
        // until the dialog is closed, which the step itself does by pressing OK.
        driver.Expect(QStringLiteral("Trust Mailing List"), [&offered](QDialog* dialog) {
            const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
            for (QCheckBox* box : boxes)
                offered << box->text();
            // The boxes start unchecked, so one click ticks the first; the file must then hold
            // that address alone, although three were offered.
            boxes.first()->click();
            dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        });
        Select(*window, {1});
        window->onTrustMailingList();
        QVERIFY(driver.AllStepsTaken());
        QVERIFY2(driver.Problems.isEmpty(), qPrintable(driver.Problems.join(QLatin1Char(' '))));
        // To comes before Cc, and a name such as "Team" is left off.
        QCOMPARE(offered,
                 (QStringList{"list@lists.example.org", "team@example.org", "ann@example.org"}));
        QCOMPARE(program.Read(QStringLiteral("maillist.lst")),
                 QByteArray("list@lists.example.org\r\n"));
    }

    // After a Normal pass that deleted mail, a click on its notice shows the copy it kept.
    void noticeOfAPassOpensTheWindow() {
        Program program;
        program.trayAvailable = true;
        program.Configure("me", "pw", 3, 0); // Normal
        MainWindow& main = program.Start();
        QVERIFY(program.WaitForPass());
        QStringList notices;
        // Set after the start-up pass, so only notices of the passes below are collected.
        main.Tray().messageSink = [&notices](const QString&, const QString& text) {
            notices << text;
        };
        // The start-up pass is over by now; from here on a pass talks to this fake, whose one
        // message comes from a sender on no list.
        main.makeSession = [](const PassInput&) {
            auto session = std::make_unique<FakeMailboxSession>();
            FakeLogin login;
            FakeMessage spam;
            spam.number = 1;
            spam.size = 60;
            spam.uniqueId = "u1";
            spam.literal = {"spam@example.org", "me@example.org", "Buy now"};
            spam.content = "From: spam@example.org\nSubject: Buy now\n\nbody\n";
            login.messages.push_back(spam);
            session->AddLogin(login);
            return session;
        };
        main.onManualFilter();
        QVERIFY(program.WaitForPass());
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(QStringLiteral("deleted")), qPrintable(notices[0]));
        // The window is not created before someone asks for it, so the one found after the click
        // is the work of the click.
        QVERIFY(main.RejectedMail() == nullptr);

        // Emitting the tray's own signal takes the place of a click on the notice.
        emit main.Tray().NotificationActivated();
        RejectedMailWindow* window = main.RejectedMail();
        QVERIFY(window != nullptr && window->isVisible());
        QSignalSpy done(window, &RejectedMailWindow::LoadFinished);
        QVERIFY(done.wait(10000));
        QCOMPARE(window->Filter()->rowCount(), 1);
        QCOMPARE(Cell(*window, 0, RejectedMailModel::SubjectColumn), QStringLiteral("Buy now"));
        // Only the part before the server is compared, which does not depend on the host the
        // program was set up with.
        QCOMPARE(Cell(*window, 0, RejectedMailModel::AccountColumn).left(3), QStringLiteral("me@"));

        // The open window shows what the next pass keeps.
        main.makeSession = [](const PassInput&) {
            auto session = std::make_unique<FakeMailboxSession>();
            FakeLogin login;
            FakeMessage spam;
            // The number is 1 again, as POP3 numbers hold for one login only; the other uniqueId
            // makes it a different message.
            spam.number = 1;
            spam.size = 60;
            spam.uniqueId = "u2";
            spam.literal = {"other@example.org", "me@example.org", "Second"};
            spam.content = "From: other@example.org\nSubject: Second\n\nbody\n";
            login.messages.push_back(spam);
            session->AddLogin(login);
            return session;
        };
        main.onManualFilter();
        QVERIFY(program.WaitForPass());
        // Nothing here calls Reload. The open window has to read the folder again by itself, at a
        // moment the test does not know, so it retries.
        QTRY_COMPARE_WITH_TIMEOUT(window->Filter()->rowCount(), 2, 10000);
        // The row can appear before the reading is reported as over; waiting keeps the test from
        // tearing the window down in the middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(!window->Loading(), 10000);
    }

    // A right click on a rejected message's report line offers to trust its sender.
    void trustSenderFromTheReport() {
        Program program;
        program.Configure("me", "pw", 3, 1); // Read-only
        MainWindow& main = program.Start();
        QVERIFY(program.WaitForPass());
        main.makeSession = [](const PassInput&) {
            auto session = std::make_unique<FakeMailboxSession>();
            FakeLogin login;
            FakeMessage spam;
            spam.number = 1;
            spam.size = 100;
            spam.uniqueId = "u1";
            // Mixed case on purpose: the menu has to show the address as written, while the list
            // stores it in lower case.
            spam.literal = {"Bob Jones <Bob@Example.org>", "me@example.org", "Hello"};
            login.messages.push_back(spam);
            session->AddLogin(login);
            return session;
        };
        main.onManualFilter();
        QVERIFY(program.WaitForPass());
        ReportView* report = main.Ui().report;
        QCOMPARE(report->Lines().size(), 1);
        QVERIFY2(report->Lines()[0].startsWith(QStringLiteral("*Reject*")),
                 qPrintable(report->Lines()[0]));

        QString offered;
        // The context menu blocks inside sendEvent, so the click on its entry is scheduled
        // beforehand and runs in the menu's own event loop. If no menu opens, offered stays empty
        // and the comparison below fails.
        QTimer::singleShot(0, [&offered] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions())
                if (action->objectName() == QStringLiteral("TrustReportSender")) {
                    offered = action->text();
                    action->trigger();
                }
            // Closing the menu ends its loop; without it sendEvent would not return.
            menu->close();
        });
        // visualRect is in the viewport's coordinates, so the event is sent to the viewport and
        // its global position is mapped from there.
        const QRect line = report->visualRect(report->model()->index(0, 0));
        QContextMenuEvent click(QContextMenuEvent::Mouse, line.center(),
                                report->viewport()->mapToGlobal(line.center()));
        QApplication::sendEvent(report->viewport(), &click);
        QCOMPARE(offered, QStringLiteral("Trust Sender Bob@Example.org"));
        QCOMPARE(program.Read(QStringLiteral("sender.lst")), QByteArray("bob@example.org\r\n"));

        // An accepted line offers nothing.
        QMenu menu;
        main.AddReportLineCommands(menu, 5);
        QVERIFY(menu.actions().isEmpty());
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the .moc included next brings in its
// meta-object code; without it the program would not link.
SEALGATE_TEST_MAIN(RejectedMailWindowTest)
#include "rejected_mail_window_test.moc"
