/*
 * Maps widgets to help topics and filters the application's key presses. On F1 the filter works
 * out which window the user is in and opens its topic. On the copy key sequence over a table view
 * it puts the selected cells on the clipboard. HelpTopicFor walks up the parent chain, so a
 * control gets the topic of the nearest enclosing window that has one. The filter keeps two
 * callbacks from its owner: one returns the frame's active child window, the other opens a topic.
 */
#include "shell/keyboard.h"

#include "coefficients/import_window.h"
#include "element_reference/element_window.h"
#include "equilibrium/equilibrium_window.h"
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
#include "shell/search_results_window.h"
#include "shell/welcome_window.h"
#include "substance_info/comparison_window.h"
#include "substance_info/data_editing_window.h"
#include "substance_info/formula_editor.h"
#include "substance_info/information_window.h"
#include "tools/calculator_window.h"
#include "tools/substance_chooser.h"
#include "tools/vapour_pressure_window.h"
#include "widgets/help_viewer.h"
#include "widgets/keypad.h"
#include "widgets/shortcuts.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableView>

namespace termika {

namespace {

template <typename T> bool Is(const QWidget* w)
{
    // dynamic_cast tests the widget's dynamic type, so a subclass of a listed window maps to the
    // same topic.
    return dynamic_cast<const T*>(w) != nullptr;
}

// The topic of this very widget, 0 when it is not a window with a page of its own.
int OwnTopic(const QWidget* w)
{
    // Tested in order and the first match wins; several dialogs share a number, for example the
    // interval and line properties dialogs both give 5200, like the graph chooser.
    if (Is<WelcomeWindow>(w))
        return kHelpWelcome;
    if (Is<ElementSelectionWindow>(w) || Is<SearchResultsWindow>(w))
        return kHelpElementSelection;
    if (Is<CalculatorWindow>(w))
        return kHelpCalculator;
    if (Is<ReactionWindow>(w))
        return kHelpReaction;
    if (Is<EquilibriumWindow>(w))
        return kHelpEquilibrium;
    if (Is<ImportWindow>(w))
        return kHelpImport;
    if (Is<ComparisonWindow>(w))
        return kHelpComparison;
    if (Is<Keypad>(w))
        return 4200;
    if (Is<VapourPressureWindow>(w))
        return 4300;
    if (Is<SubstanceChooser>(w))
        return 4400;
    if (Is<GraphWindow>(w))
        return 5100;
    if (Is<TableChooser>(w) || Is<TableWindow>(w) || Is<TemperaturesDialog>(w) || Is<SeparatorDialog>(w))
        return 5300;
    if (Is<GraphChooser>(w) || Is<IntervalDialog>(w) || Is<LinePropertiesDialog>(w))
        return 5200;
    if (Is<PhaseDiagramWindow>(w) || Is<TransitionChooser>(w) || Is<MeasurementsDialog>(w))
        return 6200;
    if (Is<InformationWindow>(w))
        return 7100;
    if (Is<DataEditingWindow>(w) || Is<FormulaEditor>(w))
        return 7300;
    if (Is<ElementWindow>(w))
        return 8100;
    return 0;
}

} // namespace

int HelpTopicFor(const QWidget* w)
{
    // Example: an edit field inside a CalculatorWindow has no topic of its own, so the walk
    // reaches the window and returns kHelpCalculator; a chain with no match ends at null and
    // returns 0.
    for (; w; w = w->parentWidget())
        if (const int topic = OwnTopic(w))
            return topic;
    return 0;
}

KeyboardFilter::KeyboardFilter(
    std::function<QWidget*()> activeChild, std::function<void(int)> showTopic, QObject* parent)
    : QObject(parent)
    , activeChild_(std::move(activeChild))
    , showTopic_(std::move(showTopic))
{
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on widgets are examined; anything else passes on unchanged.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
        // The window the user is in: a modal dialog; a window of its own that has the focus; else
        // the frame's active child window.
        const QWidget* focus = QApplication::focusWidget();
        // A focus left inside a hidden window does not count.
        if (focus && !focus->window()->isVisible())
            focus = nullptr;
        const QWidget* at = QApplication::activeModalWidget();
        if (at) {
            // Inside a modal dialog the focused widget is used only when it lies within that
            // dialog, so the walk can reach a more specific window nested in it.
            if (focus && at->isAncestorOf(focus))
                at = focus;
        } else {
            const QWidget* child = activeChild_();
            // The frame's active child is used when the focus is in the frame itself or nowhere; a
            // focused separate top-level window takes priority over it.
            const bool inFrame = !focus || (parent() && focus->window() == parent());
            at = inFrame && child ? child : focus;
        }
        showTopic_(HelpTopicFor(at));
        // F1 is consumed, so no widget receives it after the filter.
        return true;
    }
    if (key->matches(QKeySequence::Copy)) {
        // Applies to any QTableView that receives the key; returning true keeps the view from
        // handling the key itself.
        if (auto* grid = qobject_cast<QTableView*>(watched)) {
            QApplication::clipboard()->setText(SelectedCellsText(grid));
            return true;
        }
    }
    return false;
}

} // namespace termika
