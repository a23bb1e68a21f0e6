/*
 * Provides the dialog that asks which open window should receive a result; each list entry stands
 * for one window. TableChooser reuses the dialog for tables, with other texts and with the two
 * buttons swapped. A caller clears it, adds entries, runs Execute and then reads SelectedWindow,
 * which is null when no valid entry is selected. Each showing clears the selection, so an entry
 * has to be picked again each time.
 */
#include "plots/target_chooser.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace termika {

GraphChooser::GraphChooser(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("График"));
    setFixedSize(320, 220);
    PromptLabel = new QLabel(QStringLiteral("укажите график в котором будет"), this);
    PromptLabel->setGeometry(10, 6, 300, 20);
    PromptEndLabel = new QLabel(QStringLiteral("выполнено построение"), this);
    PromptEndLabel->setGeometry(10, 24, 300, 20);
    List = new QListWidget(this);
    List->setGeometry(10, 48, 200, 164);
    connect(List, &QListWidget::itemSelectionChanged, this, [this] { OnEntrySelected(); });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] {
        // A double-click accepts only when the accept button is enabled, that is, when an entry is
        // selected.
        if (AcceptButton->isEnabled())
            accept();
    });
    AcceptButton = new QPushButton(QStringLiteral("принять"), this);
    AcceptButton->setGeometry(218, 48, 94, 28);
    AcceptButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("отменить"), this);
    CancelButton->setGeometry(218, 84, 94, 28);
    connect(AcceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void GraphChooser::Clear()
{
    List->clear();
    // The list rows and windows_ are cleared and appended together, so row i stands for
    // windows_[i].
    windows_.clear();
}

void GraphChooser::AddEntry(const QString& text, QWidget* window)
{
    List->addItem(text);
    windows_.append(window);
}

bool GraphChooser::Execute()
{
    // An accepted dialog with no selection still counts as no choice.
    return exec() == QDialog::Accepted && SelectedIndex() >= 0;
}

int GraphChooser::SelectedIndex() const
{
    const auto selected = List->selectedItems();
    return selected.isEmpty() ? -1 : List->row(selected.front());
}

QWidget* GraphChooser::SelectedWindow() const
{
    const int i = SelectedIndex();
    // The bound check returns null for a selected row that has no stored window.
    return i >= 0 && i < windows_.size() ? windows_[i].data() : nullptr;
}

void GraphChooser::OnEntrySelected()
{
    AcceptButton->setEnabled(SelectedIndex() >= 0);
}

void GraphChooser::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    List->clearSelection(); // an entry must be picked in this showing
    // Accept starts disabled on each showing; selecting an entry enables it through
    // OnEntrySelected.
    AcceptButton->setEnabled(false);
}

TableChooser::TableChooser(QWidget* parent)
    : GraphChooser(parent)
{
    setWindowTitle(QStringLiteral("Таблица"));
    PromptLabel->setText(QStringLiteral("укажите таблицу в которую будут"));
    PromptEndLabel->setText(QStringLiteral("добавлены данные"));
    // "отменить" above "принять".
    const QRect top = AcceptButton->geometry(), below = CancelButton->geometry();
    CancelButton->setGeometry(top);
    AcceptButton->setGeometry(below);
}

} // namespace termika
