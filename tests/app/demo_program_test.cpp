// `sealgate --demo` as a newcomer starts it: the real executable, offscreen, in a private
// session bus with a throwaway keyring (run_keyring_test.sh). Its first pass reports the
// sample mailbox's intended verdicts; when it ends, its temporary directory is gone, and the
// user's data directory, home and keyring are as they were.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>
#undef signals // glib's headers and Qt's keyword
#define signals Q_SIGNALS

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "core/clock.h"
#include "core/demo_mailbox.h"
#include "platform/secret_credential_store.h"

#ifndef SEALGATE_EXECUTABLE
#error "SEALGATE_EXECUTABLE names the built program"
#endif

namespace {

// Every file under dir with its bytes and time of change; the keyring's own files are left
// out (the keyring is compared item by item).
QMap<QString, QByteArray> Snapshot(const QString& dir, const QString& skip) {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(skip))
            continue;
        QByteArray state = it.fileInfo().lastModified().toString(Qt::ISODateWithMs).toLatin1();
        if (it.fileInfo().isFile()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                state += '\n' + file.readAll();
        }
        files.insert(path, state);
    }
    return files;
}

// The labels of every item in the default collection, whoever made them.
QStringList KeyringItems() {
    QStringList labels;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        labels << QStringLiteral("no secret service: %1").arg(error ? error->message : "?");
        g_clear_error(&error);
        return labels;
    }
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_LOAD_ITEMS, nullptr, &error);
    if (!collection) {
        labels << QStringLiteral("no default collection: %1").arg(error ? error->message : "?");
        g_clear_error(&error);
    } else {
        GList* items = secret_collection_get_items(collection);
        for (GList* item = items; item; item = item->next) {
            gchar* label = secret_item_get_label(SECRET_ITEM(item->data));
            labels << QString::fromUtf8(label);
            g_free(label);
        }
        g_list_free_full(items, g_object_unref);
        g_object_unref(collection);
    }
    g_object_unref(service);
    labels.sort();
    return labels;
}

} // namespace

class DemoProgramTest : public QObject {
    Q_OBJECT

private slots:
    void firstPassReportsTheIntendedVerdictsAndNothingOfTheUserIsTouched() {
        if (qEnvironmentVariableIsEmpty("SEALGATE_PRIVATE_KEYRING"))
            QSKIP("needs the private keyring of run_keyring_test.sh");
        const QString home = QDir::homePath();
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString keyringFiles = qEnvironmentVariable("XDG_DATA_HOME") + "/keyrings";
        QVERIFY(!config.isEmpty() && config.startsWith(home));

        // The user's own set-up: a data directory and a password in the keyring.
        const QString userData = config + "/sealgate";
        QVERIFY(QDir().mkpath(userData));
        for (const auto& [name, text] :
             {std::pair{"userinfo.cfg", "ann\r\n\r\n127.0.0.1:1\r\n3\r\n0\r\n"},
              std::pair{"sender.lst", "friend@example.org\r\n"}}) {
            QFile file(userData + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        SecretCredentialStore userStore;
        const CredentialAccount usersAccount = AccountFor("pop3", "ann", "127.0.0.1:1");
        userStore.StorePassword(usersAccount, "the user's own password");
        const QStringList keyringBefore = KeyringItems();
        QVERIFY2(!keyringBefore.isEmpty(), qPrintable(keyringBefore.join(", ")));
        const QMap<QString, QByteArray> homeBefore = Snapshot(home, keyringFiles);

        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QProcess demo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        demo.setProcessEnvironment(environment);
        demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        demo.start(QStringLiteral(SEALGATE_EXECUTABLE), {QStringLiteral("--demo")});
        QVERIFY(demo.waitForStarted());

        // The program names its data directory on its first line.
        QByteArray said;
        while (!said.contains('\n') && demo.waitForReadyRead(30000))
            said += demo.readAllStandardOutput();
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral("demo mailbox on 127\\.0\\.0\\.1:\\d+, data "
                                              "directory (\\S+)/\n"))
                .match(QString::fromLocal8Bit(said));
        QVERIFY2(named.hasMatch(), said.constData());
        const QString dataDir = named.captured(1);
        QVERIFY2(dataDir.startsWith(temp.path() + "/sealgate-demo-"), qPrintable(dataDir));

        // The log gets the pass line and a line for each message at the end of the pass.
        const qsizetype expectedLines =
            qsizetype(DemoMessages(CalendarDate{2026, 1, 1}).size()) + 1;
        auto readLog = [&dataDir] {
            QFile log(dataDir + "/filter.log");
            return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readLog().count('\n') >= expectedLines, 60000);
        const QList<QByteArray> lines = readLog().split('\n');
        // The stamps in the sample are dated from the program's today, which the pass line
        // opens with (local time), so a run across midnight compares the same day.
        const QDate day = QDate::fromString(QString::fromLatin1(lines[0].left(10)), Qt::ISODate);
        QVERIFY2(day.isValid(), lines[0].constData());
        const std::vector<DemoMessage> sample =
            DemoMessages(CalendarDate{day.year(), day.month(), day.day()});
        QVERIFY2(lines.size() >= qsizetype(sample.size()) + 1, lines.join('\n').constData());
        QVERIFY2(lines[0].contains(" mode=Read-only judged=" +
                                   QByteArray::number(qsizetype(sample.size())) + " deleted=0"),
                 lines[0].constData());
        for (std::size_t i = 0; i < sample.size(); ++i) {
            const DemoMessage& message = sample[i];
            const QByteArray line = lines[qsizetype(i) + 1].trimmed();
            const QByteArray shown = QByteArray(VerdictWord(message.intended)) + " [";
            const QByteArray subject =
                "] [" + QByteArray::fromStdString(message.shownSubject) + "]";
            QVERIFY2(line.startsWith(shown) && line.contains(subject) &&
                         line.toLower().contains(QByteArray::fromStdString(message.senderAddress)),
                     qPrintable(QStringLiteral("%1: %2").arg(QString::fromStdString(message.name),
                                                             QString::fromUtf8(line))));
        }

        // The end of the session (SIGTERM) ends the demo at once and takes its directory.
        ::kill(static_cast<pid_t>(demo.processId()), SIGTERM);
        QVERIFY(demo.waitForFinished(30000));
        QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(demo.exitCode(), 0);
        QVERIFY2(!QFileInfo::exists(dataDir), qPrintable(dataDir));
        QCOMPARE(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());

        // Nothing of the user's changed: files, lock, autostart entry, keyring.
        const QMap<QString, QByteArray> homeAfter = Snapshot(home, keyringFiles);
        QCOMPARE(homeAfter.keys(), homeBefore.keys());
        QVERIFY(homeAfter == homeBefore);
        QVERIFY(!QFileInfo::exists(config + "/autostart"));
        QCOMPARE(KeyringItems(), keyringBefore);
        QCOMPARE(userStore.LookupPassword(usersAccount),
                 std::optional<std::string>("the user's own password"));
    }
};

QTEST_GUILESS_MAIN(DemoProgramTest)
#include "demo_program_test.moc"
