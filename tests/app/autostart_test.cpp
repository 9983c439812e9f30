// The autostart entry in a private XDG_CONFIG_HOME: it appears with the right Exec line and
// goes again, and the Exec quoting survives the characters a path can hold.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "app/autostart.h"
#include "app_test_support.h"

namespace {

// A file that cannot be opened gives a marker text, so a comparison fails with a readable value
// instead of an empty one.
QByteArray ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns the first Exec line without its five-character key: "Exec=/p" gives "/p".
QByteArray ExecLine(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return "<no Exec>";
}

} // namespace

// One temporary directory serves all cases, and an entry left by one would be seen by the next.
// Cases that create an entry therefore end by disabling it.
class AutostartTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    // Qt Test calls this before each function and each data row, which undoes the XDG_CONFIG_HOME
    // that entryPath has changed or removed.
    void init() {
        qputenv("HOME", home_.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
    }

    void entryPath_data() {
        QTest::addColumn<QByteArray>("configHome"); // null: unset
        QTest::addColumn<QString>("expected");      // below the temporary directory
        QTest::newRow("XDG_CONFIG_HOME set")
            << QByteArray("config") << "config/autostart/sealgate.desktop";
        QTest::newRow("unset: ~/.config")
            << QByteArray() << "home/.config/autostart/sealgate.desktop";
        QTest::newRow("empty: ~/.config")
            << QByteArray("") << "home/.config/autostart/sealgate.desktop";
        QTest::newRow("relative: ignored")
            << QByteArray("rel/config") << "home/.config/autostart/sealgate.desktop";
    }

    void entryPath() {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, expected);
        // A default QByteArray is null while QByteArray("") is only empty, which keeps the unset
        // row apart from the empty one. Only "config" is made absolute; "rel/config" goes in as it
        // stands.
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else if (configHome == "config")
            qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        QCOMPARE(QString::fromStdString(AutostartEntryPath()), home_.filePath(expected));
    }

    void enableAndDisable_data() {
        QTest::addColumn<QByteArray>("dataDir");
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("no data directory") << QByteArray() << QByteArray("/usr/bin/sealgate");
        QTest::newRow("with a data directory")
            << QByteArray("/srv/mail box")
            << QByteArray("/usr/bin/sealgate --data-dir \"/srv/mail box\"");
    }

    // Walks one entry through its life: absent, written, overwritten with another data directory,
    // removed, and removed once more. The first check relies on earlier cases having cleaned up.
    void enableAndDisable() {
        QFETCH(QByteArray, dataDir);
        QFETCH(QByteArray, exec);
        const std::string path = AutostartEntryPath();
        QVERIFY(!IsAutostartEnabled());
        EnableAutostart("/usr/bin/sealgate", dataDir.toStdString());
        QVERIFY(IsAutostartEnabled());
        const QByteArray entry = ReadAll(path);
        QVERIFY2(entry.startsWith("[Desktop Entry]\nType=Application\n"), entry.constData());
        QVERIFY2(!entry.contains('\r'), entry.constData());
        QCOMPARE(ExecLine(entry), exec);
        // Written again (a new data directory), it replaces the old entry.
        EnableAutostart("/usr/bin/sealgate", "/other");
        QCOMPARE(ExecLine(ReadAll(path)), QByteArray("/usr/bin/sealgate --data-dir /other"));
        DisableAutostart();
        QVERIFY(!IsAutostartEnabled());
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
        DisableAutostart(); // nothing to remove is no error
    }

    // The desktop hides an entry the user turned off in its own settings.
    void hiddenEntryIsOff() {
        EnableAutostart("/usr/bin/sealgate", "");
        QFile file(QString::fromStdString(AutostartEntryPath()));
        QVERIFY(file.open(QIODevice::Append));
        // Appended text belongs to the last group of the file. The file still exists afterwards,
        // so the check below shows that presence alone does not count as enabled.
        file.write("Hidden=true\n");
        // Closing flushes the buffered line to disk before IsAutostartEnabled reads the file.
        file.close();
        QVERIFY(!IsAutostartEnabled());
        DisableAutostart();
    }

    // Two layers of escaping meet here. Inside quotes, a double quote, backslash, dollar or
    // backquote gets a backslash, and then each backslash is doubled as in any desktop entry
    // string. So a double quote ends up behind two backslashes, and one backslash becomes four.
    void execQuoting_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("value"); // as written after "Exec=/p "
        QTest::newRow("plain") << "/srv/mail" << QByteArray("/srv/mail");
        QTest::newRow("space") << "/a b" << QByteArray("\"/a b\"");
        QTest::newRow("double quote") << "/a\"b" << QByteArray("\"/a\\\\\"b\"");
        QTest::newRow("backslash") << "/a\\b" << QByteArray("\"/a\\\\\\\\b\"");
        QTest::newRow("dollar") << "/a$HOME" << QByteArray("\"/a\\\\$HOME\"");
        QTest::newRow("backquote") << "/a`b" << QByteArray("\"/a\\\\`b\"");
        QTest::newRow("single quote") << "/it's" << QByteArray("\"/it's\"");
        // A single percent sign starts a field code in an Exec line, so it is doubled with or
        // without quotes, and it does not call for quotes by itself.
        QTest::newRow("percent") << "/100%" << QByteArray("/100%%");
        QTest::newRow("percent in quotes") << "/1 %u" << QByteArray("\"/1 %%u\"");
        // The line break turns into a backslash and the letter n, since a real one would end the
        // Exec line. This backslash comes from the string layer and is not doubled.
        QTest::newRow("newline") << "/a\nb" << QByteArray("\"/a\\nb\"");
        QTest::newRow("UTF-8") << "/j\u00fcrgen" << QByteArray("/j\xc3\xbcrgen");
        QTest::newRow("empty") << "" << QByteArray("\"\"");
    }

    void execQuoting() {
        QFETCH(QString, argument);
        QFETCH(QByteArray, value);
        const QByteArray bytes = argument.toUtf8();
        // "/p" stands for the program and needs no quoting, so the expected value is "/p ", then
        // the row's text.
        QCOMPARE(QByteArray::fromStdString(DesktopExecValue({"/p", bytes.toStdString()})),
                 "/p " + value);
    }

    // A folder that cannot be written: the error names the file, and nothing half-written
    // is left.
    void writeRefused() {
        // The child process builds its own test object and so its own temporary directory, which
        // the unprivileged user can write to.
        if (RanAsNobody("writeRefused"))
            return;
        const QString autostart = home_.filePath(QStringLiteral("config/autostart"));
        QVERIFY(QDir().mkpath(autostart));
        // Mode 0555 leaves the folder readable and searchable but takes away the right to create
        // files in it.
        QVERIFY(::chmod(QFile::encodeName(autostart).constData(), 0555) == 0);
        // Stays empty if nothing is thrown, and the prefix check below then fails.
        QString error;
        try {
            EnableAutostart("/usr/bin/sealgate", "");
        } catch (const std::runtime_error& e) {
            error = QString::fromUtf8(e.what());
        }
        ::chmod(QFile::encodeName(autostart).constData(), 0755);
        // Checked only after the mode is back at 0755: a failing QVERIFY2 returns at once and
        // would leave the folder read-only for later cases and for the removal of the directory.
        QVERIFY2(error.startsWith(QString::fromStdString(AutostartEntryPath()) + ": "),
                 qPrintable(error));
        QVERIFY(!IsAutostartEnabled());
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AutostartTest)
#include "autostart_test.moc"
