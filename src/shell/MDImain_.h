#pragma once
// The frame: one multi-document window with the menus, the tool bar, the unit switches and the
// rules that enable them; it creates the windows that live for the whole run.

#include "plots/Graph2.h"
#include "plots/Table.h"
#include "tools/tmd_calc.h"
#include "shell/environment.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;

namespace termika {

class TMainWindow;
class TForm1;
class TForm5;
class TFormAbout;
class TCalcForm;
class TExtElmInfo;
class TForm4;
class TForm3;
class TSelect2;
class TFormEditSub;
class TSetForm;
class TFormSetX2;
class TOKBottomDlg;
class TForm2;
class TFormSetX;
class TSelect1;
class TSelect3;
class TSelect4;
class THelpViewer;

class TMDImain : public QMainWindow {
public:
    explicit TMDImain(TEnvironment& env, QWidget* parent = nullptr);
    ~TMDImain() override;

    QMdiArea* Mdi;
    TMainWindow* MainWindow; //!< the element selection window
    TFormAbout* FormAbout;
    // The dialogs every tool window shares.
    TFormSetX* FormSetX; //!< the temperature interval of a graph
    TForm2* Form2; //!< the line properties of a graph
    TSelect3* Select3; //!< which graph receives a line
    TSelect4* Select4; //!< which table receives a column
    TSelect1* Select1; //!< the substance and polynomial chooser
    TSelect2* Select2; //!< the substances and transitions of a phase diagram
    TFormEditSub* FormEditSub; //!< the data editing window
    TSetForm* SetForm; //!< the formula editor of a new substance
    TCalcForm* CalcForm; //!< the keypad of numeric fields
    TExtElmInfo* ExtElmInfo; //!< the element reference
    TFormSetX2* FormSetX2; //!< the temperatures of a table
    TOKBottomDlg* OKBottomDlg; //!< the decimal separator of a saved table
    //! What graph and table windows need of the frame.
    TGraphContext GraphContext();
    TTableContext TableContext();
    TToolsContext ToolsContext();
    //! A new calculator / saturated vapour pressure window.
    TFormCalculator* OpenCalculator();
    TForm4* OpenVapour();
    //! A new phase diagram window (tool button 5 is the only way to it).
    TForm3* OpenDiagram();
    TForm5* Form5; //!< the welcome window
    THelpViewer* Help;

    // Menu items, by their captions.
    QMenu *MenuFile, *MenuChoice, *MenuTools, *MenuWindows, *MenuSettings, *MenuHelp;
    QAction *ActExit, *ActSubstances, *ActElements, *ActResults, *ActVapour, *ActCalculator, *ActCascade, *ActTile,
        *ActJoule, *ActCalorie, *ActKelvin, *ActCelsius, *ActHelp, *ActAbout;
    //! Tool buttons 1..7 (index 0 unused).
    QToolButton* ToolButtons[8] {};

    //! The enabling rules, run whenever the active window changes.
    void UpdateMenus();
    //! Shows the element selection window; a search that found substances opens a results window.
    void ShowSelection();
    void ShowElements(); //!< "Свойства элементов"
    TForm1* OpenResults();
    void ShowHelpTopic(int topic);
    //! The child windows of the frame.
    QList<QMdiSubWindow*> Children() const;

    //! Shows the menus of the active child window left of the frame's own (none for null).
    void MergeMenus(QMdiSubWindow* active);

private:
    QMdiSubWindow* AddChild(QWidget* w);
    QList<QPointer<QAction>> merged_;
    TEnvironment& env_;
};

} // namespace termika
