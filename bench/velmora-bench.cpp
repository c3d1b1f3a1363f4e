// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Side-by-side benchmarks: every round times the program's path and its floor
// one after the other, so both see the same machine load; medians and the
// ratio are reported. Timings are information, never asserted.

#include "Unit1.h"
#include "application.h"
#include "entryloader.h"
#include "resident.h"
#include "resourcestream.h"
#include "scriptconverter.h"
#include "scriptdisplay.h"
#include "search.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <unicode/ucnv.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Pair
{
    double program; // median microseconds per operation
    double floor;
};

// Runs a and b alternately, `rounds` times each, `inner` operations per timing.
Pair sideBySide(int rounds, int inner, const std::function<void()> &a, const std::function<void()> &b)
{
    std::vector<double> ta, tb;
    a();
    b(); // warm caches and lazy set-up out of the figures
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        const bool aFirst = r % 2 == 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool runA = (pass == 0) == aFirst;
            t.start();
            for (int i = 0; i < inner; ++i)
                runA ? a() : b();
            (runA ? ta : tb).push_back(double(t.nsecsElapsed()) / 1000.0 / inner);
        }
    }
    return {median(ta), median(tb)};
}

QByteArray storedBytes(int index)
{
    ResourceStream stream(Module::program(), entryResourceName(index), RT_RCDATA);
    return stream.device().readAll();
}

// The floor for loading: ICU's code page 936 decoder alone, into a QString.
QString icuDecode(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *c = ucnv_open("windows-936-2000", &status);
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int n = ucnv_toUChars(c, reinterpret_cast<UChar *>(out.data()), int(out.size()), bytes.constData(),
                                int(bytes.size()), &status);
    ucnv_close(c);
    out.truncate(n);
    return out;
}

volatile qsizetype sink;

void row(const char *what, const Pair &p, double bytes, const char *goal)
{
    const double ratio = p.program / p.floor;
    std::printf("| %-40s | %10.1f | %10.1f | %8.1f | %5.2f | %-8s |\n", what, p.program, p.floor,
                bytes > 0 ? bytes / p.program : 0.0, ratio, goal);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::startUp();

    int largest = 0;
    qsizetype allBytes = 0;
    std::vector<QByteArray> stored;
    for (int i = 0; i < 101; ++i) {
        stored.push_back(storedBytes(i));
        allBytes += stored.back().size();
        if (stored.back().size() > stored[largest].size())
            largest = i;
    }
    const QByteArray &big = stored[largest];

    // What a Traditional edition adds to the resident set, first of all so
    // that no memory freed by the other measures is reused: the edition
    // opened, every entry shown from it once, and its phrase table used.
    long editionOpened = -1, editionResident = -1, editionKept = -1;
    {
        // The Simplified texts (and ICU's tables) first: they are not the edition's.
        std::vector<QString> sources;
        for (int n = 0; n < 101; ++n)
            sources.push_back(loadEntryText(n).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        malloc_trim(0);
        const long before = residentKb();
        ScriptConverter taiwan;
        if (taiwan.setScript(Script::Taiwan)) {
            sink = taiwan.convert(QStringLiteral("软件更新")).size();
            editionOpened = residentKb() - before;
            for (int n = 0; n < 101; ++n) {
                ConversionMap map;
                sink = taiwan.convert(sources[size_t(n)], &map).size();
            }
            editionResident = residentKb() - before;
            // What stays once the heap freed by the texts shown is given back.
            malloc_trim(0);
            editionKept = residentKb() - before;
        }
    }

    std::printf("Velmora benchmarks (program against floor, medians of interleaved rounds)\n\n");
    std::printf("| %-40s | %10s | %10s | %8s | %5s | %-8s |\n", "measure", "program us", "floor us", "MB/s",
                "ratio", "goal");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", "------------------------------------------", "------------",
                "------------", "----------", "-------", "----------");

    row(qPrintable(QStringLiteral("load largest entry (%1 bytes)").arg(big.size())),
        sideBySide(
            60, 20, [&] { sink = loadEntryText(largest).size(); }, [&] { sink = icuDecode(big).size(); }),
        double(big.size()), "<= 1.5");

    Pair all = sideBySide(
        30, 1,
        [&] {
            for (int i = 0; i < 101; ++i)
                sink = loadEntryText(i).size();
        },
        [&] {
            for (const QByteArray &b : stored)
                sink = icuDecode(b).size();
        });
    all.program /= 101;
    all.floor /= 101;
    row("load all 101 entries, per entry", all, double(allBytes) / 101, "<= 1.5");

    // Whole-handbook search, as the popup runs it on every keystroke, against
    // a floor of counting the same query in the unfolded texts with indexOf.
    HandbookSearch search;
    std::vector<QString> texts;
    for (int i = 0; i < 101; ++i) {
        texts.push_back(loadEntryText(i));
        search.add(i + 1, QString::number(i + 1), texts.back());
    }
    double worstSearch = 0;
    for (const QString &query : {QStringLiteral("水"), QStringLiteral("肝脏"), QStringLiteral("膳食纤维"),
                                 QStringLiteral("PM2.5"), QStringLiteral("火星上的水")}) {
        const Pair p = sideBySide(
            40, 5, [&] { sink = search.find(query).size(); },
            [&] {
                qsizetype n = 0;
                for (const QString &t : texts)
                    for (qsizetype at = t.indexOf(query); at >= 0; at = t.indexOf(query, at + query.size()))
                        ++n;
                sink = n;
            });
        worstSearch = std::max(worstSearch, p.program);
        row(qPrintable(QStringLiteral("search handbook for \"%1\"").arg(query)), p, double(allBytes),
            "< 1 frame");
    }

    // Pinyin and script-folded search against the plain search of the same
    // words, with titles as the window gives them so title matching counts.
    {
        ScriptFolder folder;
        HandbookSearch plain, folded;
        folded.setFolder(&folder);
        const QString timetable = QStringLiteral("人体排毒时间表");
        for (int i = 0; i < 101; ++i) {
            const QString title = texts[size_t(i)].section(u'\r', 0, 0);
            plain.add(i + 1, title, texts[size_t(i)]);
            folded.add(i + 1, title, texts[size_t(i)]);
        }
        const auto versus = [&](const char *what, const HandbookSearch &a, const QString &qa,
                                const HandbookSearch &b, const QString &qb) {
            const Pair p = sideBySide(
                40, 5, [&] { sink = a.find(qa).size(); }, [&] { sink = b.find(qb).size(); });
            worstSearch = std::max(worstSearch, p.program);
            row(what, p, double(allBytes), "< 1 frame");
        };
        versus("pinyin \"gaoxueya\" vs plain 高血压", plain, QStringLiteral("gaoxueya"), plain,
               QStringLiteral("高血压"));
        versus("pinyin \"gao xue ya\" vs plain 高血压", plain, QStringLiteral("gao xue ya"), plain,
               QStringLiteral("高血压"));
        versus("initials \"gxy\" vs plain 高血压", plain, QStringLiteral("gxy"), plain,
               QStringLiteral("高血压"));
        versus("pinyin \"shui\" vs plain 水", plain, QStringLiteral("shui"), plain, QStringLiteral("水"));
        if (folder.isActive()) {
            versus("folded 高血壓 vs plain 高血压", folded, QStringLiteral("高血壓"), plain,
                   QStringLiteral("高血压"));
            versus("folded 高血压 vs plain 高血压", folded, QStringLiteral("高血压"), plain,
                   QStringLiteral("高血压"));
            versus("folded 軟體 vs plain 软件", folded, QStringLiteral("軟體"), plain,
                   QStringLiteral("软件"));
        }
    }

    // The largest entry read from its edition, with the position map the
    // window keeps, against loading the Simplified text.
    for (const auto &[script, name] :
         {std::pair(Script::Taiwan, "zh-TW"), std::pair(Script::HongKong, "zh-HK")}) {
        ScriptConverter converter;
        if (!converter.setScript(script))
            break;
        const QString shown =
            QString(texts[size_t(largest)]).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        ConversionMap map;
        row(qPrintable(QStringLiteral("largest entry from edition %1, vs load").arg(QLatin1String(name))),
            sideBySide(
                40, 5, [&] { sink = converter.convert(shown, &map).size(); },
                [&] { sink = loadEntryText(largest).size(); }),
            double(big.size()), "info");
    }

    // Selection: the handler on the real form against setPlainText in a bare
    // pane of the same size and font, each until the visible text is laid out.
    Application::createForm(Form1);
    Form1->show();
    Form1->ListBox1->blockSignals(true);
    Form1->ListBox1->setCurrentRow(largest);
    Form1->ListBox1->blockSignals(false);
    QPlainTextEdit bare;
    bare.setFont(Form1->Memo1->font());
    bare.resize(Form1->Memo1->size());
    bare.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.show();
    const QString display = loadEntryText(largest);
    const Pair select = sideBySide(
        40, 1,
        [&] {
            Form1->ListBox1Click(Form1->ListBox1);
            Form1->Memo1->viewport()->repaint();
        },
        [&] {
            bare.setPlainText(display);
            bare.viewport()->repaint();
        });
    row("select largest entry, until laid out", select, double(big.size()), "<= 1.1");
    std::vector<std::pair<QString, QString>> memory;
    // Switching script with the largest entry shown, there and back: the
    // first switch of the session opens the edition.
    Form1->ListBox1->setCurrentRow(largest);
    QElapsedTimer firstSwitch;
    firstSwitch.start();
    const bool traditional = Form1->showScript(Script::Taiwan);
    Form1->Memo1->viewport()->repaint();
    const double firstSwitchUs = double(firstSwitch.nsecsElapsed()) / 1000.0;
    if (traditional) {
        const auto selectShown = [&] {
            Form1->ListBox1Click(Form1->ListBox1);
            Form1->Memo1->viewport()->repaint();
        };
        const auto bareShown = [&] {
            bare.setPlainText(display);
            bare.viewport()->repaint();
        };
        const Pair taiwan = sideBySide(40, 1, selectShown, bareShown);
        row("select largest entry in Taiwan script", taiwan, double(big.size()), "< 1 frame");
        Script next = Script::Simplified;
        const Pair switching = sideBySide(
            20, 1,
            [&] {
                Form1->showScript(next);
                Form1->Memo1->viewport()->repaint();
                next = next == Script::Simplified ? Script::Taiwan : Script::Simplified;
            },
            bareShown);
        row("switch script, largest entry shown", switching, double(big.size()), "< 1 frame");
        memory.emplace_back(QStringLiteral("selection"),
                            QStringLiteral("largest entry in Taiwan script %1 ms; first switch of the "
                                           "session %2 ms, later switches %3 ms (one frame is 16.7 ms)")
                                .arg(taiwan.program / 1000.0, 0, 'f', 2)
                                .arg(firstSwitchUs / 1000.0, 0, 'f', 2)
                                .arg(switching.program / 1000.0, 0, 'f', 2));
    }
    delete Form1;
    Form1 = nullptr;

    std::printf("\nAbsolute median for selecting the largest entry: %.2f ms\n", select.program / 1000.0);
    if (editionResident >= 0)
        std::printf(
            "Taiwan edition: resident +%ld kB once opened, +%ld kB after all 101 entries were shown from it "
            "once, +%ld kB of that kept once freed heap is given back\n",
            editionOpened, editionResident, editionKept);
    for (const auto &[what, figures] : memory)
        std::printf("Absolute median for selecting the %s\n", qPrintable(figures));
    std::printf("Slowest whole-handbook search: %.2f ms (one frame at 60 Hz is 16.7 ms)\n",
                worstSearch / 1000.0);
    return 0;
}
