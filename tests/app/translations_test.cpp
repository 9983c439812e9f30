// The translations: extraction from the sources finds no text without a German and a French
// translation, nor a "%n" text without its English forms; the translations keep the
// placeholders and mnemonics of their source; the program, started in a language, speaks
// it, and so do the errors the mail session and the core compose, while filter.log keeps
// them in English.
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main_window.h"
#include "app_test_support.h"
#include "core/settings.h"

namespace {

struct Message {
    QString context;
    QString source;
    bool numerus = false;
    bool finished = false;
    QStringList forms; // the translation, or its plural forms
};

// The messages of a Linguist file, obsolete ones left out.
QList<Message> ReadMessages(const QString& path, QString* error) {
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        *error = QStringLiteral("cannot read ") + path;
        return {};
    }
    QList<Message> messages;
    const QDomNodeList contexts = document.elementsByTagName(QStringLiteral("context"));
    for (int c = 0; c < contexts.size(); ++c) {
        const QDomElement context = contexts.at(c).toElement();
        const QString name = context.firstChildElement(QStringLiteral("name")).text();
        for (QDomElement m = context.firstChildElement(QStringLiteral("message")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("message"))) {
            const QDomElement translation = m.firstChildElement(QStringLiteral("translation"));
            const QString type = translation.attribute(QStringLiteral("type"));
            if (type == QStringLiteral("vanished") || type == QStringLiteral("obsolete"))
                continue;
            Message message;
            message.context = name;
            message.source = m.firstChildElement(QStringLiteral("source")).text();
            message.numerus = m.attribute(QStringLiteral("numerus")) == QStringLiteral("yes");
            message.finished = type.isEmpty();
            if (message.numerus) {
                for (QDomElement f = translation.firstChildElement(QStringLiteral("numerusform"));
                     !f.isNull(); f = f.nextSiblingElement(QStringLiteral("numerusform")))
                    message.forms << f.text();
            } else {
                message.forms << translation.text();
            }
            messages << message;
        }
    }
    return messages;
}

// %1..%99 in a text, each once.
QSet<QString> Placeholders(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%L?[1-9][0-9]?"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured().remove(QLatin1Char('L')));
    return found;
}

// Whether a text has a keyboard mnemonic ("&File"; "&&" is a plain ampersand).
bool HasMnemonic(const QString& text) {
    static const QRegularExpression mnemonic(QStringLiteral("(^|[^&])&[^& ]"));
    return mnemonic.match(QString(text).replace(QStringLiteral("&&"), QString())).hasMatch();
}

void InstallLanguage(const QString& language) {
    if (SwitchLanguage(language).isEmpty())
        QTest::qFail("the translation did not load", __FILE__, __LINE__);
}

QString Describe(const Message& m) {
    return m.context + QStringLiteral(" \"") + m.source + QStringLiteral("\"");
}

// Runs the extraction as `sealgate_lupdate` does, over a copy of the language's file.
QList<Message> ExtractInto(const QString& language, const QTemporaryDir& dir, QString* error) {
    const QString copy = dir.filePath(QStringLiteral("sealgate_%1.ts").arg(language));
    QFile::remove(copy);
    if (!QFile::copy(QStringLiteral(SEALGATE_TS_DIR "/sealgate_%1.ts").arg(language), copy)) {
        *error = QStringLiteral("no translation file for ") + language;
        return {};
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QStringList arguments =
        QString::fromUtf8(SEALGATE_LUPDATE_OPTIONS).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // English is the source: its file holds only the plural forms.
    if (language == QStringLiteral("en"))
        arguments << QStringLiteral("-pluralonly");
    arguments << QStringLiteral("-silent") << QStringLiteral("@" SEALGATE_LUPDATE_LIST)
              << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    lupdate.start(QStringLiteral(SEALGATE_LUPDATE), arguments);
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        *error = QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAll());
        return {};
    }
    return ReadMessages(copy, error);
}

// The program's --help in a language environment (offscreen, no session bus).
QString HelpIn(const QStringList& environment) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "SEALGATE_TRANSLATION"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(SEALGATE_EXECUTABLE), {QStringLiteral("--help")});
    if (!program.waitForFinished(30000))
        return QStringLiteral("(did not end)");
    return QString::fromLocal8Bit(program.readAllStandardOutput());
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsTranslated_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("de");
        QTest::newRow("French") << QStringLiteral("fr");
        QTest::newRow("English plurals") << QStringLiteral("en");
    }

    // lupdate over the sources adds every new text as unfinished: none may be left, and a
    // translation keeps its source's %1, %n and mnemonic.
    void everyTextIsTranslated() {
        QFETCH(QString, language);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString error;
        const QList<Message> messages = ExtractInto(language, dir, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QStringList problems;
        for (const Message& m : messages) {
            if (!m.finished || m.forms.isEmpty() || m.forms.contains(QString())) {
                problems << QStringLiteral("untranslated: ") + Describe(m);
                continue;
            }
            for (const QString& form : m.forms) {
                if (Placeholders(form) != Placeholders(m.source))
                    problems << QStringLiteral("placeholders differ: ") + Describe(m);
                if (m.numerus && m.source.contains(QStringLiteral("%n")) &&
                    !form.contains(QStringLiteral("%n")))
                    problems << QStringLiteral("no %n: ") + Describe(m);
                if (HasMnemonic(m.source) != HasMnemonic(form))
                    problems << QStringLiteral("mnemonic differs: ") + Describe(m);
            }
        }
        QVERIFY2(problems.isEmpty(),
                 qPrintable(QStringLiteral("run `cmake --build build --target sealgate_lupdate`"
                                           " and translate:\n") +
                            problems.join(QLatin1Char('\n'))));
    }

    // The extraction reads the core's markers as well as tr(): a wrong alias would leave
    // the core's texts out and the check above would pass on nothing.
    void extractionReadsTheCoreAndTheProgram() {
        QTemporaryDir dir;
        QString error;
        const QList<Message> messages = ExtractInto(QStringLiteral("de"), dir, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto has = [&messages](const char* context, const char* source, bool numerus) {
            for (const Message& m : messages)
                if (m.context == QLatin1String(context) && m.source == QLatin1String(source))
                    return m.numerus == numerus;
            return false;
        };
        QVERIFY(has("WindowTexts", "Not Connected", false)); // a table of the core
        QVERIFY(has("WindowTexts", "%n email(s)", true));    // a plural in the core
        QVERIFY(has("CommandLine", "The option --data-dir needs a directory name.", false));
    }

    // A desktop in English, the C locale or a language we have no file for still reads
    // "1 minute" and "2 minutes", never "minute(s)"; a language of ours keeps its own forms.
    void pluralsReadAsEnglishWhereNoLanguageFits_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("two");
        QTest::newRow("no file for it")
            << QStringLiteral("ja") << QStringLiteral("1 minute") << QStringLiteral("2 minutes");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("1 minute")
                                 << QStringLiteral("2 minutes");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("1 Minute")
                                << QStringLiteral("2 Minuten");
    }

    void pluralsReadAsEnglishWhereNoLanguageFits() {
        QFETCH(QString, chosen);
        QFETCH(QString, one);
        QFETCH(QString, two);
        const QString loaded = SwitchLanguage(chosen);
        qunsetenv("SEALGATE_TRANSLATION");
        const QString expected = chosen == QStringLiteral("ja") ? QStringLiteral("en") : chosen;
        QVERIFY2(loaded.startsWith(expected), qPrintable(loaded));
        // The core's plural goes the same route as the window's.
        QCOMPARE(QString::fromStdString(TimerSettingText(0)), one);
        QCOMPARE(QString::fromStdString(TimerSettingText(1)), two);
    }

    void programSpeaksTheDesktopsLanguage_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("expected");
        const QString english = QStringLiteral(
            "Deletes unauthorized mail from a POP3 or IMAP mailbox, or moves it to a "
            "junk folder.");
        QTest::newRow("LANGUAGE=de")
            << QStringList{QStringLiteral("LANGUAGE=de")} << QString::fromUtf8("Löscht");
        QTest::newRow("LANG=fr_FR")
            << QStringList{QStringLiteral("LANG=fr_FR.UTF-8")} << QString::fromUtf8("Supprime");
        QTest::newRow("LC_ALL wins over LANG")
            << QStringList{QStringLiteral("LANG=fr_FR.UTF-8"), QStringLiteral("LC_ALL=de_DE.UTF-8")}
            << QString::fromUtf8("Löscht");
        QTest::newRow("English is the source")
            << QStringList{QStringLiteral("LANG=C.UTF-8")} << english;
        QTest::newRow("a language without file")
            << QStringList{QStringLiteral("LANG=ja_JP.UTF-8")} << english;
        QTest::newRow("the pseudo-locale")
            << QStringList{QStringLiteral("LANG=de_DE.UTF-8"),
                           QStringLiteral("SEALGATE_TRANSLATION=pseudo")}
            << QString::fromUtf8("[Délétéš");
    }

    void errorsOfTheSessionAreShownInTheLanguage_data() {
        QTest::addColumn<bool>("unresolvable");
        QTest::addColumn<QString>("shown");  // in the status panel, or the error box
        QTest::addColumn<QString>("logged"); // in filter.log
        // A refused connection ends the session's Open (the reason the session words); a name
        // that does not resolve raises from the connection and opens the error box.
        QTest::newRow("refused connection")
            << false << QString::fromUtf8("Keine Verbindung zu 127.0.0.1 Port")
            << QStringLiteral("Couldn't connect to 127.0.0.1 port");
        QTest::newRow("unresolvable server")
            << true
            << QString::fromUtf8("Der Rechnername mail.example.invalid konnte nicht aufgelöst "
                                 "werden")
            << QStringLiteral("Couldn't resolve hostname mail.example.invalid");
    }

    void errorsOfTheSessionAreShownInTheLanguage() {
        QFETCH(bool, unresolvable);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        ModalDriver driver;
        InstallLanguage(QStringLiteral("de"));
        {
            Program p;
            p.trayAvailable = false;
            if (unresolvable)
                p.ConfigureUnresolvable();
            else
                p.Configure("ann", "secret");
            MainWindow& w = p.Start();
            QVERIFY(p.WaitForPass());
            const QString status = w.Ui().statusLabel->text() + QLatin1Char('\n') +
                                   w.Ui().statusLabel->toolTip() + QLatin1Char('\n') +
                                   driver.Boxes.join(QLatin1Char('\n'));
            QVERIFY2(status.contains(shown), qPrintable(status));
            QVERIFY2(!status.contains(logged), qPrintable(status));
            const QString log = QString::fromUtf8(p.Read(QStringLiteral("filter.log")));
            QVERIFY2(log.contains(logged), qPrintable(log));
            QVERIFY2(!log.contains(shown), qPrintable(log));
        }
        RemoveLanguage();
    }

    // From the translations beside the executable, as after an install.
    void programSpeaksTheDesktopsLanguage() {
        QFETCH(QStringList, environment);
        QFETCH(QString, expected);
        const QString help = HelpIn(environment);
        QVERIFY2(help.contains(QStringLiteral("--data-dir")), qPrintable(help));
        QVERIFY2(help.contains(expected), qPrintable(help));
    }
};

SEALGATE_TEST_MAIN(TranslationsTest)
#include "translations_test.moc"
