/*
 * Builds the program's main window: an MDI area for child windows, the menus and toolbar that open
 * them, and dialogs created once and kept for the whole run. Each Open function wraps a new form
 * through AddChild, which makes the sub-window delete itself on close and refreshes the menus
 * after it is destroyed. UpdateMenus enables the tools only when FoundSubstances is not empty, and
 * the substance search and unit settings only when no child is open. Activating a child merges its
 * own menu actions into the frame's bar. The frame keeps a reference to the Environment, which
 * must outlive it.
 */
#include "shell/main_frame.h"

#include "coefficients/import_window.h"
#include "database/substance.h"
#include "element_reference/element_window.h"
#include "equilibrium/equilibrium_window.h"
#include "foundation/units.h"
#include "phase/phase_diagram_window.h"
#include "phase/transition_chooser.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/target_chooser.h"
#include "reactions/reaction_window.h"
#include "shell/about_box.h"
#include "shell/element_selection_window.h"
#include "shell/keyboard.h"
#include "shell/search_results_window.h"
#include "shell/welcome_window.h"
#include "substance_info/data_editing_window.h"
#include "substance_info/formula_editor.h"
#include "substance_info/information_window.h"
#include "tools/substance_chooser.h"
#include "tools/vapour_pressure_window.h"
#include "widgets/help_viewer.h"
#include "widgets/keypad.h"
#include "widgets/mdi_placement.h"
#include "widgets/merged_menus.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace termika {

MainFrame::MainFrame(Environment& env, QWidget* parent)
    : QMainWindow(parent)
    , env_(env)
{
    setWindowTitle(QStringLiteral("Термика"));
    Mdi = new QMdiArea(this);
    // Scroll bars let a window moved out be scrolled back; without them the area would also ask
    // for the size of its largest window and grow the frame past the screen when tiling.
    Mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window closed hands the focus back to the one active before it, not to the oldest.
    Mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(Mdi);
    // Runs on every activation change, with w null when no child is active: it refreshes a results
    // list, strips the clashing shortcut, merges menus and recomputes which items are enabled.
    connect(Mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w)
            if (auto* results = dynamic_cast<SearchResultsWindow*>(w->widget()))
                results->FillList(); // a substance added meanwhile shows up
        if (w && w->systemMenu())
            // Its own menu's Ctrl+W would make the frame's "Закрыть окно" ambiguous, so neither worked.
            for (QAction* a : w->systemMenu()->actions())
                if (auto keys = a->shortcuts(); keys.removeAll(ActClose->shortcut()) > 0)
                    a->setShortcuts(keys);
        MergeMenus(w);
        UpdateMenus();
    });

    // Adds a menu item whose caption is decoded from UTF-8 and connects it to the callable with
    // the frame as context, so the connection ends when the frame is destroyed.
    const auto action = [this](QMenu* menu, const char* caption, auto&& slot) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    MenuFile = menuBar()->addMenu(QStringLiteral("&Файл"));
    ActImport = action(MenuFile, "&Импорт коэффициентов…", [this] { OpenImport(); });
    MenuFile->addSeparator();
    ActExit = action(MenuFile, "&Выход", [this] { close(); });
    ActExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    MenuChoice = menuBar()->addMenu(QStringLiteral("&Выбор веществ"));
    ActSubstances = action(MenuChoice, "&Термохимические св-ва веществ", [this] { ShowSelection(); });
    ActElements = action(MenuChoice, "&Свойства элементов", [this] { ShowElements(); });
    MenuTools = menuBar()->addMenu(QStringLiteral("&Инструменты"));
    ActResults = action(MenuTools, "&Результаты поиска", [this] { OpenResults(); });
    ActVapour = action(MenuTools, "&Давление насыщенных паров", [this] { OpenVapour(); });
    ActCalculator = action(MenuTools, "&Термодинамический калькулятор", [this] { OpenCalculator(); });
    ActReaction = action(MenuTools, "Р&еакция", [this] { OpenReaction(); });
    ActEquilibrium = action(MenuTools, "Р&авновесный состав", [this] { OpenEquilibrium(); });
    ActDiagram = action(MenuTools, "&Фазовая диаграмма", [this] { OpenDiagram(); });
    MenuWindows = menuBar()->addMenu(QStringLiteral("&Окна"));
    ActCascade = action(MenuWindows, "&каскадом", [this] { CascadeInside(Mdi); });
    ActTile = action(MenuWindows, "&мозаикой", [this] { TileInside(Mdi); });
    MenuWindows->addSeparator();
    ActClose = action(MenuWindows, "&Закрыть окно", [this] { Mdi->closeActiveSubWindow(); });
    ActClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    ActCloseAll = action(MenuWindows, "Закрыть &все окна", [this] { Mdi->closeAllSubWindows(); });
    MenuWindows->addSeparator();
    connect(MenuWindows, &QMenu::aboutToShow, this, [this] {
        // The window list: the open child windows after the fixed items.
        const auto actions = MenuWindows->actions();
        // Everything from kWindowListStart on is the previous window list; it is removed from the
        // menu and its actions are scheduled for deletion before the list is rebuilt.
        for (int i = kWindowListStart; i < actions.size(); ++i) {
            MenuWindows->removeAction(actions[i]);
            actions[i]->deleteLater();
        }
        int k = 1;
        for (QMdiSubWindow* w : Mdi->subWindowList()) {
            // The first nine get their number as the Alt letter.
            QAction* a
                = MenuWindows->addAction(QString::fromLatin1(k <= 9 ? "&%1 %2" : "%1 %2")
                                             .arg(k)
                                             .arg(w->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"))));
            ++k;
            a->setCheckable(true);
            // Example: with three children and the second active, the list reads "&1 …", "&2 …"
            // (checked), "&3 …"; a tenth child would get "10 …" with no mnemonic.
            a->setChecked(w == Mdi->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, w] { Mdi->setActiveSubWindow(w); });
        }
    });
    MenuSettings = menuBar()->addMenu(QStringLiteral("&Настройки"));
    ActJoule = action(MenuSettings, "&джоуль", [] { SetJoule(); });
    ActCalorie = action(MenuSettings, "&калория", [] { SetCalorie(); });
    MenuSettings->addSeparator();
    ActKelvin = action(MenuSettings, "&K", [] { SetKelvin(); });
    ActCelsius = action(MenuSettings, "°&C", [] { SetCelsius(); });
    for (QAction* a : { ActJoule, ActCalorie, ActKelvin, ActCelsius })
        a->setCheckable(true);
    // Each action group is exclusive by default, so exactly one energy unit and one temperature
    // scale stay checked; joule and kelvin start checked.
    auto* energy = new QActionGroup(this);
    energy->addAction(ActJoule);
    energy->addAction(ActCalorie);
    auto* temperature = new QActionGroup(this);
    temperature->addAction(ActKelvin);
    temperature->addAction(ActCelsius);
    ActJoule->setChecked(true);
    ActKelvin->setChecked(true);
    MenuHelp = menuBar()->addMenu(QStringLiteral("&Помощь"));
    ActHelp = action(MenuHelp, "&Вызов справки\tF1", [this] { ShowHelpTopic(0); });
    ActAbout = action(MenuHelp, "&О программе", [this] {
        About->exec();
        // The about box runs modally, and the menus are refreshed once it closes.
        UpdateMenus();
    });

    auto* bar = addToolBar(QStringLiteral("Инструменты"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    const auto tool = [this, bar](int n, const char* icon, const char* hint, auto&& slot) {
        auto* b = new QToolButton(bar);
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        // ToolButtons is indexed by the number passed here, not by position on the bar: help is 7
        // although it follows 8 and 9, and UpdateMenus uses these numbers.
        ToolButtons[n] = b;
    };
    tool(1, "elements", "Свойства элементов", [this] { ShowElements(); });
    bar->addSeparator();
    tool(2, "substances", "Термохимические св-ва веществ", [this] { ShowSelection(); });
    bar->addSeparator();
    tool(3, "results", "Результаты поиска", [this] { OpenResults(); });
    tool(4, "vapour", "Давление насыщенных паров", [this] { OpenVapour(); });
    tool(5, "phase", "Фазовая диаграмма", [this] { OpenDiagram(); });
    tool(6, "calculator", "Термодинамический калькулятор", [this] { OpenCalculator(); });
    tool(8, "reaction", "Реакция", [this] { OpenReaction(); });
    tool(9, "equilibrium", "Равновесный состав", [this] { OpenEquilibrium(); });
    tool(7, "help", "Вызов справки", [this] { ShowHelpTopic(0); });
    bar->addSeparator();

    // The windows that live for the whole run, hidden until used, in the order of start-up.
    Selection = new ElementSelectionWindow(
        env_, [this] { return ActCalorie->isChecked(); }, [this](int topic) { ShowHelpTopic(topic); }, this);
    Interval = new IntervalDialog(this);
    LineProperties = new LinePropertiesDialog(this);
    GraphTarget = new GraphChooser(this);
    TableTarget = new TableChooser(this);
    TableTemperatures = new TemperaturesDialog(this);
    SaveSeparator = new SeparatorDialog(this);
    SubstancePicker = new SubstanceChooser(FoundSubstances, this);
    TransitionPicker = new TransitionChooser(FoundSubstances, this);
    DataEditing = new DataEditingWindow(env_.Databases, this);
    // A substance made in the formula editor is handed straight to the data editing window.
    FormulaEdit = new FormulaEditor(
        env_.Databases, FoundSubstances, [this](Substance& s) { DataEditing->Edit(s); }, this);
    About = new AboutBox(this);
    NumberPad = new Keypad(this);
    ElementReference = new ElementWindow(env_.DataDir, this);
    Help = new HelpViewer(env_.HelpDir, this);
    Welcome = new WelcomeWindow(
        [this] { ShowSelection(); }, [this] { ShowElements(); }, [this] { ShowHelpTopic(kHelpWelcome); }, this);
    // Installed on the whole application, so it sees every key press; its first callback returns
    // the widget inside the active sub-window, or null when there is none.
    qApp->installEventFilter(new KeyboardFilter(
        [this]() -> QWidget* { return Mdi->activeSubWindow() ? Mdi->activeSubWindow()->widget() : nullptr; },
        [this](int topic) { ShowHelpTopic(topic); }, this));
    UpdateMenus();
}

MainFrame::~MainFrame()
{
    // A frame destroyed while shown closes its child windows only after this body, when its own
    // members (the merged menus among them) are gone: they must not call back into it then.
    disconnect(Mdi, nullptr, this, nullptr);
    for (QMdiSubWindow* w : Mdi->subWindowList())
        disconnect(w, nullptr, this, nullptr);
    delete Selection; // writes rec3size back to the settings
    Selection = nullptr;
    delete Help;
}

QList<QMdiSubWindow*> MainFrame::Children() const
{
    return Mdi->subWindowList();
}

namespace {
constexpr const char* kFrameSection = "Frame";
constexpr const char* kGeometryKey = "Geometry";
} // namespace

void MainFrame::ShowAsLastTime(const IniFile& ini)
{
    // Qt's own record of the frame, base64: it brings back a frame left on a screen that has
    // gone onto one that is there.
    const QByteArray saved
        = QByteArray::fromBase64(QByteArray::fromStdString(ini.ReadString(kFrameSection, kGeometryKey, "")));
    // An empty value, or one restoreGeometry rejects, falls back to a maximised frame.
    if (!saved.isEmpty() && restoreGeometry(saved))
        show();
    else
        showMaximized();
}

void MainFrame::RememberGeometry(IniFile& ini) const
{
    // Stored as base64 so the binary geometry fits as one text value in the ini file.
    ini.WriteString(kFrameSection, kGeometryKey, saveGeometry().toBase64().toStdString());
}

GraphContext MainFrame::ForGraphs()
{
    // The contexts carry the frame's long-lived dialogs and shared settings by pointer, so every
    // child window opened with them uses the same instances.
    return { Mdi, GraphTarget, Interval, LineProperties, &env_.Graph };
}

TableContext MainFrame::ForTables()
{
    return { Mdi, TableTarget, TableTemperatures, SaveSeparator, &env_.Graph.TableDigits };
}

ToolsContext MainFrame::ForTools()
{
    return { ForGraphs(), ForTables(), SubstancePicker, [this](int topic) { ShowHelpTopic(topic); } };
}

CalculatorWindow* MainFrame::OpenCalculator()
{
    auto* form = new CalculatorWindow(ForTools());
    QMdiSubWindow* sub = AddChild(form);
    // The flags leave out the maximise button hint, so this sub-window offers no maximise button.
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    sub->show();
    PlaceInside(sub, false);
    form->ExpressionEdit->setFocus();
    UpdateMenus();
    return form;
}

ReactionWindow* MainFrame::OpenReaction()
{
    auto* form = new ReactionWindow(ForTools());
    QMdiSubWindow* sub = AddChild(form);
    sub->resize(900, 660); // the table's seven columns side by side
    sub->show();
    PlaceInside(sub, true);
    form->EquationEdit->setFocus();
    UpdateMenus();
    return form;
}

EquilibriumWindow* MainFrame::OpenEquilibrium()
{
    auto* form = new EquilibriumWindow(ForTools());
    QMdiSubWindow* sub = AddChild(form);
    sub->resize(1020, 700); // the mixture beside its answer
    sub->show();
    PlaceInside(sub, true);
    UpdateMenus();
    return form;
}

ImportWindow* MainFrame::OpenImport()
{
    auto* form = new ImportWindow(env_.Databases, [this](int topic) { ShowHelpTopic(topic); });
    QMdiSubWindow* sub = AddChild(form);
    sub->resize(1000, 600); // the report's nine columns
    sub->show();
    PlaceInside(sub, true);
    UpdateMenus();
    return form;
}

PhaseDiagramWindow* MainFrame::OpenDiagram()
{
    auto* form = new PhaseDiagramWindow(TransitionPicker, env_.Startup);
    QMdiSubWindow* sub = AddChild(form);
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    sub->show();
    PlaceInside(sub, true);
    UpdateMenus();
    return form;
}

VapourPressureWindow* MainFrame::OpenVapour()
{
    auto* form = new VapourPressureWindow(ForTools());
    QMdiSubWindow* sub = AddChild(form);
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint); // a fixed size: nothing to maximise
    sub->show();
    PlaceInside(sub, false);
    UpdateMenus();
    return form;
}

void MainFrame::MergeMenus(QMdiSubWindow* active)
{
    // Actions merged earlier are removed first; the QPointer skips any that were already deleted
    // with their window.
    for (const QPointer<QAction>& a : merged_)
        if (a)
            menuBar()->removeAction(a);
    merged_.clear();
    // Only a widget that implements MergedMenus contributes actions; otherwise the bar keeps the
    // frame's menus alone.
    auto* owner = active ? dynamic_cast<MergedMenus*>(active->widget()) : nullptr;
    if (!owner)
        return;
    // The active window's menus go left of the frame's own.
    QAction* first = menuBar()->actions().value(0);
    for (QAction* a : owner->MenuBarActions()) {
        menuBar()->insertAction(first, a);
        merged_.append(a);
    }
}

void MainFrame::UpdateMenus()
{
    // Two conditions decide every state here: the tools need at least one found substance, and the
    // substance search and unit settings need no open child window.
    const bool substances = FoundSubstances.Count() > 0;
    const bool noChildren = Mdi->subWindowList().isEmpty();
    MenuTools->setEnabled(substances);
    for (QAction* a : MenuTools->actions())
        a->setEnabled(substances);
    ActSubstances->setEnabled(noChildren);
    MenuSettings->setEnabled(noChildren);
    for (QAction* a : MenuSettings->actions())
        a->setEnabled(noChildren);
    // Tool buttons 3 to 6, 8 and 9 follow the tools menu and 2 follows the substance search; this
    // function never changes 1 (elements) or 7 (help).
    for (int n : { 3, 4, 5, 6, 8, 9 })
        ToolButtons[n]->setEnabled(substances);
    ToolButtons[2]->setEnabled(noChildren);
    MenuWindows->setEnabled(!noChildren);
    MenuWindows->menuAction()->setEnabled(!noChildren);
    MenuTools->menuAction()->setEnabled(substances);
    MenuSettings->menuAction()->setEnabled(noChildren);
}

void MainFrame::ShowSelection()
{
    // This guard also covers the toolbar button and the welcome window, which call this function
    // directly.
    if (!ActSubstances->isEnabled())
        return;
    // exec blocks until the chooser closes; only an accepted dialog, meaning a completed search,
    // opens a results window.
    const bool found = Selection->exec() == QDialog::Accepted;
    if (found)
        OpenResults();
    UpdateMenus();
}

void MainFrame::ShowElements()
{
    ElementReference->exec();
    UpdateMenus();
}

QMdiSubWindow* MainFrame::AddChild(QWidget* w)
{
    QMdiSubWindow* sub = Mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The refresh is deferred with a zero-delay timer so it runs after the destruction has
    // finished, not during the destroyed signal.
    connect(sub, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { UpdateMenus(); }); });
    return sub;
}

SearchResultsWindow* MainFrame::OpenResults()
{
    // Opens an information window for the chosen substance and, as AddChild does, refreshes the
    // menus after its sub-window is destroyed.
    auto* form = new SearchResultsWindow([this](const Substance& s) {
        InformationWindow* info = OpenInformationWindow(s, Mdi);
        connect(info->parentWidget(), &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { UpdateMenus(); }); });
        UpdateMenus();
    });
    form->OpenVapour = [this] { OpenVapour(); };
    form->OpenCalculator = [this, form] {
        // A calculator opened from this results window is its own: it closes with it.
        CalculatorWindow* calculator = OpenCalculator();
        // The sub-window is the receiver, so this link also ends if the calculator is closed
        // first.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(calculator->parentWidget()))
            connect(form, &QObject::destroyed, sub, &QMdiSubWindow::close);
    };
    form->OpenReaction = [this] { OpenReaction(); };
    form->OpenEquilibrium = [this] { OpenEquilibrium(); };
    form->EditSubstance = [this](Substance& s) { DataEditing->Edit(s); };
    form->NewSubstance = [this] { FormulaEdit->Run(); };
    QMdiSubWindow* sub = AddChild(form);
    // The results window has a fixed width but can be resized in height from its minimum upward.
    sub->setFixedWidth(SearchResultsWindow::kWidth);
    sub->setMinimumHeight(SearchResultsWindow::kMinHeight);
    sub->resize(SearchResultsWindow::kWidth, SearchResultsWindow::kHeight);
    sub->show();
    PlaceInside(sub, false);
    UpdateMenus();
    return form;
}

void MainFrame::closeEvent(QCloseEvent* e)
{
    // The base handler decides whether the close is accepted; the help viewer is closed only when
    // it is.
    QMainWindow::closeEvent(e);
    if (e->isAccepted())
        Help->close(); // quitting quits, whatever help page is open
}

void MainFrame::ShowHelpTopic(int topic)
{
    Help->ShowTopic(topic);
}

} // namespace termika
