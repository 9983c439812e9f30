// The tray icon on its own: which request each click and menu item makes, the
// notification reaching its observer, and its looks, sharp on a dense screen.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <utility>
#include <vector>

#include "app/tray_icon.h"
#include "app/ui_common.h"
#include "app_test_support.h"

// Exercises TrayIcon inside the test process, with no real mouse or notification area needed for
// the clicks. Activations are emitted on the underlying tray icon and menu actions are triggered
// directly, while the requests that come out are recorded and compared. Other slots read back the
// icon's pixels to tell its looks apart and to compare renderings at two densities. Each test slot
// builds its own TrayIcon, so no state passes from one to the next.
class TrayIconTest : public QObject {
    Q_OBJECT

private slots:
    // An input is either a key of the reasons map in requests() or the text of a menu item. An
    // empty request means that the input must cause no signal.
    void requests_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("request");
        QTest::newRow("left click") << "Trigger"
                                    << "show";
        QTest::newRow("double click") << "DoubleClick"
                                      << "show";
        QTest::newRow("right click: the menu only") << "Context"
                                                    << "";
        QTest::newRow("middle click") << "MiddleClick"
                                      << "";
        QTest::newRow("menu Restore") << "Restore"
                                      << "restore";
        QTest::newRow("menu Manual Filter") << "Manual Filter"
                                            << "filter";
        QTest::newRow("menu About") << "About"
                                    << "about";
        QTest::newRow("menu Exit") << "Exit"
                                   << "exit";
    }

    // Each signal appends its word to one list, so the final comparison catches a wrong request, a
    // missing one and a repeated one alike.
    void requests() {
        QFETCH(QString, input);
        QFETCH(QString, request);
        TrayIcon tray;
        QStringList seen;
        connect(&tray, &TrayIcon::ShowWindowRequested, this, [&] { seen << "show"; });
        connect(&tray, &TrayIcon::RestoreRequested, this, [&] { seen << "restore"; });
        connect(&tray, &TrayIcon::ManualFilterRequested, this, [&] { seen << "filter"; });
        connect(&tray, &TrayIcon::AboutRequested, this, [&] { seen << "about"; });
        connect(&tray, &TrayIcon::ExitRequested, this, [&] { seen << "exit"; });
        const std::map<QString, QSystemTrayIcon::ActivationReason> reasons{
            {"Trigger", QSystemTrayIcon::Trigger},
            {"DoubleClick", QSystemTrayIcon::DoubleClick},
            {"Context", QSystemTrayIcon::Context},
            {"MiddleClick", QSystemTrayIcon::MiddleClick}};
        // An input that is not an activation reason is looked up as a menu item, so a new click
        // row also needs an entry in the map.
        if (reasons.count(input)) {
            // The list is compared without returning to the event loop, so a request must be made
            // before this emit returns.
            emit tray.Icon()->activated(reasons.at(input));
        } else {
            QAction* item = PopupItem(tray.Menu(), input);
            QVERIFY(item);
            item->trigger();
        }
        // The empty case needs a list with no elements; a list holding one empty string would not
        // equal it.
        QCOMPARE(seen, request.isEmpty() ? QStringList() : QStringList{request});
        // The right-click row expects no request, so this is what shows that the menu is attached
        // to the icon.
        QCOMPARE(tray.Icon()->contextMenu(), tray.Menu());
    }

    void notificationReachesItsObserver() {
        TrayIcon tray;
        QStringList shown;
        tray.messageSink = [&shown](const QString& title, const QString& text) {
            shown << title + ": " + text;
        };
        tray.ShowMessage(QStringLiteral("Sealgate"),
                         QStringLiteral("3 messages deleted, copies kept in Deleted Mail"));
        QCOMPARE(shown, QStringList{"Sealgate: 3 messages deleted, copies kept in Deleted Mail"});
    }

    // A failed last pass and a stopped auto-filter each give the icon a look of its own: a
    // red mark for the failure, no colour for the stopped filter; working is the plain icon.
    void looks() {
        TrayIcon tray;
        // Renders the icon as it is at the moment of the call, so it has to be called again after
        // each SetLook. The fixed format makes the pictures comparable.
        auto image = [&tray] {
            return tray.Icon()->icon().pixmap(32, 32).toImage().convertToFormat(
                QImage::Format_ARGB32);
        };
        // fromRgba keeps the alpha value, which both tests below depend on.
        auto count = [](const QImage& picture, auto&& test) {
            int n = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    n += test(QColor::fromRgba(picture.pixel(x, y))) ? 1 : 0;
            return n;
        };
        auto red = [](const QColor& c) {
            return c.alpha() > 200 && c.red() > 150 && c.green() < 60 && c.blue() < 60;
        };
        // Grey has saturation 0 whatever its brightness, so only tinted, not fully transparent
        // pixels count.
        auto coloured = [](const QColor& c) { return c.alpha() > 0 && c.saturation() > 40; };
        QCOMPARE(tray.Look(), TrayLook::Working);
        const QImage working = image();
        // The stopped look is measured against a quarter of this count; at 0 no picture could come
        // in below it.
        QVERIFY(count(working, coloured) > 0);

        tray.SetLook(TrayLook::Failed);
        const QImage failed = image();
        // The margin allows for red already in the plain icon: with 5 red pixels before, the
        // failed look needs at least 26.
        QVERIFY2(count(failed, red) > count(working, red) + 20,
                 qPrintable(QStringLiteral("%1 red pixels, %2 before")
                                .arg(count(failed, red))
                                .arg(count(working, red))));

        tray.SetLook(TrayLook::Stopped);
        const QImage stopped = image();
        QVERIFY(stopped != working);
        // With 400 coloured pixels in the working icon, the stopped one may have at most 99.
        QVERIFY2(count(stopped, coloured) < count(working, coloured) / 4,
                 qPrintable(QString::number(count(stopped, coloured))));

        tray.SetLook(TrayLook::Working);
        // Going through the other looks must leave no trace in the plain icon.
        QCOMPARE(image(), working);
    }

    // On a screen of twice the density every icon is drawn at the size it is shown at, not
    // enlarged from the small picture: the program's, the tray's looks and the buttons'.
    // ctest runs it again with the whole program at twice the density (QT_SCALE_FACTOR=2).
    void sharpAtTwiceTheDensity() {
        TrayIcon tray;
        std::vector<std::pair<QString, QIcon>> icons{{QStringLiteral("program"), ProgramIcon()},
                                                     {QStringLiteral("check"), CheckMarkPicture()},
                                                     {QStringLiteral("cross"), CrossPicture()},
                                                     {QStringLiteral("walk"), WalkingPicture()}};
        for (TrayLook look : {TrayLook::Failed, TrayLook::Stopped, TrayLook::Working}) {
            tray.SetLook(look);
            // The icon is stored at each step because the next SetLook changes what the tray
            // returns.
            icons.emplace_back(QStringLiteral("tray look %1").arg(static_cast<int>(look)),
                               tray.Icon()->icon());
        }
        auto pixels = [](const QPixmap& pixmap) {
            return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        };
        for (const auto& [name, icon] : icons) {
            for (const int size : {16, 24, 32}) {
                const QString row = QStringLiteral("%1 at %2").arg(name).arg(size);
                // The size is in device-independent units: 16 at ratio 2.0 must give 32 by 32
                // pixels.
                const QPixmap sharp = icon.pixmap(QSize(size, size), 2.0);
                QVERIFY2(sharp.size() == QSize(2 * size, 2 * size), qPrintable(row));
                QVERIFY2(qFuzzyCompare(sharp.devicePixelRatio(), 2.0), qPrintable(row));
                // The same as the picture drawn at the doubled size on a plain screen...
                const QPixmap drawn = icon.pixmap(QSize(2 * size, 2 * size), 1.0);
                QVERIFY2(drawn.size() == sharp.size(), qPrintable(row));
                QVERIFY2(pixels(sharp) == pixels(drawn), qPrintable(row));
                // ...and not the small one enlarged.
                const QImage enlarged =
                    pixels(icon.pixmap(QSize(size, size), 1.0))
                        .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // Equality alone would also hold if both requests had enlarged the same small
                // picture, so the result must differ from such an enlargement too.
                QVERIFY2(pixels(sharp) != enlarged, qPrintable(row));
            }
        }
    }

    // A new tray icon stays hidden until Show is called.
    void showAndHide() {
        TrayIcon tray;
        QVERIFY(!tray.IsVisible());
        tray.Show();
        QVERIFY(tray.IsVisible());
        tray.SetToolTip(QStringLiteral("Last filtered at 09:30"));
        QCOMPARE(tray.ToolTip(), QStringLiteral("Last filtered at 09:30"));
        tray.Hide();
        QVERIFY(!tray.IsVisible());
    }
};

SEALGATE_TEST_MAIN(TrayIconTest)
#include "tray_icon_test.moc"
