// Bytes to text and back: what the user did not change keeps its bytes, what the user typed
// is UTF-8, and nothing shows as a replacement character.
#include <QTest>

#include "app/byte_text.h"

class ByteTextTest : public QObject {
    Q_OBJECT

private slots:
    void shownAndKept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited"); // the field's text after the user; null: untouched
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("ASCII") << QByteArray("ann") << "ann" << QString() << QByteArray("ann");
        QTest::newRow("UTF-8") << QByteArray("j\xc3\xbcrgen") << "j\u00fcrgen" << QString()
                               << QByteArray("j\xc3\xbcrgen");
        QTest::newRow("Latin-1") << QByteArray("j\xfcrgen") << "j\u00fcrgen" << QString()
                                 << QByteArray("j\xfcrgen");
        QTest::newRow("UTF-8 cut in the middle of a character")
            << QByteArray("ab\xc3") << "ab\u00c3" << QString() << QByteArray("ab\xc3");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << "\u00ed\u00a0\u0080"
                                           << QString() << QByteArray("\xed\xa0\x80");
        QTest::newRow("byte order mark kept")
            << QByteArray("\xef\xbb\xbfx") << "\ufeffx" << QString() << QByteArray("\xef\xbb\xbfx");
        QTest::newRow("empty") << QByteArray() << "" << QString() << QByteArray();
        QTest::newRow("Latin-1 edited: stored as UTF-8")
            << QByteArray("j\xfcrgen") << "j\u00fcrgen"
            << "j\u00fcrgen2" << QByteArray("j\xc3\xbcrgen2");
        QTest::newRow("Latin-1 edited back to the same text: kept")
            << QByteArray("j\xfcrgen") << "j\u00fcrgen"
            << "j\u00fcrgen" << QByteArray("j\xfcrgen");
        QTest::newRow("cleared") << QByteArray("j\xfcrgen") << "j\u00fcrgen"
                                 << "" << QByteArray();
    }

    void shownAndKept() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        QFETCH(QByteArray, kept);
        const std::string original = bytes.toStdString();
        const QString text = BytesAsText(original);
        QCOMPARE(text, shown);
        QVERIFY(!text.contains(QChar(0xfffd)));
        const std::string back = KeptBytes(edited.isNull() ? text : edited, original);
        QCOMPARE(QByteArray::fromStdString(back), kept);
    }

    void typedIsUtf8() {
        QCOMPARE(QByteArray::fromStdString(TypedBytes(QStringLiteral("J\u00f6rg\u20ac"))),
                 QByteArray("J\xc3\xb6rg\xe2\x82\xac"));
    }
};

QTEST_GUILESS_MAIN(ByteTextTest)
#include "byte_text_test.moc"
