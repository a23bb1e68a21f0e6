#pragma once
// The frame: one multi-document window with the menus, the tool bar, the unit switches and the
// rules that enable them; it creates the windows that live for the whole run.

#include "plots/graph_window.h"
#include "plots/table_window.h"
#include "shell/environment.h"
#include "tools/calculator_window.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;

namespace termika {

class ElementSelectionWindow;
class SearchResultsWindow;
class WelcomeWindow;
class AboutBox;
class Keypad;
class ElementWindow;
class VapourPressureWindow;
class ReactionWindow;
class EquilibriumWindow;
class ImportWindow;
class PhaseDiagramWindow;
class TransitionChooser;
class DataEditingWindow;
class FormulaEditor;
class TemperaturesDialog;
class SeparatorDialog;
class LinePropertiesDialog;
class IntervalDialog;
class SubstanceChooser;
class GraphChooser;
class TableChooser;
class HelpViewer;

class MainFrame : public QMainWindow {
public:
    explicit MainFrame(Environment& env, QWidget* parent = nullptr);
    ~MainFrame() override;

    QMdiArea* Mdi;
    ElementSelectionWindow* Selection; //!< the element selection window
    AboutBox* About;
    // The dialogs every tool window shares.
    IntervalDialog* Interval; //!< the temperature interval of a graph
    LinePropertiesDialog* LineProperties; //!< the line properties of a graph
    GraphChooser* GraphTarget; //!< which graph receives a line
    TableChooser* TableTarget; //!< which table receives a column
    SubstanceChooser* SubstancePicker; //!< the substance and polynomial chooser
    TransitionChooser* TransitionPicker; //!< the substances and transitions of a phase diagram
    DataEditingWindow* DataEditing; //!< the data editing window
    FormulaEditor* FormulaEdit; //!< the formula editor of a new substance
    Keypad* NumberPad; //!< the keypad of numeric fields
    ElementWindow* ElementReference; //!< the element reference
    TemperaturesDialog* TableTemperatures; //!< the temperatures of a table
    SeparatorDialog* SaveSeparator; //!< the decimal separator of a saved table
    //! What graph and table windows need of the frame.
    GraphContext ForGraphs();
    TableContext ForTables();
    ToolsContext ForTools();
    //! A new calculator / saturated vapour pressure window.
    CalculatorWindow* OpenCalculator();
    ReactionWindow* OpenReaction();
    EquilibriumWindow* OpenEquilibrium();
    ImportWindow* OpenImport();
    VapourPressureWindow* OpenVapour();
    //! A new phase diagram window (tool button 5 is the only way to it).
    PhaseDiagramWindow* OpenDiagram();
    WelcomeWindow* Welcome; //!< the welcome window
    HelpViewer* Help;

    // Menu items, by their captions.
    QMenu *MenuFile, *MenuChoice, *MenuTools, *MenuWindows, *MenuSettings, *MenuHelp;
    QAction *ActImport, *ActExit, *ActSubstances, *ActElements, *ActResults, *ActVapour, *ActCalculator, *ActReaction,
        *ActEquilibrium, *ActDiagram, *ActCascade, *ActTile, *ActClose, *ActCloseAll, *ActJoule, *ActCalorie, *ActKelvin,
        *ActCelsius, *ActHelp, *ActAbout;
    //! Tool buttons 1..7 (index 0 unused).
    QToolButton* ToolButtons[10] {};

    //! The enabling rules, run whenever the active window changes.
    void UpdateMenus();
    //! Shows the element selection window; a search that found substances opens a results window.
    void ShowSelection();
    void ShowElements(); //!< "Свойства элементов"
    SearchResultsWindow* OpenResults();
    void ShowHelpTopic(int topic);
    //! The child windows of the frame.
    QList<QMdiSubWindow*> Children() const;

    //! Shows the frame where it was when the program last ended ([Frame] Geometry of the
    //! settings), or maximised the first time.
    void ShowAsLastTime(const IniFile& ini);
    //! Keeps the frame's size, position and maximised state for the next run.
    void RememberGeometry(IniFile& ini) const;

    //! Shows the menus of the active child window left of the frame's own (none for null).
    void MergeMenus(QMdiSubWindow* active);

    //! Where the list of open windows starts in the "Окна" menu.
    static constexpr int kWindowListStart = 6;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QMdiSubWindow* AddChild(QWidget* w);
    QList<QPointer<QAction>> merged_;
    Environment& env_;
};

} // namespace termika
