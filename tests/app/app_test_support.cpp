/*
 * Window tests use this code to run the real main window in a temporary data directory while modal
 * windows are answered from a timer. Tests queue expectations first, since a modal window blocks
 * its caller; a poll then finds the active modal, records it and posts the answer to the event
 * loop. The data directory side writes the settings file and the credential store before the
 * window is built, then pumps events until its passes end. The free functions find and click
 * widgets by visible text or position, rerun a case without root rights and swap translations.
 */
#include "app_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <stdexcept>
#include <unistd.h>

#include "app/translation.h"

// The application object must exist already. The filter sits on it and so sees Show events of
// every widget in the process, and the poll interval is 5 ms.
ModalDriver::ModalDriver() {
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
    clock_.start();
    timer_.start(5);
}

ModalDriver::~ModalDriver() {
    qApp->removeEventFilter(this);
}

void ModalDriver::Expect(const QString& title, Step step) {
    steps_.push_back({title, std::move(step)});
}

void ModalDriver::Reset() {
    steps_.clear();
    Boxes.clear();
    Titles.clear();
    Problems.clear();
    MostBoxesAtOnce = 0;
    BoxHoldMs = 0;
    OnBox = nullptr;
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event) {
    // A dialog shown again is a new opening: it may take the next step.
    if (event->type() == QEvent::Show) {
        // Only this dialog's mark is dropped, so a dialog object reused for a second exec() counts
        // as new even if no poll ran while it was hidden.
        handled_.removeIf([watched](const Handled& h) { return h.dialog == watched; });
    }
    return false;
}

void ModalDriver::Poll() {
    int boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) {
            ++boxes;
        }
    }
    // Counted before the check for an active modal, so boxes that are visible but not modal raise
    // the maximum as well.
    MostBoxesAtOnce = std::max(MostBoxesAtOnce, boxes);

    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Each box carries the moment it was first seen: one that becomes active again after
        // a box stacked on it closed is not a new report.
        const char* const seenAt = "modalDriverSeenAt";
        if (!box->property(seenAt).isValid()) {
            box->setProperty(seenAt, clock_.elapsed());
            Boxes << box->text();
            if (OnBox) {
                // OnBox runs after this poll has returned. By then the box may be gone, or Reset
                // may have cleared OnBox, so both are tested again.
                QPointer<QMessageBox> guard(box);
                QTimer::singleShot(0, this, [this, guard] {
                    if (guard && OnBox) {
                        OnBox(guard);
                    }
                });
            }
            return;
        }
        // Boxes stacked on each other are closed at once, so a fault that piles them up
        // fails the test instead of nesting without end.
        if (boxes < 2 && clock_.elapsed() - box->property(seenAt).toLongLong() < BoxHoldMs) {
            return;
        }
        // The same box object may be shown again later as a new report.
        box->setProperty(seenAt, QVariant());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else if (!box->buttons().isEmpty()) {
            box->buttons().first()->click();
        } else {
            box->reject();
        }
        return;
    }

    auto* dialog = qobject_cast<QDialog*>(modal);
    handled_.removeIf([](const Handled& h) { return !h.dialog || !h.dialog->isVisible(); });
    // A modal found here has had its turn, so this loop ends in a return and takes no step from
    // the queue.
    for (Handled& h : handled_) {
        if (h.dialog != modal) {
            continue;
        }
        // The time runs from the hand-over and goes on under a nested modal, but is tested only
        // while this dialog is the active one. Restarting it gives a dialog that refuses to close
        // another full StuckMs before the next report.
        if (h.since.elapsed() > StuckMs) {
            Problems << QStringLiteral("stuck: ") + modal->windowTitle();
            h.since.start();
            if (dialog) {
                dialog->reject();
            } else {
                modal->close();
            }
        }
        return;
    }
    // Marked before any step is posted, because polls go on inside the step's own event loops and
    // would otherwise hand the same dialog a second step.
    Handled mark;
    mark.dialog = modal;
    mark.since.start();
    handled_.append(mark);
    // A modal widget that is no QDialog lands here even with steps queued, and the queue stays as
    // it is.
    if (steps_.empty() || !dialog) {
        Problems << QStringLiteral("unexpected: ") + modal->windowTitle();
        QPointer<QWidget> guard(modal);
        QTimer::singleShot(0, this, [guard] {
            if (auto* d = qobject_cast<QDialog*>(guard.data())) {
                d->reject();
            } else if (guard) {
                guard->close();
            }
        });
        return;
    }
    Pending next = std::move(steps_.front());
    steps_.pop_front();
    // The title "*" accepts any dialog. On a mismatch the step is already off the queue, so it is
    // used up without running and the next dialog meets the following expectation.
    if (next.title != QLatin1String("*") && next.title != modal->windowTitle()) {
        Problems
            << QStringLiteral("expected \"%1\", got \"%2\"").arg(next.title, modal->windowTitle());
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, this, [guard] {
            if (guard) {
                guard->reject();
            }
        });
        return;
    }
    Titles << modal->windowTitle();
    QPointer<QDialog> guard(dialog);
    // Run from its own timer so that a step may open a modal window and still be driven.
    QTimer::singleShot(0, this, [guard, step = std::move(next.step)] {
        if (guard) {
            step(guard);
        }
    });
}

Program::Program() {
    if (!dir.isValid()) {
        throw std::runtime_error("no temporary directory");
    }
}

Program::~Program() {
    // The window goes first, while the store, the clock, the directory and the counters that its
    // endProcess callback writes still exist.
    window.reset();
}

std::string Program::Dir() const {
    return dir.path().toStdString() + "/";
}

QString Program::Path(const QString& name) const {
    return dir.filePath(name);
}

void Program::Write(const QString& name, const QByteArray& content) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0) {
        throw std::runtime_error("cannot write " + name.toStdString());
    }
}

QByteArray Program::Read(const QString& name) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // The marker keeps a missing file apart from an empty one in comparisons.
        return QByteArray("<missing>");
    }
    return file.readAll();
}

bool Program::Exists(const QString& name) const {
    return QFile::exists(Path(name));
}

namespace {

std::string UserInfoText(const UserSettings& settings) {
    return settings.userId + "\r\n\r\n" + settings.mailServer + "\r\n" +
           std::to_string(settings.timerIndex) + "\r\n" +
           (settings.operationMode == OperationMode::ReadOnly ? "1" : "0") + "\r\n";
}

std::string LoopbackServer(std::uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

} // namespace

void Program::Configure(const std::string& user, const std::string& password, int timerIndex,
                        int storedMode) {
    UserSettings settings;
    settings.userId = user;
    settings.password = password;
    settings.mailServer = LoopbackServer(refused.Port());
    settings.timerIndex = timerIndex;
    // Any storedMode other than 1 becomes Normal, so the file then holds 0.
    settings.operationMode = storedMode == 1 ? OperationMode::ReadOnly : OperationMode::Normal;
    configured = settings;
    Write(QStringLiteral("userinfo.cfg"), QByteArray::fromStdString(UserInfoText(settings)));
    store.Put(user, settings.mailServer, password);
}

void Program::ConfigurePlaceholder() const {
    Write(QStringLiteral("userinfo.cfg"), "myuserid\r\n\r\n\r\n3\r\n0\r\n");
}

void Program::ConfigureUnresolvable() const {
    Write(QStringLiteral("userinfo.cfg"),
          QByteArray("myuserid\r\n\r\n") + UnresolvableHost + "\r\n3\r\n0\r\n");
}

MainWindow& Program::Start(std::optional<std::uint16_t> mailPort) {
    // File and store must name the new port before the window is constructed, because its start-up
    // already runs a pass. Without an earlier Configure the port is ignored.
    if (mailPort && configured) {
        configured->mailServer = LoopbackServer(*mailPort);
        Write(QStringLiteral("userinfo.cfg"), QByteArray::fromStdString(UserInfoText(*configured)));
        store.Put(configured->userId, configured->mailServer, configured->password);
    }
    MainWindow::Options options;
    options.trayAvailable = trayAvailable;
    window = std::make_unique<MainWindow>(Dir(), store, clock,
                                          SealgateApplication::CurrentReporter(), options);
    // Set once the constructor has returned, so it covers close requests made after start-up. It
    // captures this Program, which must outlive the window.
    window->endProcess = [this](int code) {
        ++endCalls;
        endCode = code;
    };
    return *window;
}

void Program::Point(std::uint16_t port) {
    // Lets a running pass finish before the server changes under it; a timeout here is not
    // reported. Start must have been called, as the window is used unchecked.
    WaitForPass();
    UserSettings settings = window->Core().User();
    settings.mailServer = LoopbackServer(port);
    if (configured)
        configured->mailServer = settings.mailServer;
    window->Core().SaveUserSettings(settings);
    window->ShowState(true);
}

bool Program::WaitForPass(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (window->PassRunning() || window->WaitingCommands() > 0) {
        if (waited.elapsed() > timeoutMs)
            return false;
        // Each round handles events for at most about 10 ms, so the timeout is looked at regularly
        // even when events keep coming.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    return true;
}

// Every mark goes, doubled ones too: "&Stamp" becomes "Stamp", and "A && B" becomes "A  B" with
// two spaces.
QString Plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

QAction* PopupItem(QMenu* menu, const QString& item) {
    if (!menu) {
        return nullptr;
    }
    for (QAction* action : menu->actions()) {
        // The first item with this text wins, whether enabled or not; callers test that
        // themselves.
        if (!action->isSeparator() && Plain(action->text()) == item) {
            return action;
        }
    }
    return nullptr;
}

QAction* MenuItem(MainWindow& window, const QString& menu, const QString& item) {
    for (QAction* top : window.menuBar()->actions()) {
        if (top->menu() && Plain(top->text()) == menu) {
            return PopupItem(top->menu(), item);
        }
    }
    return nullptr;
}

QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    if (!menu) {
        return texts;
    }
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("—") : Plain(action->text()));
    }
    return texts;
}

QStringList ListTexts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

void ClickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    if (!item) {
        return;
    }
    // The item's rectangle is in viewport coordinates, so a row scrolled out of view would put the
    // click outside the viewport.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
}

void ClickRadio(QAbstractButton* button) {
    // A radio button reacts only on its circle and label, so the centre of a wide one can miss. At
    // height 20 the click lands at (6, 10).
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// In the child the effective user is no longer root, so the same call returns false there and the
// test body runs. The parent gets true and must skip its own body.
bool RanAsNobody(const char* function) {
    if (::geteuid() != 0)
        return false;
    QProcess child;
    // Merged, so that readAll below also carries what the child wrote to standard error.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), QLatin1String(function)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        QTest::qFail("the child as nobody did not finish", __FILE__, __LINE__);
    else if (child.exitCode() != 0)
        QTest::qFail(child.readAll().constData(), __FILE__, __LINE__);
    return true;
}

void RemoveLanguage() {
    auto* app = QCoreApplication::instance();
    // Only translators that are children of the application object are found. The list is a
    // separate copy, so deleting its entries does not disturb the loop.
    for (QTranslator* old : app->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
}

QString SwitchLanguage(const QString& language) {
    // Qt falls back to earlier translators for a text the newest one lacks, so a leftover language
    // would show through. The variable set next stays in force for the rest of the process.
    RemoveLanguage();
    qputenv("SEALGATE_TRANSLATION", language.toUtf8());
    return InstallTranslations(QStringLiteral(SEALGATE_QM_DIR));
}
