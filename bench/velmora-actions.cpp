// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reading actions end to end on the real window under X: each timing runs
// from the input a reader gives (a click, a key, a character from the input
// method) to the end of the paint of the view it changes. Choosing the largest
// entry is set side by side with a bare QPlainTextEdit's setPlainText of the
// same text, timed the same way. Run inside a private Xvfb by bench/actions.sh;
// timings are information, never asserted.
//
//   velmora-actions [--no-header] [--reps N] [--cpu-rows FILE] [--only GROUP[-PART]] [--wait-ms MS]
// --only runs one group, or one part of it, without the floor, for a profiler:
//   choose, links, search[-plain|-pinyin|-Traditional|-one], zoom[-start|-end], script[-switch|-taiwan]
// e.g. valgrind --tool=callgrind --toggle-collect='*inputToPaint*' velmora-actions --only zoom-end
//      --reps 3 --wait-ms 120000

#include "Unit1.h"
#include "application.h"
#include "crossreferencelinks.h"
#include "entryloader.h"
#include "panezoom.h"
#include "scriptconverter.h"
#include "scriptdisplay.h"
#include "searchpopup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace velmora;

namespace {

constexpr double FrameMs = 1000.0 / 60.0;
constexpr int LargestRow = 97; // entry 98, the largest
constexpr int NeighbourRow = 96; // the entry it is chosen from
constexpr int SectionTenRow = 92; // the heading entry that lists entry 98

QElapsedTimer monotonic;

// The reader's own thread's processor time: what an action costs the program,
// whatever else the shared machine runs meanwhile.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// How long the thread has waited for a processor while ready to run, from
// the scheduler's statistics: the share of a timing the machine's other load took.
qint64 threadRunQueueNs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}
int noPaintAfterMs = 3000; // a timing whose paint never came is not counted

// Notes when the watched widget has finished a paint of (nearly) its whole
// area: the time is taken after its paint handler returned. Smaller paints,
// such as a caret blink, do not end a timing.
class PaintClock : public QApplication
{
public:
    using QApplication::QApplication;

    void watch(QWidget *widget)
    {
        m_watched = widget;
        m_paintedAt = -1;
    }
    bool painted() const { return m_paintedAt >= 0; }
    qint64 paintedAt() const { return m_paintedAt; }
    qint64 cpuAtPaint() const { return m_cpuAtPaint; }
    qint64 queuedAtPaint() const { return m_queuedAtPaint; }
    void quitOnPaint(QEventLoop *loop) { m_loop = loop; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver != m_watched || event->type() != QEvent::Paint || !m_watched)
            return QApplication::notify(receiver, event);
        const QRect painted = static_cast<QPaintEvent *>(event)->region().boundingRect();
        const bool result = QApplication::notify(receiver, event);
        const QRect whole = m_watched->rect();
        if (m_paintedAt < 0
            && painted.width() * qint64(painted.height()) * 10
                >= whole.width() * qint64(whole.height()) * 9) {
            m_paintedAt = monotonic.nsecsElapsed();
            m_cpuAtPaint = threadCpuNs();
            m_queuedAtPaint = threadRunQueueNs(); // after the clocks: reading it takes microseconds
            if (m_loop)
                m_loop->quit();
        }
        return result;
    }

private:
    QWidget *m_watched = nullptr;
    qint64 m_paintedAt = -1;
    qint64 m_cpuAtPaint = 0;
    qint64 m_queuedAtPaint = 0;
    QEventLoop *m_loop = nullptr;
};

PaintClock *paintClock()
{
    return static_cast<PaintClock *>(qApp);
}

// Lets what the last action started (timers, deferred deletes, paints) run
// out, so no timing carries work of the one before.
void settle()
{
    QTest::qWait(40);
}

struct Timing
{
    double wallMs;
    double cpuMs;
    double queuedMs; // ready to run, waiting for a processor
};

// The input, then the event loop until the watched view has painted. Not
// inlined: a profiler run collects only inside it (--toggle-collect).
[[gnu::noinline]] void inputToPaint(const std::function<void()> &input, qint64 *start, qint64 *cpuStart)
{
    PaintClock *clock = paintClock();
    *start = monotonic.nsecsElapsed();
    *cpuStart = threadCpuNs();
    input();
    if (!clock->painted()) {
        QEventLoop loop;
        clock->quitOnPaint(&loop);
        QTimer::singleShot(noPaintAfterMs, &loop, &QEventLoop::quit);
        loop.exec();
        clock->quitOnPaint(nullptr);
    }
}

// One timing; empty when no paint came or the action did not do what it should.
std::optional<Timing> timedRun(QWidget *watched, const std::function<void()> &input,
                               const std::function<bool()> &tookEffect)
{
    settle();
    PaintClock *clock = paintClock();
    clock->watch(watched);
    qint64 start = 0, cpuStart = 0;
    const qint64 queuedStart = threadRunQueueNs();
    inputToPaint(input, &start, &cpuStart);
    const bool painted = clock->painted();
    const Timing t{double(clock->paintedAt() - start) / 1e6, double(clock->cpuAtPaint() - cpuStart) / 1e6,
                   double(clock->queuedAtPaint() - queuedStart) / 1e6};
    clock->watch(nullptr);
    if (!painted || !tookEffect())
        return std::nullopt;
    return t;
}

struct Measure
{
    explicit Measure(QString what, const Measure *against = nullptr) : action(std::move(what)), floor(against)
    {
    }

    QString action;
    std::vector<double> ms;
    std::vector<double> cpuMs;
    std::vector<double> queuedMs;
    int failed = 0;
    const Measure *floor = nullptr;

    void add(const std::optional<Timing> &t)
    {
        if (!t) {
            ++failed;
            return;
        }
        ms.push_back(t->wallMs);
        cpuMs.push_back(t->cpuMs);
        queuedMs.push_back(t->queuedMs);
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double worst(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

QWindow *window()
{
    return Form1->windowHandle();
}

// Input goes in where the window system puts it: to the window, which hands
// it to the widget under the pointer or with focus, through the shortcuts.
void click(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(window(), Qt::LeftButton, {}, widget->mapTo(Form1, at));
}

void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(window(), k, modifiers);
}

// Latin letters come as keys; Chinese characters as an input method gives
// them, committed to the widget with focus.
void type(QChar c)
{
    if (c.unicode() < 0x80) {
        QTest::keyClick(window(), char(c.unicode()));
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(QString(c));
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
}

void clickRow(int row)
{
    click(Form1->ListBox1->viewport(), Form1->ListBox1->visualItemRect(Form1->ListBox1->item(row)).center());
}

QString titleOf(int row)
{
    return loadEntryText(row).section(u'\r', 0, 0);
}

// The row chosen and its entry in the pane, in the script shown.
bool showing(int row)
{
    return Form1->ListBox1->itemIndex() == row
        && Form1->Memo1->document()->firstBlock().text() == Form1->scriptDisplay()->shown(titleOf(row));
}

// The middle of the character at a position, in viewport coordinates; the
// caret stays where it is.
QPoint pointOf(QPlainTextEdit *pane, int position)
{
    QTextCursor c(pane->document());
    c.setPosition(position);
    const QRect a = pane->cursorRect(c);
    c.setPosition(position + 1);
    const QRect b = pane->cursorRect(c);
    return {(a.x() + b.x()) / 2, a.center().y()};
}

// Scrolls line by line, as the scroll bar's arrow would, until the position
// is in view, away from the edges.
bool scrollIntoView(QPlainTextEdit *pane, int position)
{
    QScrollBar *bar = pane->verticalScrollBar();
    const QRect view = pane->viewport()->rect().adjusted(0, 20, 0, -20);
    for (int guard = 0; guard < 2000 && !view.contains(pointOf(pane, position)); ++guard) {
        const int before = bar->value();
        bar->setValue(before + (pointOf(pane, position).y() > view.bottom() ? 1 : -1));
        if (bar->value() == before)
            break;
    }
    settle();
    return view.contains(pointOf(pane, position));
}

// The first link in the pane to an entry (any entry when 0).
std::optional<CrossReference> linkTo(int entry)
{
    for (const CrossReference &r : Form1->links()->links())
        if (entry == 0 || r.entry == entry)
            return r;
    return std::nullopt;
}

struct Run
{
    int reps = 15;
    QString only;
    QString cpuRows; // where the processor-time rows are appended
    // GROUP or GROUP-PART: one group, or one part of it, for a profiler run.
    bool wants(const char *group) const
    {
        return only.isEmpty() || only.section(u'-', 0, 0) == QLatin1String(group);
    }
    bool wantsPart(const char *part) const
    {
        const QString wanted = only.section(u'-', 1);
        return wanted.isEmpty() || wanted == QLatin1String(part);
    }
};

std::deque<Measure> measureAll(const Run &run, QPlainTextEdit &bare, QString *notes)
{
    std::deque<Measure> out; // stays in place as it grows: the floor is pointed at
    auto &floor = out.emplace_back(Measure(QStringLiteral("floor: bare setPlainText, entry 98")));
    const QString display = loadEntryText(LargestRow);
    const auto timeFloor = [&] {
        // A profiler run of one group counts only the reader.
        if (!run.only.isEmpty())
            return;
        floor.add(timedRun(
            bare.viewport(), [&] { bare.setPlainText(display); },
            [&] { return bare.document()->characterCount() > 1000; }));
    };
    QPlainTextEdit *pane = Form1->Memo1;
    ListBox *list = Form1->ListBox1;
    list->scrollToItem(list->item(LargestRow));
    clickRow(NeighbourRow);
    settle();

    if (run.wants("choose")) {
        auto &byClick =
            out.emplace_back(Measure(QStringLiteral("1. choose entry 98 from entry 97, list click"), &floor));
        auto &byKey =
            out.emplace_back(Measure(QStringLiteral("1. choose entry 98 from entry 97, Down key"), &floor));
        for (int i = 0; i < run.reps; ++i) {
            clickRow(NeighbourRow);
            byClick.add(timedRun(
                pane->viewport(), [] { clickRow(LargestRow); }, [] { return showing(LargestRow); }));
            timeFloor();
            clickRow(NeighbourRow);
            byKey.add(timedRun(
                pane->viewport(), [] { key(Qt::Key_Down); }, [] { return showing(LargestRow); }));
            timeFloor();
        }
    }

    if (run.wants("links")) {
        // From the heading entry that lists entry 98, to 98 by its link, on by
        // 98's first link, then back twice.
        clickRow(SectionTenRow);
        settle();
        const auto toLargest = linkTo(LargestRow + 1);
        clickRow(LargestRow);
        settle();
        const auto fromLargest = linkTo(0);
        if (!toLargest || !fromLargest) {
            *notes += QStringLiteral("No link to or from entry 98 was found: links and back not measured.\n");
        } else {
            const int target = fromLargest->entry - 1;
            auto &in = out.emplace_back(
                Measure(QStringLiteral("2. link click 《%1》 in entry 93, to 98").arg(titleOf(LargestRow))));
            auto &on = out.emplace_back(Measure(QStringLiteral("2. link click 《%1》 in entry 98, to %2")
                                                    .arg(titleOf(target))
                                                    .arg(target + 1)));
            auto &backTo =
                out.emplace_back(Measure(QStringLiteral("3. back (Alt+Left) from %1 to 98").arg(target + 1)));
            auto &backFrom = out.emplace_back(Measure(QStringLiteral("3. back (Alt+Left) from 98 to 93")));
            int notInView = 0;
            int scrolled = 0;
            for (int i = 0; i < run.reps; ++i) {
                clickRow(SectionTenRow);
                settle();
                if (!scrollIntoView(pane, int(toLargest->start + 1))) {
                    ++notInView;
                    continue;
                }
                const QPoint at = pointOf(pane, int(toLargest->start + 1));
                in.add(timedRun(
                    pane->viewport(), [&] { click(pane->viewport(), at); },
                    [] { return showing(LargestRow); }));
                if (!scrollIntoView(pane, int(fromLargest->start + 1))) {
                    ++notInView;
                    continue;
                }
                scrolled = pane->verticalScrollBar()->value();
                const QPoint on98 = pointOf(pane, int(fromLargest->start + 1));
                on.add(timedRun(
                    pane->viewport(), [&] { click(pane->viewport(), on98); },
                    [&] { return showing(target); }));
                backTo.add(timedRun(
                    pane->viewport(), [] { key(Qt::Key_Left, Qt::AltModifier); },
                    [] { return showing(LargestRow); }));
                backFrom.add(timedRun(
                    pane->viewport(), [] { key(Qt::Key_Left, Qt::AltModifier); },
                    [] { return showing(SectionTenRow); }));
            }
            *notes +=
                QStringLiteral("The link in entry 98 was clicked scrolled %1 lines down.\n").arg(scrolled);
            if (notInView)
                *notes += QStringLiteral("A link could not be scrolled into view %1 times.\n").arg(notInView);
        }
    }

    if (run.wants("search")) {
        clickRow(LargestRow);
        settle();
        key(Qt::Key_K, Qt::ControlModifier);
        settle();
        SearchPopup *popup = Form1->searchPopup();
        if (!popup->isVisible() || QApplication::focusWidget() != popup->field()) {
            *notes += QStringLiteral(
                "Ctrl+K did not open the search with the focus in its field: search not measured.\n");
        } else {
            struct Query
            {
                const char *what;
                QString typed;
            };
            const Query queries[] = {
                {"plain", QStringLiteral("高血压")},
                {"pinyin", QStringLiteral("gaoxueya")},
                {"Traditional", QStringLiteral("高血壓")},
                {"one", QStringLiteral("水")},
            };
            for (const Query &q : queries) {
                if (!run.wantsPart(q.what))
                    continue;
                const QString prefix = q.typed.chopped(1);
                auto &m =
                    out.emplace_back(Measure(QStringLiteral("4. search: type \"%1\" after \"%2\" (%3)")
                                                 .arg(q.typed.right(1), prefix, QLatin1String(q.what))));
                for (int i = 0; i < run.reps; ++i) {
                    key(Qt::Key_A, Qt::ControlModifier);
                    key(Qt::Key_Backspace);
                    for (const QChar c : prefix)
                        type(c);
                    m.add(timedRun(
                        popup->results()->viewport(), [&] { type(q.typed.back()); },
                        [&] {
                            return popup->field()->text() == q.typed && popup->results()->count() > 0
                                && (popup->results()->item(0)->flags() & Qt::ItemIsEnabled);
                        }));
                }
                *notes += QStringLiteral("Search \"%1\": %2 results.\n")
                              .arg(q.typed)
                              .arg(popup->results()->count());
            }
            key(Qt::Key_Escape);
            settle();
        }
    }

    if (run.wants("zoom")) {
        clickRow(NeighbourRow);
        clickRow(LargestRow);
        settle();
        PaneZoom *zoom = Form1->zoomOf(pane);
        for (const bool atEnd : {false, true}) {
            if (!run.wantsPart(atEnd ? "end" : "start"))
                continue;
            const QString where = atEnd ? QStringLiteral("at its end") : QStringLiteral("at its start");
            auto &in =
                out.emplace_back(Measure(QStringLiteral("5. zoom in (Ctrl+=), entry 98 %1").arg(where)));
            auto &outOf =
                out.emplace_back(Measure(QStringLiteral("5. zoom out (Ctrl+-), entry 98 %1").arg(where)));
            // In the pane (F6 from the list), Ctrl+Home or Ctrl+End as a reader goes there.
            if (QApplication::focusWidget() != pane)
                key(Qt::Key_F6);
            key(atEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
            settle();
            if (QApplication::focusWidget() != pane || (pane->textCursor().atEnd() != atEnd)) {
                *notes += QStringLiteral("Could not go to the %1 of entry 98: zoom there not measured.\n")
                              .arg(atEnd ? QLatin1String("end") : QLatin1String("start"));
                continue;
            }
            for (int i = 0; i < run.reps; ++i) {
                const int from = zoom->percent();
                in.add(timedRun(
                    pane->viewport(), [] { key(Qt::Key_Equal, Qt::ControlModifier); },
                    [&] { return zoom->percent() == from + PaneZoom::Step; }));
                outOf.add(timedRun(
                    pane->viewport(), [] { key(Qt::Key_Minus, Qt::ControlModifier); },
                    [&] { return zoom->percent() == from; }));
            }
        }
        key(Qt::Key_0, Qt::ControlModifier);
        settle();
    }

    if (run.wants("script")) {
        if (!traditionalDisplayAvailable()) {
            *notes +=
                QStringLiteral("Built without the Traditional editions: script switching not measured.\n");
        } else {
            clickRow(NeighbourRow);
            clickRow(LargestRow);
            settle();
            ScriptDisplay *scripts = Form1->scriptDisplay();
            const std::pair<Script, const char *> steps[] = {
                {Script::Taiwan, "Simplified to Taiwan"},
                {Script::HongKong, "Taiwan to Hong Kong"},
                {Script::Simplified, "Hong Kong to Simplified"},
            };
            const auto nextScript = [] { key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); };
            if (run.wantsPart("switch")) {
                // The first round opens each script's edition: counted apart.
                std::vector<Measure *> first, switches;
                for (const auto &step : steps)
                    first.push_back(&out.emplace_back(
                        Measure(QStringLiteral("6. Ctrl+Shift+T, %1, entry 98 shown, first in the session")
                                    .arg(QLatin1String(step.second)))));
                for (const auto &step : steps)
                    switches.push_back(
                        &out.emplace_back(Measure(QStringLiteral("6. Ctrl+Shift+T, %1, entry 98 shown")
                                                      .arg(QLatin1String(step.second)))));
                for (int i = 0; i <= run.reps; ++i)
                    for (size_t s = 0; s < std::size(steps); ++s)
                        (i == 0 ? first : switches)[s]->add(timedRun(pane->viewport(), nextScript, [&] {
                            return scripts->script() == steps[s].first;
                        }));
            }
            key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
            settle();
            if (scripts->script() == Script::Taiwan && run.wantsPart("taiwan")) {
                auto &taiwan = out.emplace_back(Measure(
                    QStringLiteral("6. choose entry 98 from entry 97 in Taiwan script, list click"), &floor));
                for (int i = 0; i < run.reps; ++i) {
                    clickRow(NeighbourRow);
                    taiwan.add(timedRun(
                        pane->viewport(), [] { clickRow(LargestRow); }, [] { return showing(LargestRow); }));
                    timeFloor();
                }
            }
            Form1->showScript(Script::Simplified);
            settle();
        }
    }
    return out;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').mid(0, 3).join(' '))
                                       : QString();
}

int measureAndReport(const Run &run, bool header)
{
    if (!QTest::qWaitForWindowExposed(Form1)) {
        std::fprintf(stderr, "velmora-actions: the window was never exposed\n");
        return 1;
    }
    // The floor: a bare pane of the reading pane's size and font, in a window
    // of its own beside the reader's.
    QPlainTextEdit bare;
    bare.setFont(Form1->Memo1->font());
    bare.resize(Form1->Memo1->size());
    bare.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.setAttribute(Qt::WA_ShowWithoutActivating);
    // Left of the reader where there is room, else right of it; on the screen either way.
    const QRect reader = Form1->frameGeometry();
    const int left = reader.left() - bare.width() - 10;
    bare.move(left >= 0 ? left : reader.right() + 10, reader.top());
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare))
        return 1;
    if (!Form1->screen()->geometry().contains(bare.frameGeometry()))
        std::fputs("velmora-actions: the floor's pane reaches past the screen; a larger Xvfb fits it\n",
                   stderr);
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) {
        std::fprintf(stderr,
                     "velmora-actions: the window never became active; its keys would not reach it\n");
        return 1;
    }

    const QString loadBefore = loadAverage();
    QString notes;
    const std::deque<Measure> all = measureAll(run, bare, &notes);
    const double scale = Form1->devicePixelRatioF();

    if (header) {
        std::printf("| action | scale | median | worst | floor | ratio | goal 16.7 ms |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
    }
    QString cpu;
    for (const Measure &m : all) {
        if (m.ms.empty() && m.failed == 0)
            continue; // not run
        if (m.ms.empty()) {
            std::printf("| %s | %g | no paint | no paint | | | missed (%d of %d never painted) |\n",
                        qPrintable(m.action), scale, m.failed, m.failed);
            continue;
        }
        const double med = median(m.ms), top = worst(m.ms);
        QString floorCell, ratioCell;
        if (m.floor && !m.floor->ms.empty()) {
            const double f = median(m.floor->ms);
            floorCell = QStringLiteral("%1 ms").arg(f, 0, 'f', 2);
            ratioCell = QString::number(med / f, 'f', 1);
        }
        QString goal = top <= FrameMs ? QStringLiteral("met") : QStringLiteral("missed");
        if (m.failed)
            goal += QStringLiteral(" (%1 of %2 not counted: no paint or no effect)")
                        .arg(m.failed)
                        .arg(m.failed + m.ms.size());
        std::printf("| %s | %g | %.2f ms | %.2f ms | %s | %s | %s |\n", qPrintable(m.action), scale, med, top,
                    qPrintable(floorCell), qPrintable(ratioCell), qPrintable(goal));
        // Which timing was the worst: the first is often the one that warms a cache.
        const auto worstAt = std::max_element(m.ms.begin(), m.ms.end()) - m.ms.begin() + 1;
        const size_t w = size_t(worstAt - 1);
        cpu += QStringLiteral("| %1 | %2 | %3 ms | %4 ms | %5 ms | %6 of %7: %8 ms, %9 ms of it waiting |\n")
                   .arg(m.action)
                   .arg(scale)
                   .arg(median(m.cpuMs), 0, 'f', 2)
                   .arg(worst(m.cpuMs), 0, 'f', 2)
                   .arg(median(m.queuedMs), 0, 'f', 2)
                   .arg(worstAt)
                   .arg(m.ms.size())
                   .arg(m.ms[w], 0, 'f', 2)
                   .arg(m.queuedMs[w], 0, 'f', 2);
    }
    std::fflush(stdout);
    QFile cpuFile(run.cpuRows);
    if (!run.cpuRows.isEmpty() && cpuFile.open(QIODevice::Append | QIODevice::Text))
        cpuFile.write(cpu.toUtf8());
    std::fprintf(stderr,
                 "scale %g: platform %s, screen %dx%d, reading pane %dx%d, %d timings each, load average %s "
                 "before and %s after\n%s",
                 scale, qPrintable(QGuiApplication::platformName()), Form1->screen()->size().width(),
                 Form1->screen()->size().height(), Form1->Memo1->width(), Form1->Memo1->height(), run.reps,
                 qPrintable(loadBefore), qPrintable(loadAverage()), qPrintable(notes));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Real painting and real window-system input: X, never offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("velmora-actions: no X display; run it through bench/actions.sh BUILD_DIR\n", stderr);
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    PaintClock app(argc, argv);
    monotonic.start();
    Run run;
    bool header = true;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-header"))
            header = false;
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            run.only = args[++i];
        else if (args[i] == QLatin1String("--reps") && i + 1 < args.size())
            run.reps = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--cpu-rows") && i + 1 < args.size())
            run.cpuRows = args[++i];
        else if (args[i] == QLatin1String("--wait-ms") && i + 1 < args.size())
            noPaintAfterMs = qMax(1, args[++i].toInt()); // longer under a profiler
    }

    // As main() starts the reader; the measuring runs inside its event loop.
    Application::startUp();
    Application::createForm(Form1);
    const std::unique_ptr<TForm1> form(Form1);
    int result = 0;
    QTimer::singleShot(0, Form1, [&] {
        result = measureAndReport(run, header);
        QCoreApplication::exit(result);
    });
    Application::run(Form1);
    Form1 = nullptr;
    return result;
}
