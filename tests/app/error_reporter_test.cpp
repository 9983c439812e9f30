// The shared error report: the box with the error's text, the extra button's answer, and
// the mark that a failed pass's report is on screen.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "app/error_reporter.h"
#include "app_test_support.h"

class ErrorReporterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> driver_;

private slots:
    void initTestCase() { driver_ = std::make_unique<ModalDriver>(); }
    void init() { driver_->Reset(); }

    void extraButton_data() {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("plain report, OK") << ""
                                          << "OK" << false;
        QTest::newRow("extra button offered, OK") << "Trust this certificate"
                                                  << "OK" << false;
        QTest::newRow("extra button chosen") << "Trust this certificate"
                                             << "Trust this certificate" << true;
    }

    void extraButton() {
        QFETCH(QString, extra);
        QFETCH(QString, clicked);
        QFETCH(bool, chosen);
        ErrorReporter reporter;
        QStringList captions;
        driver_->OnBox = [&captions, clicked](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                captions << button->text().remove(QLatin1Char('&'));
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(QLatin1Char('&')) == clicked) {
                    button->click();
                    return;
                }
        };
        QCOMPARE(reporter.Report(QStringLiteral("Certificate not trusted"), extra), chosen);
        QCOMPARE(driver_->Boxes, QStringList{"Certificate not trusted"});
        captions.sort();
        QStringList expected{"OK"};
        if (!extra.isEmpty())
            expected << extra;
        expected.sort();
        QCOMPARE(captions, expected);
    }

    // The application's report path: an error escaping a handler shows its own text.
    void escapedErrorIsReported() {
        QObject target;
        ErrorReporter& reporter = SealgateApplication::CurrentReporter();
        QStringList shown;
        reporter.showBox = [&shown](const QString& text, const QString&) {
            shown << text;
            return false;
        };
        QTimer::singleShot(0, &target, [] { throw std::runtime_error("sender.lst: No space"); });
        QTRY_COMPARE(shown, QStringList{"sender.lst: No space"});
        reporter.showBox = nullptr;
    }

    void passReportMark() {
        ErrorReporter reporter;
        QList<bool> showingDuring;
        reporter.showBox = [&](const QString&, const QString&) {
            showingDuring << reporter.PassReportShowing();
            return false;
        };
        reporter.MarkNextAsPassFailure();
        reporter.Report(QStringLiteral("pass failed"));
        reporter.Report(QStringLiteral("save failed"));
        QCOMPARE(showingDuring, (QList<bool>{true, false}));
        QVERIFY(!reporter.PassReportShowing());
    }
};

SEALGATE_TEST_MAIN(ErrorReporterTest)
#include "error_reporter_test.moc"
