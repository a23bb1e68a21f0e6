#include "shell/element_selection_window.h"

#include "foundation/elements_table.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "widgets/error_report.h"
#include "widgets/form_fields.h"
#include "widgets/grid.h"
#include "widgets/help_viewer.h"
#include "widgets/qtext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace termika {

ElementSelectionWindow::ElementSelectionWindow(
    Environment& env, std::function<bool()> calorieChecked, std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent)
    , env_(env)
    , calorieChecked_(std::move(calorieChecked))
    , showHelp_(std::move(showHelp))
{
    setWindowTitle(QStringLiteral("Термика"));
    setFixedSize(703, 324);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    env_.Databases.SetRec3Size(ReadRec3Size(*env_.Settings));

    for (int r = 1; r <= kLayoutRows; ++r) {
        for (int c = 1; c <= kLayoutColumns; ++c) {
            const int n = PeriodicLayout(r, c);
            if (n == 0)
                continue;
            // A pressed button must be plain to see: a warm background and a darker border.
            QToolButton* b = ElementKey(this, n, r, c, 10,
                QStringLiteral("QToolButton:checked { background: #ffd75e; border: 1px solid #7a5c00; }"));
            b->setCheckable(true);
            connect(b, &QToolButton::clicked, this, [this] { Preview(); });
            ElementButtons[n] = b;
        }
    }

    auto* found = new QGroupBox(QStringLiteral(" Список найденных веществ "), this);
    found->setGeometry(376, 8, 321, 169);
    SG = new QTableWidget(found);
    SG->setGeometry(8, 16, 305, 145);
    SetUpGrid(SG, { QStringLiteral("№"), QStringLiteral("Формула"), QStringLiteral("База-источник") }, { 24, 132, 123 },
        18);

    Button1 = new QPushButton(QStringLiteral("Очистить список"), this);
    Button1->setGeometry(378, 192, 113, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto* bases = new QGroupBox(QStringLiteral(" Искать в Базах: "), this);
    bases->setGeometry(520, 192, 177, 121);
    for (int d = 0; d < kDatabaseCount; ++d) {
        CB[d] = new QCheckBox(ToQ(Databases(d).Caption), bases);
        CB[d]->setGeometry(16, 20 + 24 * d, 153, 17);
        CB[d]->setChecked(d <= 1);
        // A database without its index file keeps its check mark but cannot be changed.
        CB[d]->setEnabled(env_.Databases.IndexExists(d));
        connect(CB[d], &QCheckBox::clicked, this, [this] { Preview(); });
    }
    CB[3]->hide();

    BitBtn1 = new QPushButton(this);
    BitBtn1->setGeometry(284, 292, 33, 25);
    BitBtn1->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { showHelp_(kHelpElementSelection); });
    Button3 = new QPushButton(QStringLiteral("Отмена"), this);
    Button3->setGeometry(336, 292, 75, 25);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ButtonNext = new QPushButton(QStringLiteral("Готово"), this);
    ButtonNext->setGeometry(414, 292, 75, 25);
    ButtonNext->setEnabled(false);
    connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });

    ResetGrid();
}

ElementSelectionWindow::~ElementSelectionWindow() { WriteRec3Size(*env_.Settings, env_.Databases.Rec3Size()); }

void ElementSelectionWindow::ResetGrid()
{
    SG->clearContents();
    SG->setRowCount(1);
    SG->setItem(0, 1, new QTableWidgetItem(QStringLiteral("ничего не найдено")));
    SG->setEnabled(false);
}

ElementSet ElementSelectionWindow::PressedElements() const
{
    ElementSet set;
    for (const auto& [n, b] : ElementButtons)
        if (b->isChecked())
            set.set(static_cast<std::size_t>(n));
    return set;
}

DatabaseMask ElementSelectionWindow::CheckedDatabases() const
{
    DatabaseMask mask;
    for (int d = 0; d < kDatabaseCount; ++d)
        if (CB[d]->isChecked())
            mask.set(static_cast<std::size_t>(d));
    return mask;
}

void ElementSelectionWindow::RestoreButtons()
{
    const ElementSet selected = SelectionFromText(SelectedElements);
    for (const auto& [n, b] : ElementButtons)
        b->setChecked(selected.test(static_cast<std::size_t>(n)));
}

void ElementSelectionWindow::showEvent(QShowEvent* e)
{
    RestoreButtons();
    QDialog::showEvent(e);
}

void ElementSelectionWindow::Preview()
{
    const ElementSet selection = PressedElements();
    const DatabaseMask databases = CheckedDatabases();
    SelectedElements = databases.any() ? SelectionToText(selection) : std::string();
    ResetGrid();
    std::vector<PreviewRow> rows;
    try {
        PreviewSearch(env_.Databases, selection, databases, rows);
    } catch (const std::exception& e) {
        ShowPreviewRows(rows); // the rows found before the failing database stay
        ReportError(this, e);
        return; // "Готово" keeps its state
    }
    ShowPreviewRows(rows);
    ButtonNext->setEnabled(!rows.empty());
}

void ElementSelectionWindow::ShowPreviewRows(const std::vector<PreviewRow>& rows)
{
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k > 0)
            SG->insertRow(static_cast<int>(k));
        SG->setItem(static_cast<int>(k), 0, new QTableWidgetItem(QString::number(rows[k].Number)));
        SG->setItem(static_cast<int>(k), 1, new QTableWidgetItem(ToQ(rows[k].Formula)));
        SG->setItem(static_cast<int>(k), 2, new QTableWidgetItem(ToQ(rows[k].Caption)));
    }
    if (!rows.empty())
        SG->setEnabled(true);
}

void ElementSelectionWindow::Button1Click()
{
    ResetGrid();
    for (const auto& [n, b] : ElementButtons)
        b->setChecked(false);
}

void ElementSelectionWindow::Button3Click()
{
    RestoreButtons();
    reject();
}

void ElementSelectionWindow::ButtonNextClick()
{
    ApplyEnergyUnit(calorieChecked_());
    const ElementSet selection = PressedElements();
    const DatabaseMask databases = CheckedDatabases();
    SelectedElements = databases.any() ? SelectionToText(selection) : std::string();
    try {
        SearchSubstances(env_.Databases, selection, databases, FoundSubstances);
    } catch (const std::exception& e) {
        ReportError(this, e);
        return;
    }
    accept();
}

} // namespace termika
