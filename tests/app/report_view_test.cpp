// The report view on its own: the lines in order, appended lines keeping the selection,
// a changed report replacing them, copying the selected lines, and rows wide enough for
// the longest line.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "app/report_view.h"
#include "app/ui_common.h"
#include "app_test_support.h"

class ReportViewTest : public QObject {
    Q_OBJECT

private slots:
    void showsLines_data() {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("selectionKept");
        QTest::newRow("grown: appended, the selection stays")
            << QStringList{"*Delete* [a]", "*Delete* [b]"}
            << QStringList{"*Delete* [a]", "*Delete* [b]", "*Delete* [c]"} << true;
        QTest::newRow("same lines: nothing changes")
            << QStringList{"*Accept* [a]"} << QStringList{"*Accept* [a]"} << true;
        QTest::newRow("made anew: replaced, nothing selected")
            << QStringList{"*Accept* [a]", "*Reject* [b]"} << QStringList{"*Reject* [b]"} << false;
        QTest::newRow("cleared") << QStringList{"*Accept* [a]"} << QStringList{} << false;
    }

    void showsLines() {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, selectionKept);
        auto bytes = [](const QStringList& lines) {
            std::vector<std::string> out;
            for (const QString& line : lines)
                out.push_back(Typed(line));
            return out;
        };
        ReportView view;
        view.SetLines(bytes(first));
        QCOMPARE(view.Lines(), first);
        view.setCurrentIndex(view.model()->index(0, 0));
        QCOMPARE(view.SelectedText(), first[0]);
        view.SetLines(bytes(second));
        QCOMPARE(view.Lines(), second);
        QCOMPARE(view.SelectedText(), selectionKept ? first[0] : QString());
    }

    // Lines made elsewhere are added after the shown ones (the selection stays) or replace
    // them; the next full set of lines then replaces whatever was taken, as the view can no
    // longer tell what it continues.
    void takesLinesMadeElsewhere() {
        ReportView view;
        view.setFont(FixedFont(13));
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetLines({"*Delete* [a]"});
        view.setCurrentIndex(view.model()->index(0, 0));
        const QString longLine = QStringLiteral("*Reject* [") + QString(300, 'x') + ']';
        view.TakeLines({"*Accept* [b]", longLine}, longLine.size(), false);
        QCOMPARE(view.Lines(), (QStringList{"*Delete* [a]", "*Accept* [b]", longLine}));
        QCOMPARE(view.SelectedText(), QStringLiteral("*Delete* [a]"));
        // Every row as wide as the longest taken line.
        QTRY_VERIFY(view.visualRect(view.model()->index(0, 0)).width() > 1000);
        view.TakeLines({"*Reject* [c]"}, 12, true);
        QCOMPARE(view.Lines(), QStringList{"*Reject* [c]"});
        QCOMPARE(view.SelectedText(), QString());
        view.SetLines({"*Reject* [c]", "*Accept* [d]"});
        QCOMPARE(view.Lines(), (QStringList{"*Reject* [c]", "*Accept* [d]"}));
        view.SetLines({});
        QCOMPARE(view.Lines(), QStringList());
    }

    // The selection copies as the lines it holds, in report order, one per line.
    void copiesSelectedLines() {
        ReportView view;
        view.SetLines({"one", "two", "three", "f\xc3\xbcnf"});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* selection = view.selectionModel();
        selection->select(view.model()->index(3, 0), QItemSelectionModel::Select);
        selection->select(view.model()->index(0, 0), QItemSelectionModel::Select);
        QApplication::clipboard()->clear();
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("one\nf\xc3\xbcnf"));
        QTest::keySequence(&view, QKeySequence::SelectAll);
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromUtf8("one\ntwo\nthree\nf\xc3\xbcnf"));
    }

    // Rows share one size, so a long line that comes after short ones must still be
    // reachable by scrolling.
    void longLineWidensEveryRow() {
        ReportView view;
        view.setFont(FixedFont(13));
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetLines({"short"});
        QTRY_COMPARE(view.horizontalScrollBar()->maximum(), 0);
        view.SetLines({"short", std::string(300, 'x')});
        QTRY_VERIFY(view.horizontalScrollBar()->maximum() > 1000);
        QVERIFY(view.visualRect(view.model()->index(0, 0)).width() > 1000);
    }
};

SEALGATE_TEST_MAIN(ReportViewTest)
#include "report_view_test.moc"
