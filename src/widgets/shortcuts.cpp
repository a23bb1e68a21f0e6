/*
 * Binds keys to actions that fire only while the focus is inside a given widget, and turns a
 * grid's selected cells into tab-separated lines with the formula markup stripped.
 */
#include "widgets/shortcuts.h"

#include "widgets/markup_delegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QWidget>
#include <map>
#include <set>

namespace termika {

QAction* AddScopedShortcut(QWidget* scope, const QKeySequence& keys, std::function<void()> slot)
{
    auto* action = new QAction(scope);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Connecting with scope as context ends the connection when scope is destroyed, and the action
    // itself is a child of scope.
    QObject::connect(action, &QAction::triggered, scope, [slot = std::move(slot)] { slot(); });
    scope->addAction(action);
    return action;
}

QAction* AddScopedShortcut(QWidget* scope, const QKeySequence& keys, QAbstractButton* button)
{
    return AddScopedShortcut(scope, keys, [button] {
        // A hidden or disabled button is left alone, so the key then does nothing.
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
}

QString SelectedCellsText(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return {};
    QModelIndexList cells = view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList();
    // With nothing selected, only the current cell is copied; if that index is invalid too, the
    // result is an empty string.
    if (cells.isEmpty() && view->currentIndex().isValid())
        cells.append(view->currentIndex());
    // A row a line, over the columns any selected cell uses, so that the columns stay aligned.
    std::map<int, std::map<int, QString>> rows;
    std::set<int> columns;
    for (const QModelIndex& cell : cells) {
        QString text = cell.data(Qt::DisplayRole).toString();
        // Only texts holding '<' go through the markup parser; other cells are copied as they are.
        if (text.contains(QLatin1Char('<')))
            text = MarkupToPlain(text);
        rows[cell.row()][cell.column()] = text;
        columns.insert(cell.column());
    }
    QString out;
    for (const auto& [row, values] : rows) {
        QStringList line;
        for (int column : columns) {
            const auto at = values.find(column);
            // A column used in some rows but not in this one gives an empty field: a at (0,0) and
            // b at (1,1) give the lines "a<tab>" and "<tab>b".
            line.append(at == values.end() ? QString() : at->second);
        }
        out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace termika
