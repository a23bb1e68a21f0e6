#include "plots/target_chooser.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace termika {

GraphChooser::GraphChooser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
              | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("График"));
    setFixedSize(320, 220);
    Label1 = new QLabel(QStringLiteral("укажите график в котором будет"), this);
    Label1->setGeometry(10, 6, 300, 20);
    Label2 = new QLabel(QStringLiteral("выполнено построение"), this);
    Label2->setGeometry(10, 24, 300, 20);
    List = new QListWidget(this);
    List->setGeometry(10, 48, 200, 164);
    connect(List, &QListWidget::itemSelectionChanged, this, [this] { ListClick(); });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] {
        if (Button1->isEnabled())
            accept();
    });
    Button1 = new QPushButton(QStringLiteral("принять"), this);
    Button1->setGeometry(218, 48, 94, 28);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("отменить"), this);
    Button2->setGeometry(218, 84, 94, 28);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void GraphChooser::Clear()
{
    List->clear();
    windows_.clear();
}

void GraphChooser::AddEntry(const QString& text, QWidget* window)
{
    List->addItem(text);
    windows_.append(window);
}

bool GraphChooser::Execute() { return exec() == QDialog::Accepted && SelectedIndex() >= 0; }

int GraphChooser::SelectedIndex() const
{
    const auto selected = List->selectedItems();
    return selected.isEmpty() ? -1 : List->row(selected.front());
}

QWidget* GraphChooser::SelectedWindow() const
{
    const int i = SelectedIndex();
    return i >= 0 && i < windows_.size() ? windows_[i].data() : nullptr;
}

void GraphChooser::ListClick() { Button1->setEnabled(SelectedIndex() >= 0); }

void GraphChooser::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    List->clearSelection(); // an entry must be picked in this showing
    Button1->setEnabled(false);
}

TableChooser::TableChooser(QWidget* parent)
    : GraphChooser(parent)
{
    setWindowTitle(QStringLiteral("Таблица"));
    Label1->setText(QStringLiteral("укажите таблицу в которую будут"));
    Label2->setText(QStringLiteral("добавлены данные"));
    // "отменить" above "принять".
    const QRect top = Button1->geometry(), below = Button2->geometry();
    Button2->setGeometry(top);
    Button1->setGeometry(below);
}

} // namespace termika
