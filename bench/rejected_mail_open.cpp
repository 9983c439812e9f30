// The Rejected Mail window over a Deleted Mail folder of many copies: how soon it shows
// its rows, how soon every row has its From and Subject, and the longest stall of the
// user-interface thread while it loads, scrolls, previews and searches.
//
//   rejected_mail_open [--copies 10000] [--reps 3] [--keep DIR]
//
// Runs offscreen unless DISPLAY is set (then on that display, e.g. Xvfb).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/rejected_mail_window.h"
#include "bench/bench_args.h"
#include "bench/stall_meter.h"
#include "core/deleted_mail_store.h"

namespace {

struct Options {
    int copies = 10000;
    int reps = 3;
    std::string keep; // an existing data directory to reuse
};

// A copy as a spam message looks: a header of a dozen fields, some encoded words, and a
// body of a few kilobytes, every fifth one multipart with HTML and an attachment.
std::string MakeCopy(int i) {
    std::string m;
    m += "Return-Path: <bounce" + std::to_string(i) + "@spam.example>\n";
    m += "Received: from mx" + std::to_string(i % 50) + ".spam.example (unknown [192.0.2." +
         std::to_string(i % 250) + "])\n\tby mail.example.org with ESMTP id " +
         std::to_string(100000 + i) + "\n";
    m += "Date: Tue, 22 Dec 2026 10:" + std::to_string(10 + i % 50) + ":00 +0100\n";
    if (i % 3 == 0)
        m += "From: =?UTF-8?B?w5xiZXJyYXNjaHVuZw==?= " + std::to_string(i) + " <offer" +
             std::to_string(i) + "@spam.example>\n";
    else
        m += "From: Offers " + std::to_string(i) + " <offer" + std::to_string(i) +
             "@spam.example>\n";
    m += "To: me@example.org\n";
    m += "Subject: " +
         std::string(i % 4 == 0 ? "=?ISO-8859-1?Q?Gro=DFe_Preise?= " : "Great prices ") +
         std::to_string(i) + "\n";
    m += "Message-ID: <" + std::to_string(i) + "@spam.example>\nMIME-Version: 1.0\n";
    const std::string text(2000 + (i % 7) * 300, 'x');
    if (i % 5 == 0) {
        m += "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
             "Content-Type: multipart/alternative; boundary=\"a\"\n\n--a\n"
             "Content-Type: text/plain; charset=utf-8\n\n" +
             text + "\n--a\nContent-Type: text/html\n\n<p>" + text +
             "</p>\n--a--\n--b\nContent-Type: application/pdf; name=x.pdf\n"
             "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--b--\n";
    } else {
        m += "Content-Type: text/plain; charset=us-ascii\n\n";
        for (std::size_t at = 0; at < text.size(); at += 72)
            m += text.substr(at, 72) + "\n";
    }
    return m;
}

void Fill(const std::string& dataDir, int copies) {
    DeletedMailStore store(dataDir + "deleted/");
    const auto start = std::chrono::system_clock::now() - std::chrono::hours(24 * 20);
    for (int i = 0; i < copies; ++i) {
        store.Stage(MakeCopy(i), start + std::chrono::seconds(i * 60));
        if (i % 500 == 499)
            store.Commit();
    }
    store.Commit();
}

double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double GapMs(const QtStallMeter& meter) {
    return static_cast<double>(meter.LongestGap().count()) / 1000.0;
}

// Lets the loop run for ms.
void Run(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Round {
    double rowsShownMs = 0, firstHeadlinesMs = 0, allHeadlinesMs = 0, loadGapMs = 0;
    double scrollGapMs = 0, previewGapMs = 0, previewMs = 0, searchGapMs = 0;
};

Round OneRound(const std::string& dataDir, int copies) {
    Round round;
    QtStallMeter meter;
    RejectedMailWindow window(dataDir, {});
    window.resize(1000, 700);
    QElapsedTimer clock;
    bool rowsShown = false, firstHeadlines = false;
    QObject::connect(window.Model(), &QAbstractItemModel::modelReset, [&] {
        if (!rowsShown && window.Model()->rowCount() > 0) {
            rowsShown = true;
            round.rowsShownMs = Ms(clock);
        }
    });
    QObject::connect(window.Model(), &QAbstractItemModel::dataChanged, [&] {
        if (!firstHeadlines) {
            firstHeadlines = true;
            round.firstHeadlinesMs = Ms(clock);
        }
    });
    QSignalSpy loaded(&window, &RejectedMailWindow::LoadFinished);
    meter.Start();
    clock.start();
    window.show();
    window.Reload();
    if (!loaded.wait(120000)) {
        std::fprintf(stderr, "the window did not finish loading\n");
        std::exit(1);
    }
    round.allHeadlinesMs = Ms(clock);
    round.loadGapMs = GapMs(meter);
    if (window.Model()->rowCount() != copies) {
        std::fprintf(stderr, "%d rows for %d copies\n", window.Model()->rowCount(), copies);
        std::exit(1);
    }

    // Scrolling from the top to the bottom, one page per 20 ms, as a dragged scroll bar.
    QScrollBar* bar = window.Table()->verticalScrollBar();
    meter.Start();
    const int steps = 150;
    for (int step = 0; step <= steps; ++step) {
        bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * step / steps);
        Run(20);
    }
    round.scrollGapMs = GapMs(meter);

    // Previews of rows one after another (every fifth is multipart).
    QSignalSpy shown(&window, &RejectedMailWindow::PreviewShown);
    meter.Start();
    QElapsedTimer previews;
    previews.start();
    for (int row = 0; row < 20; ++row) {
        window.Table()->selectRow(row * (copies / 20));
        if (!shown.wait(10000)) {
            std::fprintf(stderr, "no preview for row %d\n", row);
            std::exit(1);
        }
    }
    round.previewMs = Ms(previews) / 20;
    round.previewGapMs = GapMs(meter);

    // Typing a search, one character per 100 ms, then clearing it.
    meter.Start();
    for (const char* text : {"o", "of", "off", "offe", "offer", "offer1", "offer12", ""}) {
        window.SearchField()->setText(QString::fromLatin1(text));
        Run(100);
    }
    round.searchGapMs = GapMs(meter);
    return round;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    bench::Arguments args(argc, argv);
    while (args.Next()) {
        if (args.Is("--copies") && args.Number(0, 10000000, options.copies))
            continue;
        if (args.Is("--reps") && args.Number(1, 99, options.reps))
            continue;
        if (!args.Is("--keep") || !args.Value(options.keep)) {
            std::fprintf(stderr, "usage: %s [--copies N] [--reps N] [--keep DIR]\n", argv[0]);
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    QTemporaryDir temp;
    std::string dataDir = options.keep.empty() ? temp.path().toStdString() + "/" : options.keep;
    if (dataDir.back() != '/')
        dataDir += '/';
    QElapsedTimer filling;
    filling.start();
    if (options.keep.empty() || !QDir(QString::fromStdString(dataDir + "deleted/new")).exists()) {
        Fill(dataDir, options.copies);
        std::printf("made %d copies in %.0f ms\n", options.copies, Ms(filling));
    }

    // The meter itself: an idle loop must show about its interval.
    QtStallMeter check;
    check.Start();
    Run(200);
    std::printf("idle loop: longest gap %.1f ms\n", GapMs(check));

    std::vector<Round> rounds;
    for (int rep = 0; rep < options.reps; ++rep) {
        rounds.push_back(OneRound(dataDir, options.copies));
        const Round& r = rounds.back();
        std::printf("round %d: rows shown %.0f ms, first headers %.0f ms, all headers %.0f ms, "
                    "longest gap while loading %.1f ms; scrolling %.1f ms; preview %.1f ms each, "
                    "gap %.1f ms; search gap %.1f ms\n",
                    rep + 1, r.rowsShownMs, r.firstHeadlinesMs, r.allHeadlinesMs, r.loadGapMs,
                    r.scrollGapMs, r.previewMs, r.previewGapMs, r.searchGapMs);
    }
    auto median = [&rounds](double Round::*field) {
        std::vector<double> values;
        values.reserve(rounds.size());
        for (const Round& r : rounds)
            values.push_back(r.*field);
        return Median(values);
    };
    const double shown = median(&Round::rowsShownMs);
    double worstGap = 0;
    for (const Round& r : rounds)
        worstGap = std::max({worstGap, r.loadGapMs, r.scrollGapMs, r.previewGapMs, r.searchGapMs});
    std::printf("median: rows shown %.0f ms, all headers %.0f ms; longest gap of all rounds %.1f "
                "ms\n",
                shown, median(&Round::allHeadlinesMs), worstGap);
    const bool met = shown < 1000 && worstGap < 50;
    std::printf("targets (rows shown under 1 s, no gap over 50 ms): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
