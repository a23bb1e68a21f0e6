// F1 in every kind of window opens that window's own help page: a table of the window classes and
// their topics, each window opened in the frame (or run as the dialog it is) and F1 pressed where
// the user's focus is.

#include "coefficients/import_window.h"
#include "database/search.h"
#include "equilibrium/equilibrium_window.h"
#include "fixture_db.h"
#include "phase/measurements_dialog.h"
#include "phase/phase_diagram_window.h"
#include "phase/transition_chooser.h"
#include "plots/graph_window.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/table_window.h"
#include "plots/target_chooser.h"
#include "reactions/reaction_window.h"
#include "shell/element_selection_window.h"
#include "shell/main_frame.h"
#include "shell/search_results_window.h"
#include "shell/welcome_window.h"
#include "element_reference/element_window.h"
#include "substance_info/comparison_window.h"
#include "substance_info/data_editing_window.h"
#include "substance_info/formula_editor.h"
#include "substance_info/information_window.h"
#include "tools/calculator_window.h"
#include "tools/substance_chooser.h"
#include "tools/vapour_pressure_window.h"
#include "when_modal.h"
#include "widgets/error_report.h"
#include "widgets/help_viewer.h"
#include "widgets/keypad.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using namespace termika;
using namespace termika::testing;

namespace {

// Every substance built here differs only in formula, element pairs and state; the other fields
// and the single constant-Cp polynomial are the same for all.
FixtureSubstance Sub(const char* formula, std::vector<std::pair<int, int>> elements, uint8_t state = kStateGas)
{
    return { formula, std::move(elements), state, "", "", 1, 1, { ConstantCpPoly(300, 1000, 30, 300, 0, 100) } };
}

} // namespace

// Each data row opens one window, presses F1 there and compares the page the frame's help viewer
// then shows with "<topic>.html".
class KeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    // Members are destroyed in reverse order, so the frame goes before env_, which it was built
    // from, and the settings file env_ points to outlives env_.
    std::unique_ptr<IniFile> ini_;
    std::unique_ptr<Environment> env_;
    std::unique_ptr<MainFrame> frame_;

    // Builds a fresh temporary directory, databases, settings, environment and frame for each row,
    // then fills FoundSubstances by a search.
    void MakeFrame()
    {
        dir_ = std::make_unique<TempDir>();
        // The search at the end must yield at least two substances, which the test checks, because
        // the comparison row opens At(0) and At(1).
        WriteDatabase(dir_->Path(), 0, { Sub("H2O", { { 1, 2 }, { 8, 1 } }) });
        WriteDatabase(dir_->Path(), 1, { Sub("H2O", { { 1, 2 }, { 8, 1 } }), Sub("O2", { { 8, 2 } }) });
        ini_ = std::make_unique<IniFile>(dir_->Path() / "termika.ini");
        env_ = std::make_unique<Environment>();
        env_->Settings = ini_.get();
        env_->Databases = DatabaseSet(dir_->Path());
        env_->DataDir = TERMIKA_SOURCE_DATA_DIR;
        // Help pages come from the source tree, so the expected page name must exist there as
        // "<topic>.html".
        env_->HelpDir = QStringLiteral(TERMIKA_SOURCE_DATA_DIR "/help");
        frame_ = std::make_unique<MainFrame>(*env_);
        // FoundSubstances is global, which is why init and cleanup both clear it.
        SearchSubstances(env_->Databases, SelectionFromText("\x01\x08"), DatabaseMask(0b0011), FoundSubstances);
    }

    // Returns the inner widget, not the QMdiSubWindow, so the caller can find the subwindow
    // through parentWidget() as the test does.
    QWidget* InFrame(QWidget* w)
    {
        frame_->Mdi->addSubWindow(w)->show();
        return w;
    }

    // The child windows of the frame, by the name of the test's row.
    QWidget* OpenChild(const QString& which)
    {
        MainFrame& f = *frame_;
        // A map of lambdas, so only the named window is created; each lambda casts to QWidget* so
        // that all of them share one return type.
        const std::map<QString, std::function<QWidget*()>> open {
            { QStringLiteral("search results"), [&] { return static_cast<QWidget*>(f.OpenResults()); } },
            { QStringLiteral("calculator"), [&] { return static_cast<QWidget*>(f.OpenCalculator()); } },
            { QStringLiteral("reaction"), [&] { return static_cast<QWidget*>(f.OpenReaction()); } },
            { QStringLiteral("equilibrium"), [&] { return static_cast<QWidget*>(f.OpenEquilibrium()); } },
            { QStringLiteral("import"), [&] { return static_cast<QWidget*>(f.OpenImport()); } },
            { QStringLiteral("comparison"),
                [&] {
                    return static_cast<QWidget*>(
                        OpenComparisonWindow(FoundSubstances.At(0), FoundSubstances.At(1), f.Mdi));
                } },
            { QStringLiteral("vapour"), [&] { return static_cast<QWidget*>(f.OpenVapour()); } },
            { QStringLiteral("graph"), [&] { return InFrame(new GraphWindow(f.ForGraphs())); } },
            { QStringLiteral("table"), [&] { return InFrame(new TableWindow(f.ForTables())); } },
            { QStringLiteral("phase diagram"), [&] { return static_cast<QWidget*>(f.OpenDiagram()); } },
            { QStringLiteral("information"),
                [&] { return static_cast<QWidget*>(OpenInformationWindow(FoundSubstances.At(0), f.Mdi)); } },
        };
        const auto it = open.find(which);
        // An unknown name gives nullptr, which makes QVERIFY2 fail and report the name.
        return it == open.end() ? nullptr : it->second();
    }

    // The dialogs, run modal as the program runs them.
    QDialog* Dialog(const QString& which)
    {
        MainFrame& f = *frame_;
        // Holds the frame's existing dialog members rather than new ones; a name missing here
        // makes the test fall through to OpenChild.
        const std::map<QString, QDialog*> dialogs {
            { QStringLiteral("element selection"), f.Selection },
            { QStringLiteral("substance chooser"), f.SubstancePicker },
            { QStringLiteral("graph chooser"), f.GraphTarget },
            { QStringLiteral("interval"), f.Interval },
            { QStringLiteral("line properties"), f.LineProperties },
            { QStringLiteral("table chooser"), f.TableTarget },
            { QStringLiteral("table temperatures"), f.TableTemperatures },
            { QStringLiteral("separator"), f.SaveSeparator },
            { QStringLiteral("transition chooser"), f.TransitionPicker },
            { QStringLiteral("data editing"), f.DataEditing },
            { QStringLiteral("formula editor"), f.FormulaEdit },
            { QStringLiteral("element reference"), f.ElementReference },
        };
        const auto it = dialogs.find(which);
        return it == dialogs.end() ? nullptr : it->second;
    }

    // F1 where the focus is (the frame when nothing has it), as a user presses it.
    QString PressF1()
    {
        QWidget* at = QApplication::focusWidget();
        // The focus may still sit in a window that is hidden, for example after a dialog closes;
        // F1 then goes to the frame.
        if (!at || !at->window()->isVisible())
            at = frame_.get();
        QTest::sendKeyEvent(QTest::Click, at, Qt::Key_F1, QString(), Qt::NoModifier);
        // The page the viewer shows after the key, not a return value of a handler, is what the
        // row compares.
        return frame_->Help->CurrentPage();
    }

    // A window of its own beside the frame (not modal), given the focus.
    QString F1InOwnWindow(QWidget* w)
    {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        // A fixed text instead of a page makes the later QCOMPARE fail and show why.
        if (!QTest::qWaitForWindowActive(w))
            return QStringLiteral("not active");
        // Focus is set only after the window is active, so that PressF1 finds it in this window.
        w->setFocus();
        return PressF1();
    }

private slots:
    void init()
    {
        // Errors the program reports during a row go to an empty sink; cleanup resets the sink
        // with nullptr.
        SetErrorSink([](const QString&) {});
        FoundSubstances.ClearSubstances();
    }

    void cleanup()
    {
        // The frame is destroyed first, before the sink is reset and the results are cleared.
        frame_.reset();
        SetErrorSink(nullptr);
        FoundSubstances.ClearSubstances();
    }

    void f1OpensTheWindowsOwnPage_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("topic");
        // Several windows share a topic: "graph chooser", "interval" and "line properties" all
        // expect "5200.html".
        const std::pair<const char*, int> rows[] = {
            { "welcome", 3000 },
            { "element selection", 3100 },
            { "search results", 3100 },
            { "calculator", 3400 },
            { "reaction", 3500 },
            { "equilibrium", 3600 },
            { "import", 3700 },
            { "comparison", 3700 },
            { "keypad", 4200 },
            { "vapour", 4300 },
            { "substance chooser", 4400 },
            { "graph", 5100 },
            { "graph chooser", 5200 },
            { "interval", 5200 },
            { "line properties", 5200 },
            { "table", 5300 },
            { "table chooser", 5300 },
            { "table temperatures", 5300 },
            { "separator", 5300 },
            { "phase diagram", 6200 },
            { "transition chooser", 6200 },
            { "measured points", 6200 },
            { "information", 7100 },
            { "data editing", 7300 },
            { "formula editor", 7300 },
            { "element reference", 8100 },
        };
        // The row name is the window name itself, and the test matches that text to choose how to
        // open the window.
        for (const auto& [window, topic] : rows)
            QTest::newRow(window) << QString::fromUtf8(window) << topic;
    }
    void f1OpensTheWindowsOwnPage()
    {
        QFETCH(QString, window);
        QFETCH(int, topic);
        // Each row builds its own frame because cleanup destroyed the previous one.
        MakeFrame();
        QVERIFY(FoundSubstances.Count() >= 2);
        frame_->show();
        // The frame must be the active window before any F1, or the key press may not reach it.
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        const QString expected = QString::number(topic) + QStringLiteral(".html");
        QString shown;
        // Welcome, keypad and measured points are top-level windows of their own, neither MDI
        // children nor modal dialogs, so they are checked before the dialog and child tables.
        if (window == QStringLiteral("welcome")) {
            shown = F1InOwnWindow(frame_->Welcome);
        } else if (window == QStringLiteral("keypad")) {
            shown = F1InOwnWindow(frame_->NumberPad);
        } else if (window == QStringLiteral("measured points")) {
            auto* diagram = frame_->OpenDiagram();
            QVERIFY(diagram);
            shown = F1InOwnWindow(diagram->OpenMeasurements());
        } else if (QDialog* dialog = Dialog(window)) {
            // exec() blocks, so the handler is registered first; it runs inside the dialog's loop,
            // presses F1 where the dialog's focus is, then reject() ends exec.
            WhenModal(this, [this, &shown](QWidget* modal) {
                shown = PressF1();
                qobject_cast<QDialog*>(modal)->reject();
            });
            dialog->exec();
        } else {
            // Opening a child may move activation, so the frame is activated again and the
            // subwindow selected and checked, which lets F1 reach that subwindow.
            QWidget* w = OpenChild(window);
            QVERIFY2(w, qPrintable(window));
            auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            QVERIFY(sub);
            frame_->activateWindow();
            QApplication::setActiveWindow(frame_.get());
            QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
            frame_->Mdi->setActiveSubWindow(sub);
            QCOMPARE(frame_->Mdi->activeSubWindow(), sub);
            shown = PressF1();
        }
        QCOMPARE(shown, expected);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(KeysTest)
#include "keys_test.moc"
