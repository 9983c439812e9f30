// The report view on its own: the lines in order, appended lines keeping the selection,
// a changed report replacing them, copying the selected lines, and long lines wrapped.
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
                out.push_back(TypedBytes(line));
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
        // The long taken line wraps into a row taller than the short ones.
        QTRY_VERIFY(view.visualRect(view.model()->index(2, 0)).height() >
                    2 * view.visualRect(view.model()->index(0, 0)).height());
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

    // A long line wraps at the view's width, its row taller than a short one's, so it is
    // read without scrolling sideways; the rows keep off the frame.
    void longLineWraps() {
        ReportView view;
        view.setFont(FixedFont(13));
        view.resize(200, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        std::string longLine;
        for (int i = 0; i < 20; ++i)
            longLine += "word" + std::to_string(i) + ' ';
        view.SetLines({"short", longLine, std::string(300, 'x')});
        const QModelIndex shortRow = view.model()->index(0, 0);
        QTRY_VERIFY(view.visualRect(shortRow).height() > 0);
        const int oneLine = view.visualRect(shortRow).height();
        QVERIFY(oneLine >= QFontMetrics(view.font()).height());
        QVERIFY(view.visualRect(view.model()->index(1, 0)).height() >= 3 * oneLine);
        QVERIFY(view.visualRect(view.model()->index(2, 0)).height() >= 3 * oneLine);
        QVERIFY(view.visualRect(shortRow).width() <= view.viewport()->width());
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        const QMargins margins = view.Margins();
        QVERIFY(margins.top() > 0 && margins.left() > 0);
        QVERIFY(view.viewport()->geometry().top() > view.frameWidth());
    }
};

SEALGATE_TEST_MAIN(ReportViewTest)
#include "report_view_test.moc"
