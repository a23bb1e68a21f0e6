#include "substance_info/data_editing_window.h"

#include "database/database_files.h"
#include "database/new_substance.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "substance_info/edit_model.h"
#include "widgets/error_report.h"
#include "widgets/form_fields.h"
#include "widgets/grid.h"
#include "widgets/qtext.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <QSignalBlocker>

#include <cmath>

namespace termika {
namespace {

constexpr double kT0 = 298.15;
constexpr double kW0 = kT0 / 10000;

// An edit row field the user types in, or a value shown read-only.
QLineEdit* Field(QWidget* parent, int x, int y, int w, bool readOnly = true)
{
    if (readOnly)
        return ReadOnlyField(parent, x, y, w);
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 20);
    return e;
}

QTableWidget* Grid(QWidget* parent, const QStringList& columns)
{
    auto* g = new QTableWidget(parent);
    g->setGeometry(4, 200, 677, 172);
    std::vector<int> widths(static_cast<std::size_t>(columns.size()), -1);
    widths[0] = 28;
    widths[1] = 40;
    SetUpGrid(g, columns, widths, 18);
    return g;
}

// A standard value, or the empty text when it cannot be computed.
template <class F> std::string Guarded(F&& f)
{
    try {
        const double v = f();
        return std::isfinite(v) ? RealToStrG(4, v, DecimalSeparator()) : std::string();
    } catch (const Error&) {
        return {};
    }
}

// A field's text in the database code page. A character the code page cannot hold (a pasted
// "−", say) makes it no number, so the row is refused naming the field.
std::string FieldText(const QString& text)
{
    try {
        return FromQ(text);
    } catch (const Error&) {
        return "?";
    }
}

template <std::size_t N> std::array<std::string, N> Texts(const std::array<QLineEdit*, N>& edits)
{
    std::array<std::string, N> t;
    for (std::size_t i = 0; i < N; ++i)
        t[i] = FieldText(edits[i]->text());
    return t;
}

template <std::size_t N> std::array<QString, N> QTexts(const std::array<QLineEdit*, N>& edits)
{
    std::array<QString, N> t;
    for (std::size_t i = 0; i < N; ++i)
        t[i] = edits[i]->text();
    return t;
}

// The texts of cells 2.. of a grid row.
template <std::size_t N> std::array<std::string, N> RowTexts(const QTableWidget* g, int row)
{
    std::array<std::string, N> t;
    for (std::size_t i = 0; i < N; ++i)
        if (const QTableWidgetItem* item = g->item(row - 1, 2 + static_cast<int>(i)))
            t[i] = FieldText(item->text());
    return t;
}

void PutRow(QTableWidget* g, int row, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        g->setItem(row - 1, 2 + i, new QTableWidgetItem(texts[i]));
}

void FitColumns(QTableWidget* g)
{
    for (int c = 2; c < g->columnCount(); ++c)
        g->resizeColumnToContents(c); // 18 significant digits, never elided
}

// A grid row a polynomial: its number, an empty phase column, then `rowTexts(n)`.
template <class RowTexts> void FillGrid(QTableWidget* g, const Substance& s, RowTexts&& rowTexts)
{
    const int count = std::min(s.PolyCount, kMaxPolys);
    const QSignalBlocker block(g);
    g->setRowCount(count);
    for (int n = 1; n <= count; ++n) {
        g->setItem(n - 1, 0, new QTableWidgetItem(QString::number(n)));
        g->setItem(n - 1, 1, new QTableWidgetItem);
        QStringList texts;
        for (const std::string& t : rowTexts(n))
            texts << ToQ(t);
        PutRow(g, n, texts);
    }
    FitColumns(g);
}

template <std::size_t N> void SetTexts(const std::array<QLineEdit*, N>& edits, const std::array<std::string, N>& t)
{
    for (std::size_t i = 0; i < N; ++i) {
        edits[i]->setText(ToQ(t[i]));
        edits[i]->setCursorPosition(0); // long numbers show their leading digits
        edits[i]->setToolTip(edits[i]->text());
    }
}

} // namespace

DataEditingWindow::DataEditingWindow(const DatabaseSet& databases, QWidget* parent)
    : QDialog(parent)
    , databases_(databases)
{
    setWindowTitle(QStringLiteral("Редактирование данных"));
    setFixedSize(691, 442);
    Pager = new QTabWidget(this);
    Pager->setGeometry(0, 0, 691, 404);

    struct Page {
        QWidget* w;
        std::array<QLineEdit*, 5>* std;
        std::array<QLabel*, 5>* units;
    };
    auto* ts1 = PhiPage = new QWidget;
    auto* ts2 = CpPage = new QWidget;
    Pager->addTab(ts1, QStringLiteral("Полином Ф"));
    Pager->addTab(ts2, QStringLiteral("H, S, Cp"));
    for (const Page& p :
        { Page { ts1, &PhiStandard, &PhiStandardUnits }, Page { ts2, &CpStandard, &CpStandardUnits } }) {
        const char* names[] = { "Химическая формула", "Английское название", "Русское название", "Агрегатное состояние",
            "Литературный источник" };
        for (int i = 0; i < 5; ++i) {
            FieldLabel(p.w, QString::fromUtf8(names[i]), 8, 6 + 22 * i, 162);
            Field(p.w, 172, 6 + 22 * i, 200)->setObjectName(QStringLiteral("info%1").arg(i));
        }
        auto* group = new QGroupBox(QStringLiteral(" Стандартные величины (T=298.15 K)"), p.w);
        group->setGeometry(380, 2, 300, 136);
        const char* rows[]
            = { "ΔH°<sub>298</sub>", "S°<sub>298</sub>", "Cp", "ΔG°<sub>298</sub>", "ΔФ°<sub>298</sub>" };
        for (int i = 0; i < 5; ++i) {
            FieldLabel(group, QString::fromUtf8(rows[i]), 8, 20 + 22 * i, 60);
            const bool input = p.w == ts2 && i < 2;
            (*p.std)[static_cast<std::size_t>(i)] = Field(group, 72, 20 + 22 * i, 120, !input);
            (*p.units)[static_cast<std::size_t>(i)] = FieldLabel(group, {}, 198, 20 + 22 * i, 96);
        }
    }
    PhiPageHEdit = PhiStandard[0];
    PhiPageSEdit = PhiStandard[1];
    PhiPageCpEdit = PhiStandard[2];
    PhiPageGEdit = PhiStandard[3];
    PhiPageGrtEdit = PhiStandard[4];
    CpPageHEdit = CpStandard[0];
    CpPageSEdit = CpStandard[1];
    CpPageCpEdit = CpStandard[2];
    CpPageGEdit = CpStandard[3];
    CpPageGrtEdit = CpStandard[4];

    auto spin = [](QWidget* page) {
        auto* s = new QSpinBox(page);
        s->setGeometry(4, 146, 44, 22);
        s->setRange(1, 1);
        return s;
    };
    PhiPolySpin = spin(ts1);
    CpPolySpin = spin(ts2);
    for (std::size_t i = 0; i < PhiEdits.size(); ++i)
        PhiEdits[i] = Field(ts1, 52 + 70 * static_cast<int>(i), 146, 68, false);
    for (std::size_t i = 0; i < CpEdits.size(); ++i)
        CpEdits[i] = Field(ts2, 52 + 90 * static_cast<int>(i), 146, 88, false);
    QLineEdit** phiNamed[]
        = { &PhiTminEdit, &PhiTmaxEdit, &F1Edit, &F2Edit, &F3Edit, &F4Edit, &F5Edit, &F6Edit, &F7Edit };
    QLineEdit** cpNamed[] = { &CpTminEdit, &CpTmaxEdit, &AEdit, &BEdit, &CEdit, &C4Edit, &C5Edit };
    for (std::size_t i = 0; i < PhiEdits.size(); ++i)
        *phiNamed[i] = PhiEdits[i];
    for (std::size_t i = 0; i < CpEdits.size(); ++i)
        *cpNamed[i] = CpEdits[i];
    // Object names for the monkey's log.
    const std::pair<QLineEdit*, const char*> named[] = { { PhiTminEdit, "PhiTminEdit" }, { PhiTmaxEdit, "PhiTmaxEdit" },
        { F1Edit, "F1Edit" }, { F2Edit, "F2Edit" }, { F3Edit, "F3Edit" }, { F4Edit, "F4Edit" }, { F5Edit, "F5Edit" },
        { F6Edit, "F6Edit" }, { F7Edit, "F7Edit" }, { CpTminEdit, "CpTminEdit" }, { CpTmaxEdit, "CpTmaxEdit" },
        { AEdit, "AEdit" }, { BEdit, "BEdit" }, { CEdit, "CEdit" }, { C4Edit, "C4Edit" }, { C5Edit, "C5Edit" },
        { PhiPageHEdit, "PhiPageHEdit" }, { PhiPageSEdit, "PhiPageSEdit" }, { PhiPageCpEdit, "PhiPageCpEdit" },
        { PhiPageGEdit, "PhiPageGEdit" }, { PhiPageGrtEdit, "PhiPageGrtEdit" }, { CpPageHEdit, "CpPageHEdit" },
        { CpPageSEdit, "CpPageSEdit" }, { CpPageCpEdit, "CpPageCpEdit" }, { CpPageGEdit, "CpPageGEdit" },
        { CpPageGrtEdit, "CpPageGrtEdit" } };
    for (const auto& [edit, name] : named)
        edit->setObjectName(QString::fromLatin1(name));

    EditPhiButton = new QPushButton(QStringLiteral("Редактировать полином"), ts1);
    SavePhiButton = new QPushButton(QStringLiteral("Сохранить полином"), ts1);
    EditCpButton = new QPushButton(QStringLiteral("Редактировать полином"), ts2);
    SaveCpButton = new QPushButton(QStringLiteral("Сохранить полином"), ts2);
    for (QPushButton* b : { EditPhiButton, EditCpButton })
        b->setGeometry(4, 172, 170, 24);
    for (QPushButton* b : { SavePhiButton, SaveCpButton })
        b->setGeometry(180, 172, 170, 24);

    PhiGrid = Grid(ts1,
        { QStringLiteral("№"), QStringLiteral("фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
            QStringLiteral("f1"), QStringLiteral("f2*ln(w)"), QStringLiteral("f3/w^2"), QStringLiteral("f4/w"),
            QStringLiteral("f5*w"), QStringLiteral("f6*w^2"), QStringLiteral("f7*W^3") });
    CpGrid = Grid(ts2,
        { QStringLiteral("№"), QStringLiteral("фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
            QStringLiteral("a"), QStringLiteral("b*w"), QStringLiteral("c'/w^2"), QStringLiteral("C4* w^2"),
            QStringLiteral("C5 * w^3   ") });

    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    SaveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    CancelButton->setGeometry(496, 410, 90, 26);
    SaveButton->setGeometry(594, 410, 90, 26);
    SaveButton->setAutoDefault(false);
    SaveButton->setShortcut(QKeySequence::Save);
    CancelButton->setAutoDefault(false);

    connect(PhiGrid, &QTableWidget::currentCellChanged, this, [this](int row) { SelectRow(row + 1); });
    connect(CpGrid, &QTableWidget::currentCellChanged, this, [this](int row) { SelectRow(row + 1); });
    connect(EditPhiButton, &QPushButton::clicked, this, [this] { EditPhiRow(); });
    connect(EditCpButton, &QPushButton::clicked, this, [this] { EditCpRow(); });
    connect(SavePhiButton, &QPushButton::clicked, this, [this] { SavePhiRow(); });
    connect(SaveCpButton, &QPushButton::clicked, this, [this] { SaveCpRow(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveToDatabase(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

int DataEditingWindow::Edit(Substance& s)
{
    EditedSub = &s;
    Fill();
    return exec();
}

void DataEditingWindow::Fill()
{
    Substance& s = *EditedSub;
    const char sep = DecimalSeparator();
    const std::string zero = std::string("0") + sep + "0";
    std::array<std::string, 9> phiZero;
    std::array<std::string, 7> cpZero;
    phiZero.fill(zero);
    cpZero.fill(zero);
    SetTexts(PhiEdits, phiZero);
    SetTexts(CpEdits, cpZero);
    phiShown_ = {};
    cpShown_ = {};
    hShown_.clear();
    sShown_.clear();
    phiRow_ = cpRow_ = 0;
    for (QLineEdit* e : PhiStandard)
        e->clear();
    for (QLineEdit* e : CpStandard)
        e->clear();
    phiBase_ = QTexts(PhiEdits);
    cpBase_ = CpInputs();

    const std::string info[]
        = { s.Name, s.EngName, s.RusName, W(s.IsGas() ? "Газообразное" : "конденсированное"), s.Source };
    for (QWidget* page : { Pager->widget(0), Pager->widget(1) })
        for (int i = 0; i < 5; ++i)
            page->findChild<QLineEdit*>(QStringLiteral("info%1").arg(i))->setText(ToQ(info[i]));

    const QString u = ToQ(EnergyUnitName);
    const QString units[] = { QStringLiteral("к") + u + QStringLiteral("/моль"), u + QStringLiteral("/моль/К"),
        u + QStringLiteral("/моль/К"), u + QStringLiteral("/моль"),
        QStringLiteral("Дж/моль/K") }; // −G/RT has no unit: the caption is the information window's
    for (std::size_t i = 0; i < 5; ++i) {
        PhiStandardUnits[i]->setText(units[i]);
        CpStandardUnits[i]->setText(units[i]);
    }

    const int polys = std::clamp(s.PolyCount, 0, kMaxPolys);
    const int count = std::max(1, polys);
    CpPolySpin->setRange(1, count);
    PhiPolySpin->setRange(1, count);
    for (QPushButton* b : { EditPhiButton, SavePhiButton, EditCpButton, SaveCpButton })
        b->setEnabled(polys > 0);
    shownPolys_ = s.Polys;
    const int keep = std::clamp(CurrentRow(), 1, count);
    FillPhiGrid();
    FillCpGrid(18);
    SelectRow(keep);
}

void DataEditingWindow::FillPhiGrid()
{
    const char sep = DecimalSeparator();
    FillGrid(PhiGrid, *EditedSub, [&](int n) { return PhiRowTexts(*EditedSub, n, sep); });
}

void DataEditingWindow::FillCpGrid(int digits)
{
    const char sep = DecimalSeparator();
    FillGrid(CpGrid, *EditedSub, [&](int n) { return CpRowTexts(*EditedSub, n, sep, digits); });
}

int DataEditingWindow::CurrentRow() const
{
    return PhiGrid->currentRow() + 1;
}

void DataEditingWindow::SelectRow(int row)
{
    if (syncing_ || row < 1)
        return;
    syncing_ = true;
    PhiGrid->setCurrentCell(row - 1, PhiGrid->currentColumn() < 0 ? 0 : PhiGrid->currentColumn());
    CpGrid->setCurrentCell(row - 1, CpGrid->currentColumn() < 0 ? 0 : CpGrid->currentColumn());
    syncing_ = false;
    ShowSub();
}

void DataEditingWindow::ShowSub()
{
    if (!EditedSub)
        return;
    const Substance& s = *EditedSub;
    const int r = CurrentRow();
    if (r < 1 || r > std::min(s.PolyCount, kMaxPolys))
        return;
    const std::string S = Guarded([&] { return s.CalcS(r, kW0); });
    const std::string H = Guarded([&] {
        const double h = s.CalcH(r, kW0);
        return std::fabs(h) < 0.001 ? 0.0 : h * 0.001;
    });
    const std::string Cp = Guarded([&] { return s.CalcCp(r, kW0); });
    const std::string G = Guarded([&] { return s.CalcH(r, kW0) - kT0 * s.CalcS(r, kW0); });
    const std::string GRT
        = Guarded([&] { return -(s.CalcH(r, kW0) - kT0 * s.CalcS(r, kW0)) / (static_cast<double>(GasConst) * kT0); });
    PhiStandard[0]->setText(ToQ(H));
    PhiStandard[1]->setText(ToQ(S));
    for (auto* group : { &PhiStandard, &CpStandard }) {
        (*group)[2]->setText(ToQ(Cp));
        (*group)[3]->setText(ToQ(G));
        (*group)[4]->setText(ToQ(GRT));
    }
}

void DataEditingWindow::EditPhiRow()
{
    const int r = CurrentRow();
    if (!EditedSub || r < 1)
        return;
    PhiPolySpin->setValue(r);
    phiShown_ = RowTexts<9>(PhiGrid, r);
    phiRow_ = r;
    SetTexts(PhiEdits, phiShown_);
    phiBase_ = QTexts(PhiEdits);
}

void DataEditingWindow::EditCpRow()
{
    const int r = CurrentRow();
    if (!EditedSub || r < 1)
        return;
    CpPolySpin->setValue(r);
    cpShown_ = RowTexts<7>(CpGrid, r);
    std::tie(hShown_, sShown_) = StandardTexts(*EditedSub, r, DecimalSeparator());
    cpRow_ = r;
    SetTexts(CpEdits, cpShown_);
    CpPageHEdit->setText(ToQ(hShown_));
    CpPageSEdit->setText(ToQ(sShown_));
    cpBase_ = CpInputs();
}

std::array<QString, 9> DataEditingWindow::CpInputs() const
{
    std::array<QString, 9> t;
    for (std::size_t i = 0; i < CpEdits.size(); ++i)
        t[i] = CpEdits[i]->text();
    t[7] = CpPageHEdit->text();
    t[8] = CpPageSEdit->text();
    return t;
}

bool DataEditingWindow::SavePhiRow()
{
    if (!EditedSub)
        return false;
    const int n = PhiPolySpin->value();
    const auto typed = Texts(PhiEdits);
    try {
        // Texts left as shown keep the stored values only in the polynomial they came from.
        ApplyPhiRow(*EditedSub, n, typed, n == phiRow_ ? phiShown_ : std::array<std::string, 9> {});
    } catch (const Error& e) {
        ReportError(this, e);
        return false;
    }
    phiShown_ = typed;
    phiRow_ = n;
    phiBase_ = QTexts(PhiEdits);
    if (cpRow_ == n)
        cpRow_ = 0; // the Cp edit row no longer shows polynomial n
    FillCpGrid(4);
    QStringList shown;
    for (QLineEdit* e : PhiEdits)
        shown << e->text();
    PutRow(PhiGrid, n, shown); // as typed
    FitColumns(PhiGrid);
    SelectRow(std::max(1, CurrentRow()));
    return true;
}

bool DataEditingWindow::SaveCpRow()
{
    if (!EditedSub)
        return false;
    const int n = CpPolySpin->value();
    const bool same = n == cpRow_;
    const auto typed = Texts(CpEdits);
    const std::string h = FieldText(CpPageHEdit->text()), S = FieldText(CpPageSEdit->text());
    try {
        ApplyCpRow(*EditedSub, n, typed, same ? cpShown_ : std::array<std::string, 7> {}, h, S,
            same ? hShown_ : std::string(), same ? sShown_ : std::string());
    } catch (const Error& e) {
        ReportError(this, e);
        return false;
    }
    cpShown_ = typed;
    hShown_ = h;
    sShown_ = S;
    cpRow_ = n;
    cpBase_ = CpInputs();
    if (phiRow_ == n)
        phiRow_ = 0; // the Ф edit row no longer shows polynomial n
    FillPhiGrid();
    QStringList shown;
    for (QLineEdit* e : CpEdits)
        shown << e->text();
    PutRow(CpGrid, n, shown); // as typed
    FitColumns(CpGrid);
    SelectRow(std::max(1, CurrentRow()));
    return true;
}

bool DataEditingWindow::SaveToDatabase()
{
    if (!EditedSub)
        return false;
    try {
        // Unordered or unfilled polynomials would make the interval lookup pick the wrong one.
        const int count = std::clamp(EditedSub->PolyCount, 0, kMaxPolys);
        CheckPolynomials(std::span<const PolyRec>(EditedSub->Polys.data(), static_cast<std::size_t>(count)));
        SaveSubstance(databases_, *EditedSub);
    } catch (const std::exception& e) {
        ReportError(this, e); // the window stays open with every edit in place
        return false;
    }
    shownPolys_ = EditedSub->Polys;
    phiBase_ = QTexts(PhiEdits);
    cpBase_ = CpInputs();
    accept();
    return true;
}

bool DataEditingWindow::Unsaved() const
{
    if (!EditedSub)
        return false;
    return shownPolys_ != EditedSub->Polys || QTexts(PhiEdits) != phiBase_ || CpInputs() != cpBase_;
}

bool DataEditingWindow::StoreTypedRows()
{
    if (QTexts(PhiEdits) != phiBase_ && !SavePhiRow())
        return false;
    return CpInputs() == cpBase_ || SaveCpRow();
}

void DataEditingWindow::reject()
{
    if (Unsaved()) {
        switch (AskYesNoCancel(this, QStringLiteral("Изменения не записаны в базу данных. Сохранить их?"))) {
        case Answer::Cancel:
            return;
        case Answer::Yes:
            // Typed rows are stored first; the window closes once the substance is written.
            if (StoreTypedRows())
                SaveToDatabase();
            return;
        case Answer::No:
            break; // closed as it is: stored rows stay in memory, nothing is written
        }
    }
    QDialog::reject();
}

} // namespace termika
