// A seeded monkey over the whole program: from the frame on a temporary copy of the shipped data
// and an empty user database, thousands of random but valid actions (menu items, buttons, clicks,
// typing, double clicks on grids, drags over plots, keys with modifiers and function keys), modal
// dialogs and message boxes answered as they come. Its user database is a copy of the shipped one,
// so that the comparison window opens; its open choosers are offered the coefficient
// files of the tests, so that the import window reads them; its save choosers a named pipe too. No action may crash the program, throw out of an event handler, stall the event
// loop for more than 2 s or change a shipped database file. A failure prints the seed and the
// last 50 actions; MONKEY_SEEDS (e.g. "7" or "1-40") and MONKEY_ACTIONS replay or lengthen a run.

#include "database/database_files.h"
#include "database/substance.h"
#include "fixture_db.h"
#include "foundation/settings.h"
#include "foundation/units.h"
#include "shell/application.h"
#include "shell/environment.h"
#include "shell/main_frame.h"
#include "shell/welcome_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>
#include <qcustomplot.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

using namespace termika;
using namespace termika::testing;
namespace fs = std::filesystem;

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace {

const fs::path kShipped = TERMIKA_SOURCE_DATA_DIR;
const char* const kShippedFiles[] = { "file_1a.bas", "file_2a.bas", "file_3a.bas", "element.bas", "izotop.bas" };

// The last actions, kept where a signal handler can print them without allocating.
struct ActionLog {
    static constexpr int kKept = 50;
    char lines[kKept][240] {};
    std::atomic<long> count { 0 };
    std::atomic<unsigned long long> seed { 0 };
    unsigned long long firstSeed = 0; //!< the run's first seed: window numbers carry over between seeds
    long actions = 0;

    void Add(const QString& text)
    {
        const long n = count.load();
        const QByteArray utf8 = QStringLiteral("%1: %2").arg(n + 1).arg(text).toUtf8().left(238);
        char* line = lines[n % kKept];
        std::memcpy(line, utf8.constData(), static_cast<std::size_t>(utf8.size()));
        line[utf8.size()] = 0;
        count.store(n + 1);
        if (verbose)
            std::fprintf(stderr, "%s\n", line);
    }
    bool verbose = false;

    // Async-signal-safe: write(2) only.
    void Print(const char* why) const
    {
        char head[160];
        const int len = std::snprintf(head, sizeof head, "\nMONKEY FAILURE (%s): seed %llu after %ld actions; the last %d:\n",
            why, seed.load(), count.load(), kKept);
        (void)!::write(2, head, static_cast<std::size_t>(len));
        const long n = count.load();
        for (long i = std::max(0L, n - kKept); i < n; ++i) {
            const char* line = lines[i % kKept];
            (void)!::write(2, line, std::strlen(line));
            (void)!::write(2, "\n", 1);
        }
        // The same seeds from the run's first on, so that every process-wide counter (the window
        // numbers) stands as it stood, and the same number of actions a seed.
        const int tailLen = std::snprintf(head, sizeof head,
            "Replay: MONKEY_SEEDS=%llu-%llu MONKEY_ACTIONS=%ld MONKEY_VERBOSE=1 build/tests/monkey_tests\n", firstSeed,
            seed.load(), actions);
        (void)!::write(2, head, static_cast<std::size_t>(tailLen));
    }
};

ActionLog gLog;

void OnFatalSignal(int sig)
{
    gLog.Print(sig == SIGSEGV ? "SIGSEGV" : sig == SIGABRT ? "SIGABRT" : sig == SIGFPE ? "SIGFPE" : "signal");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void InstallReporters()
{
    for (int sig : { SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL })
        std::signal(sig, OnFatalSignal);
    std::set_terminate([] {
        gLog.Print("uncaught exception");
        std::abort();
    });
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback([] { gLog.Print("sanitizer report"); });
}

// Fails the run when the event loop does not come back within the limit.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit)
        : limit_(limit)
        , thread_([this] { Watch(); })
    {
    }
    ~Watchdog()
    {
        stop_ = true;
        thread_.join();
    }
    void Beat() { beat_ = Now(); }

private:
    static long long Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Watch()
    {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (Now() - beat_ > limit_.count()) {
                gLog.Print("event loop stalled");
                std::_Exit(3);
            }
        }
    }
    std::chrono::milliseconds limit_;
    std::atomic<long long> beat_ { Now() };
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

QString Describe(const QWidget* w)
{
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    const QWidget* top = w->window();
    return QStringLiteral("%1 '%2' (%3) in '%4'")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, w->objectName(), top ? top->windowTitle() : QString());
}

class Monkey : public QObject {
public:
    Monkey(unsigned long long seed, long actions, MainFrame& frame, fs::path tmp, Watchdog& dog)
        : rng_(seed)
        , actions_(actions)
        , frame_(frame)
        , tmp_(std::move(tmp))
        , dog_(dog)
    {
    }

    void Run()
    {
        QTimer::singleShot(0, this, [this] { Step(); });
        while (!done_) {
            dog_.Beat();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

private:
    int Pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <class T>
    T* PickOf(const QList<T*>& list)
    {
        return list.isEmpty() ? nullptr : list[Pick(int(list.size()))];
    }

    // Timers of the program run on the monkey's clock, not the wall clock: each action counts as
    // kActionMs, so a timer fires after the same actions in every run of a seed whatever the
    // machine's speed. A started timer is stopped at once and fired here when it is due.
    static constexpr int kActionMs = 50;
    void AdvanceTimers()
    {
        QList<QTimer*> timers;
        for (QWidget* w : QApplication::topLevelWidgets())
            timers += w->findChildren<QTimer*>();
        for (QTimer* t : timers) {
            if (t->isActive() && t->interval() > 0) { // started (again) since the last action
                t->stop();
                due_[t] = performed_ + std::max(1, t->interval() / kActionMs);
                // Once a timer: Qt::UniqueConnection does not work with a lambda (it made no
                // connection at all, and a timer gone with its window stayed due).
                if (watched_.insert(t).second)
                    QObject::connect(t, &QObject::destroyed, this, [this, t] {
                        due_.erase(t);
                        watched_.erase(t);
                    });
            }
        }
        std::vector<QTimer*> fire;
        for (const auto& [t, at] : due_)
            if (at <= performed_)
                fire.push_back(t);
        std::sort(fire.begin(), fire.end(), [this](QTimer* a, QTimer* b) { return due_[a] < due_[b]; });
        for (QTimer* t : fire) {
            if (!due_.count(t))
                continue; // gone with an earlier one's window
            due_.erase(t);
            gLog.Add(QStringLiteral("timer of %1 fires").arg(QString::fromLatin1(t->parent() ? t->parent()->metaObject()->className() : "?")));
            QMetaObject::invokeMethod(t, "timeout");
        }
    }

    void Step()
    {
        if (done_)
            return;
        dog_.Beat();
        if (performed_ >= actions_) {
            // Done: every popup and modal dialog closed, so the loops they run come back.
            if (QWidget* p = QApplication::activePopupWidget())
                p->close();
            else if (QWidget* m = QApplication::activeModalWidget()) {
                // done(), not reject(): a window that asks before it closes would ask forever.
                if (auto* d = qobject_cast<QDialog*>(m))
                    d->done(QDialog::Rejected);
                else
                    m->close();
            } else {
                done_ = true;
                return;
            }
            QTimer::singleShot(0, this, [this] { Step(); });
            return;
        }
        // The next step is due before this one acts: an action that opens a modal dialog keeps the
        // monkey going inside the dialog's own loop.
        QTimer::singleShot(0, this, [this] { Step(); });
        AdvanceTimers(); // after the next step is due: a timer may open a modal dialog
        ++performed_;
        const long before = gLog.count;
        Act();
        if (gLog.count == before)
            gLog.Add(QStringLiteral("(nothing of that kind to act on)"));
    }

    // The window the user can act on: a popup, a modal dialog, or a top-level window.
    QWidget* Target()
    {
        if (QWidget* p = QApplication::activePopupWidget())
            return p;
        if (QWidget* m = QApplication::activeModalWidget())
            return m;
        // The application keeps its top-level windows in a set: put them in an order of their own,
        // and leave out tool tips, which come and go with the wall clock.
        QList<QWidget*> tops;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &frame_ && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip)
                tops << w;
        std::sort(tops.begin(), tops.end(), [](QWidget* a, QWidget* b) {
            const auto key = [](QWidget* w) {
                return std::make_tuple(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->windowTitle());
            };
            return key(a) < key(b);
        });
        if (!tops.isEmpty() && Chance(0.1))
            return PickOf(tops);
        return &frame_;
    }

    void Act()
    {
        QWidget* root = Target();
        if (auto* box = qobject_cast<QMessageBox*>(root)) {
            QAbstractButton* b = PickOf(box->buttons());
            gLog.Add(QStringLiteral("message box '%1': %2").arg(box->text().left(60), b ? b->text() : QStringLiteral("close")));
            if (b)
                b->click();
            else
                box->reject();
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(root)) {
            if (Chance(0.7)) {
                // An open chooser is offered a coefficient file now and then (the import window reads
                // it), a save chooser a named pipe (nothing may wait for its other end).
                const bool open = files->acceptMode() == QFileDialog::AcceptOpen;
                static const char* const kCoefficientFiles[] = { "gri30_thermo.dat", "shomate_nist.txt" };
                const fs::path path = open && Chance(0.5)
                    ? fs::path(TERMIKA_TEST_DATA_DIR) / kCoefficientFiles[Pick(int(std::size(kCoefficientFiles)))]
                    : !open && Chance(0.15) ? tmp_ / "monkey-pipe"
                                            : tmp_ / ("monkey" + std::to_string(Pick(5)));
                const QString name = QString::fromStdString(path.string());
                gLog.Add(QStringLiteral("file dialog: ") + name);
                files->selectFile(name);
                static_cast<QDialog*>(files)->accept(); // QFileDialog::accept, with its checks
            } else {
                gLog.Add(QStringLiteral("file dialog: cancel"));
                files->reject();
            }
            return;
        }
        if (auto* print = qobject_cast<QPrintDialog*>(root)) {
            gLog.Add(QStringLiteral("print dialog: cancel"));
            print->reject();
            return;
        }
        if (auto* menu = qobject_cast<QMenu*>(root)) {
            QList<QAction*> enabled;
            for (QAction* a : menu->actions())
                if (a->isEnabled() && !a->isSeparator() && a->isVisible())
                    enabled << a;
            QAction* a = Chance(0.7) ? PickOf(enabled) : nullptr;
            gLog.Add(QStringLiteral("popup menu: ") + (a ? a->text() : QStringLiteral("close")));
            if (a)
                a->trigger();
            menu->close();
            return;
        }
        if (root->windowFlags().testFlag(Qt::Popup) && Chance(0.2)) {
            gLog.Add(QStringLiteral("popup: close ") + Describe(root));
            root->close();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(root); dialog && Chance(0.12)) {
            gLog.Add(QStringLiteral("dialog: Esc in '%1'").arg(dialog->windowTitle()));
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }

        QList<QWidget*> widgets;
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0)
                widgets << w;
        switch (Pick(10)) {
        case 0:
        case 1:
        case 2:
            ClickButton(widgets);
            break;
        case 3:
            if (root == &frame_)
                MenuItem();
            else
                ClickButton(widgets);
            break;
        case 4:
        case 5:
            Type(widgets);
            break;
        case 6:
            ClickSomewhere(widgets, false);
            break;
        case 7:
            DoubleClickCell(widgets);
            break;
        case 8:
            Drag(widgets);
            break;
        default:
            KeyOrChoice(root, widgets);
            break;
        }
    }

    void ClickButton(const QList<QWidget*>& widgets)
    {
        // Buttons with a word on them ("Готово", "Стандартные величины") lead on to other windows;
        // a table of element keys would otherwise take nearly every click.
        QList<QAbstractButton*> buttons, worded;
        for (QWidget* w : widgets)
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                buttons << b;
                if (b->text().size() >= 3)
                    worded << b;
            }
        if (QAbstractButton* b = PickOf(!worded.isEmpty() && Chance(0.6) ? worded : buttons)) {
            gLog.Add(QStringLiteral("click ") + Describe(b));
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }

    void MenuItem()
    {
        QList<QAction*> items;
        std::function<void(QMenu*)> collect = [&](QMenu* m) {
            if (!m->isEnabled())
                return;
            for (QAction* a : m->actions()) {
                if (a->menu())
                    collect(a->menu());
                else if (a->isEnabled() && !a->isSeparator() && a != frame_.ActExit)
                    items << a;
            }
        };
        for (QAction* a : frame_.menuBar()->actions())
            if (a->menu() && a->isVisible())
                collect(a->menu());
        if (QAction* a = PickOf(items)) {
            gLog.Add(QStringLiteral("menu item '%1'").arg(a->text()));
            a->trigger();
        }
    }

    QString RandomText()
    {
        static const char* const pieces[] = { "0", "1", "2", "5", "9", "12", "298,15", "1000", "3.5", ",", ".", "-", "+",
            "E", "e-5", "1E308", "*", "/", "^", "(", ")", " ", "T", "R", "H2O_1", "O2_1", ".Cp", ".S", ".H", ".G", ".Ф",
            "EXP(", "LN(", "SQRT(", "Fe", "O", "H", "Н", "ж", "я", "x", "_", "[к]", "%", "\"", "'", "\\" };
        QString t;
        for (int n = 1 + Pick(6); n > 0; --n)
            t += QString::fromUtf8(pieces[Pick(int(std::size(pieces)))]);
        return t;
    }

    void Type(const QList<QWidget*>& widgets)
    {
        QList<QWidget*> fields;
        for (QWidget* w : widgets) {
            if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly())
                fields << w;
            else if (auto* s = qobject_cast<QAbstractSpinBox*>(w); s && !s->isReadOnly())
                fields << w;
            else if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && !p->isReadOnly())
                fields << w;
            else if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->isReadOnly())
                fields << w;
        }
        QWidget* w = PickOf(fields);
        if (!w)
            return;
        const QString text = RandomText();
        gLog.Add(QStringLiteral("type '%1' into %2").arg(text, Describe(w)));
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w); e && Chance(0.5))
            e->selectAll();
        TypeText(w, text);
        if (Chance(0.3))
            QTest::keyClick(w, Qt::Key_Return);
    }

    // Keys as a keyboard sends them; QTest's own typing takes Latin letters only.
    static void TypeText(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(w, c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }

    QPoint RandomPoint(const QWidget* w) { return QPoint(Pick(w->width()), Pick(w->height())); }

    void ClickSomewhere(const QList<QWidget*>& widgets, bool right)
    {
        if (QWidget* w = PickOf(widgets)) {
            const QPoint p = RandomPoint(w);
            gLog.Add(QStringLiteral("%1 click at %2,%3 on %4").arg(right ? QStringLiteral("right") : QStringLiteral("left")).arg(p.x()).arg(p.y()).arg(Describe(w)));
            if (right) {
                QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
                QApplication::sendEvent(w, &e);
            } else {
                QTest::mouseClick(w, Qt::LeftButton, {}, p);
            }
        }
    }

    void DoubleClickCell(const QList<QWidget*>& widgets)
    {
        QList<QAbstractItemView*> views;
        for (QWidget* w : widgets)
            if (auto* v = qobject_cast<QAbstractItemView*>(w);
                v && !qobject_cast<QHeaderView*>(w) && v->model() && v->model()->rowCount() > 0)
                views << v;
        QAbstractItemView* v = PickOf(views);
        if (!v)
            return;
        const QModelIndex index = v->model()->index(Pick(v->model()->rowCount()), Pick(std::max(1, v->model()->columnCount())));
        const QRect r = v->visualRect(index);
        gLog.Add(QStringLiteral("double click row %1 column %2 of %3").arg(index.row()).arg(index.column()).arg(Describe(v)));
        if (r.isValid() && v->viewport()->rect().intersects(r)) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        }
    }

    void Drag(const QList<QWidget*>& widgets)
    {
        QList<QWidget*> plots;
        for (QWidget* w : widgets)
            if (qobject_cast<QCustomPlot*>(w))
                plots << w;
        QWidget* w = PickOf(plots);
        if (!w) {
            ClickSomewhere(widgets, true);
            return;
        }
        const QPoint a = RandomPoint(w), b = RandomPoint(w);
        gLog.Add(QStringLiteral("drag %1,%2 -> %3,%4 over %5").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()).arg(Describe(w)));
        QTest::mousePress(w, Qt::LeftButton, {}, a);
        for (int i = 1; i <= 4; ++i) {
            QMouseEvent move(QEvent::MouseMove, a + (b - a) * i / 4, w->mapToGlobal(a + (b - a) * i / 4), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, b);
    }

    void KeyOrChoice(QWidget* root, const QList<QWidget*>& widgets)
    {
        if (Chance(0.4)) {
            QList<QWidget*> choices;
            for (QWidget* w : widgets)
                if (qobject_cast<QComboBox*>(w) || qobject_cast<QTabBar*>(w))
                    choices << w;
            if (QWidget* w = PickOf(choices)) {
                if (auto* c = qobject_cast<QComboBox*>(w); c && c->count() > 0) {
                    const int i = Pick(c->count());
                    gLog.Add(QStringLiteral("choose item %1 of %2").arg(i).arg(Describe(c)));
                    c->setCurrentIndex(i);
                } else if (auto* t = qobject_cast<QTabBar*>(w); t && t->count() > 0) {
                    const int i = Pick(t->count());
                    gLog.Add(QStringLiteral("tab %1 of %2").arg(i).arg(Describe(t)));
                    t->setCurrentIndex(i);
                }
                return;
            }
        }
        // Plain keys, function keys and the program's shortcuts; never Ctrl+Q, which ends the program.
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = { { Qt::Key_Escape, {} },
            { Qt::Key_Return, {} }, { Qt::Key_Tab, {} }, { Qt::Key_Up, {} }, { Qt::Key_Down, {} },
            { Qt::Key_Delete, {} }, { Qt::Key_Backspace, {} }, { Qt::Key_Space, {} }, { Qt::Key_PageDown, {} },
            { Qt::Key_F1, {} }, { Qt::Key_F2, {} }, { Qt::Key_F3, {} }, { Qt::Key_F4, {} }, { Qt::Key_F5, {} },
            { Qt::Key_F6, {} }, { Qt::Key_F9, {} }, { Qt::Key_F10, {} }, { Qt::Key_F12, {} },
            { Qt::Key_W, Qt::ControlModifier }, { Qt::Key_S, Qt::ControlModifier }, { Qt::Key_C, Qt::ControlModifier },
            { Qt::Key_V, Qt::ControlModifier }, { Qt::Key_A, Qt::ControlModifier }, { Qt::Key_P, Qt::ControlModifier },
            { Qt::Key_F4, Qt::ControlModifier }, { Qt::Key_F6, Qt::ControlModifier }, { Qt::Key_Tab, Qt::ControlModifier },
            { Qt::Key_Tab, Qt::ShiftModifier }, { Qt::Key_Down, Qt::ShiftModifier }, { Qt::Key_End, Qt::ShiftModifier },
            { Qt::Key_Insert, Qt::ShiftModifier }, { Qt::Key_Insert, Qt::ControlModifier },
            { Qt::Key_Return, Qt::ControlModifier }, { Qt::Key_F, Qt::AltModifier }, { Qt::Key_Down, Qt::AltModifier } };
        const auto [key, modifiers] = keys[Pick(int(std::size(keys)))];
        QWidget* to = QApplication::focusWidget();
        if (!to || to->window() != root->window())
            to = root;
        gLog.Add(QStringLiteral("key %1 to %2").arg(QKeySequence(QKeyCombination(modifiers, key)).toString(), Describe(to)));
        QTest::keyClick(to, key, modifiers);
    }

    std::mt19937_64 rng_;
    std::map<QTimer*, long> due_; // the action at which each stopped timer fires
    std::set<QTimer*> watched_; // timers whose end is watched
    long actions_;
    long performed_ = 0;
    bool done_ = false;
    MainFrame& frame_;
    fs::path tmp_;
    Watchdog& dog_;
};

std::vector<unsigned long long> Seeds()
{
    const QByteArray env = qgetenv("MONKEY_SEEDS");
    if (env.isEmpty())
        return { 1, 2, 3 };
    const QList<QByteArray> range = env.split('-');
    const unsigned long long from = range[0].toULongLong();
    const unsigned long long to = range.size() > 1 ? range[1].toULongLong() : from;
    std::vector<unsigned long long> seeds;
    for (unsigned long long s = from; s <= to; ++s)
        seeds.push_back(s);
    return seeds;
}

long Actions()
{
    bool ok = false;
    const long n = qEnvironmentVariable("MONKEY_ACTIONS").toLong(&ok);
    return ok && n > 0 ? n : 1000;
}

} // namespace

class MonkeyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InstallReporters();
        // The offscreen platform's notes about what it cannot do would drown the report (and use up
        // Qt Test's allowance of warnings); the rest goes on to Qt Test's own handler.
        static QtMessageHandler qtest = nullptr;
        qtest = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& msg) {
            if (type == QtWarningMsg && msg.startsWith(QStringLiteral("This plugin does not support")))
                return;
            qtest(type, context, msg);
        });
    }

    void randomActionsNeitherCrashNorStallNorTouchTheShippedData()
    {
        const long actions = Actions();
        bool ok = false;
        const long stallMs = qEnvironmentVariable("MONKEY_STALL_MS").toLong(&ok);
        Watchdog dog(std::chrono::milliseconds(ok && stallMs > 0 ? stallMs : 2000));
        gLog.firstSeed = Seeds().front();
        gLog.actions = actions;
        for (const unsigned long long seed : Seeds()) {
            gLog.seed = seed;
            gLog.count = 0;
            TempDir data, user, work;
            for (const char* f : kShippedFiles)
                fs::copy_file(kShipped / f, data.Path() / f);
            fs::copy(kShipped / "help", data.Path() / "help", fs::copy_options::recursive);
            IniFile ini(user.Path() / "termika.ini");
            Environment env;
            env.Settings = &ini;
            env.Startup = LoadSettings(ini);
            env.Graph = LoadGraphSettings(ini);
            env.Databases = DatabaseSet(data.Path());
            env.HelpDir = QString::fromStdString((data.Path() / "help").string());
            env.DataDir = data.Path();
            // The user database a copy of the shipped one: every substance found has a partner of
            // its composition in another database, so that the comparison window opens.
            fs::create_directories(user.Path() / "db");
            for (auto file : { &DatabaseInfo::IndexFile, &DatabaseInfo::HeaderFile, &DatabaseInfo::PolyFile })
                fs::copy_file(kShipped / (Databases(1).*file), user.Path() / "db" / (Databases(0).*file));
            ::mkfifo((work.Path() / "monkey-pipe").c_str(), 0600);
            PlaceUserDatabase(env.Databases, user.Path() / "db");
            ApplyEnergyUnit(false);
            SetKelvin();
            {
                MainFrame frame(env);
                frame.show();
                frame.Welcome->show();
                Monkey(seed, actions, frame, work.Path(), dog).Run();
                dog.Beat();
            }
            FoundSubstances.ClearSubstances();
            for (const char* f : kShippedFiles)
                QVERIFY2(ReadBytes(data.Path() / f) == ReadBytes(kShipped / f),
                    qPrintable(QStringLiteral("seed %1 changed the shipped %2").arg(seed).arg(QLatin1String(f))));
            qInfo("seed %llu: %ld actions", seed, gLog.count.load());
        }
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_HASH_SEED", "0"); // Qt's hashes in the same order in every run
    // A long run takes longer than Qt Test's five minutes a test function; the watchdog guards
    // against a stall instead.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    gLog.verbose = qEnvironmentVariableIsSet("MONKEY_VERBOSE");

    QApplication app(argc, argv);
    SetUpApplication(app);
    MonkeyTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "monkey_test.moc"
