/*
 * Edits the polynomials of one substance in a fixed-size dialog with two pages: one for the Φ
 * coefficients, and one for the Cp coefficients with standard H and S. Edit stores the substance
 * pointer, Fill resets both edit rows and their bookkeeping and fills the grids, and exec runs the
 * dialog. SelectRow keeps the two grids on the same polynomial, then ShowSub recomputes the
 * standard values at 298.15 K. The edit buttons copy a polynomial into the edit fields, the
 * row-save buttons write the fields back into the substance in memory, and the save button checks
 * all polynomials and writes the substance to the databases. The *Shown_ and *Base_ members keep
 * what was last loaded and shown, both to keep stored values for texts left unchanged and to
 * detect unsaved edits on closing.
 */
#include "substance_info/EditSub.h"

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

#include <cmath>

namespace termika {
namespace {

    constexpr double kT0 = 298.15;
    // The w handed to the Calc functions for T0: 298.15 / 10000 = 0.029815.
    constexpr double kW0 = kT0 / 10000;

    // An edit row field the user types in, or a value shown read-only.
    QLineEdit* Field(QWidget* parent, int x, int y, int w, bool readOnly = true)
    {
        // Read-only fields come from the shared form helper; only editable ones are plain
        // QLineEdits sized here.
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
        // The number and phase columns get fixed widths; -1 leaves the rest to SetUpGrid, and
        // FillGrids later fits them to their contents.
        widths[0] = 28;
        widths[1] = 40;
        SetUpGrid(g, columns, widths, 18);
        return g;
    }

    // A standard value, or the empty text when it cannot be computed.
    template <class F>
    std::string Guarded(F&& f)
    {
        // Both a non-finite result (an infinity from dividing by zero, for example) and an Error
        // leave the field blank, instead of showing a number or failing the dialog.
        try {
            const double v = f();
            return std::isfinite(v) ? RealToStrG(4, v) : std::string();
        } catch (const Error&) {
            return {};
        }
    }

    template <std::size_t N>
    std::array<std::string, N> Texts(const std::array<QLineEdit*, N>& edits)
    {
        std::array<std::string, N> t;
        for (std::size_t i = 0; i < N; ++i)
            t[i] = FromQ(edits[i]->text());
        return t;
    }

    template <std::size_t N>
    void SetTexts(const std::array<QLineEdit*, N>& edits, const std::array<std::string, N>& t)
    {
        for (std::size_t i = 0; i < N; ++i) {
            edits[i]->setText(ToQ(t[i]));
            // The cursor goes back to the start, because setText leaves it at the end, which would
            // scroll long values out of view.
            edits[i]->setCursorPosition(0); // long numbers show their leading digits
            edits[i]->setToolTip(edits[i]->text());
        }
    }

} // namespace

TFormEditSub::TFormEditSub(const DatabaseSet& databases, QWidget* parent)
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
    auto* ts1 = new QWidget;
    auto* ts2 = new QWidget;
    Pager->addTab(ts1, QStringLiteral("Полином Ф"));
    Pager->addTab(ts2, QStringLiteral("H, S, Cp"));
    // The same info fields and standard-value group are built on both pages. The info fields are
    // named info0..info4 so that Fill can find them on each page by name.
    for (const Page& p : { Page { ts1, &Std1, &StdUnits1 }, Page { ts2, &Std2, &StdUnits2 } }) {
        const char* names[] = { "Химическая формула", "Английское название", "Русское название", "Агрегатное состояние",
            "Литературный источник" };
        for (int i = 0; i < 5; ++i) {
            FieldLabel(p.w, QString::fromUtf8(names[i]), 8, 6 + 22 * i, 162);
            Field(p.w, 172, 6 + 22 * i, 200)->setObjectName(QStringLiteral("info%1").arg(i));
        }
        auto* group = new QGroupBox(QStringLiteral(" Стандартные величины (T=298.15 K)"), p.w);
        group->setGeometry(380, 2, 300, 136);
        const char* rows[] = { "ΔH°<sub>298</sub>", "S°<sub>298</sub>", "Cp", "ΔG°<sub>298</sub>", "ΔФ°<sub>298</sub>" };
        for (int i = 0; i < 5; ++i) {
            FieldLabel(group, QString::fromUtf8(rows[i]), 8, 20 + 22 * i, 60);
            // Only H and S on the Cp page are editable; every other standard value is computed and
            // shown read-only.
            const bool input = p.w == ts2 && i < 2;
            (*p.std)[static_cast<std::size_t>(i)] = Field(group, 72, 20 + 22 * i, 120, !input);
            (*p.units)[static_cast<std::size_t>(i)] = FieldLabel(group, {}, 198, 20 + 22 * i, 96);
        }
    }
    // These alias the first two standard fields of the Cp page, which EditCpRow fills and
    // SaveCpRow reads.
    EditH2 = Std2[0];
    EditS2 = Std2[1];

    auto spin = [](QWidget* page) {
        auto* s = new QSpinBox(page);
        s->setGeometry(4, 146, 44, 22);
        // The range 1..1 holds until Fill sets it to the polynomial count.
        s->setRange(1, 1);
        return s;
    };
    // SpinEdit2 sits on the Φ page and SpinEdit1 on the Cp page; EditPhiRow and SavePhiRow use the
    // former, and the Cp methods the latter.
    SpinEdit2 = spin(ts1);
    SpinEdit1 = spin(ts2);
    for (std::size_t i = 0; i < PhiEdits.size(); ++i)
        PhiEdits[i] = Field(ts1, 52 + 70 * static_cast<int>(i), 146, 68, false);
    for (std::size_t i = 0; i < CpEdits.size(); ++i)
        CpEdits[i] = Field(ts2, 52 + 90 * static_cast<int>(i), 146, 88, false);

    Button4 = new QPushButton(QStringLiteral("Редактировать полином"), ts1);
    Button3 = new QPushButton(QStringLiteral("Сохранить полином"), ts1);
    Button24 = new QPushButton(QStringLiteral("Редактировать полином"), ts2);
    Button23 = new QPushButton(QStringLiteral("Сохранить полином"), ts2);
    for (QPushButton* b : { Button4, Button24 })
        b->setGeometry(4, 172, 170, 24);
    for (QPushButton* b : { Button3, Button23 })
        b->setGeometry(180, 172, 170, 24);

    polF = Grid(ts1, { QStringLiteral("№"), QStringLiteral("фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
                         QStringLiteral("f1"), QStringLiteral("f2*ln(w)"), QStringLiteral("f3/w^2"), QStringLiteral("f4/w"),
                         QStringLiteral("f5*w"), QStringLiteral("f6*w^2"), QStringLiteral("f7*W^3") });
    PolCp = Grid(ts2, { QStringLiteral("№"), QStringLiteral("фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
                          QStringLiteral("a"), QStringLiteral("b*w"), QStringLiteral("c'/w^2"), QStringLiteral("C4* w^2"),
                          QStringLiteral("C5 * w^3   ") });

    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
    Button2->setGeometry(496, 410, 90, 26);
    Button1->setGeometry(594, 410, 90, 26);
    // Without this, Enter in an edit field could press Save or Cancel as the dialog's default
    // button.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    // Grid rows start at 0 and polynomial numbers at 1, hence row + 1.
    connect(polF, &QTableWidget::currentCellChanged, this, [this](int row) { SelectRow(row + 1); });
    connect(PolCp, &QTableWidget::currentCellChanged, this, [this](int row) { SelectRow(row + 1); });
    connect(Button4, &QPushButton::clicked, this, [this] { EditPhiRow(); });
    connect(Button24, &QPushButton::clicked, this, [this] { EditCpRow(); });
    connect(Button3, &QPushButton::clicked, this, [this] { SavePhiRow(); });
    connect(Button23, &QPushButton::clicked, this, [this] { SaveCpRow(); });
    connect(Button1, &QPushButton::clicked, this, [this] { SaveToDatabase(); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

int TFormEditSub::Edit(TSubstance& s)
{
    // Only the pointer is kept; every later method edits the caller's substance in place.
    EditedSub = &s;
    Fill();
    return exec();
}

void TFormEditSub::Fill()
{
    TSubstance& s = *EditedSub;
    const char sep = DefaultDecimalSeparator();
    // The zero text follows the decimal separator, such as "0.0" with '.'. The base texts equal
    // the shown ones, so Unsaved sees no change in the fields.
    const std::string zero = std::string("0") + sep + "0";
    phiBase_.fill(zero);
    cpBase_.fill(zero);
    SetTexts(PhiEdits, phiBase_);
    SetTexts(CpEdits, cpBase_);
    phiShown_ = {};
    cpShown_ = {};
    hShown_.clear();
    sShown_.clear();
    phiRow_ = cpRow_ = 0;
    for (QLineEdit* e : Std1)
        e->clear();
    for (QLineEdit* e : Std2)
        e->clear();

    const std::string info[] = { s.Name, s.EngName, s.RusName, W(s.IsGas() ? "Газообразное" : "конденсированное"), s.Source };
    for (QWidget* page : { Pager->widget(0), Pager->widget(1) })
        for (int i = 0; i < 5; ++i)
            page->findChild<QLineEdit*>(QStringLiteral("info%1").arg(i))->setText(ToQ(info[i]));

    const QString u = ToQ(EnergyUnitName);
    const QString units[] = { QStringLiteral("к") + u + QStringLiteral("/моль"), u + QStringLiteral("/моль/К"),
        u + QStringLiteral("/моль/К"), u + QStringLiteral("/моль"), QString() };
    for (std::size_t i = 0; i < 5; ++i) {
        StdUnits1[i]->setText(units[i]);
        StdUnits2[i]->setText(units[i]);
    }

    // count is at least 1 so the spin boxes get a valid range even with no polynomials; the
    // polynomial buttons are then disabled.
    const int polys = std::clamp(s.PolyCount, 0, kMaxPolys);
    const int count = std::max(1, polys);
    SpinEdit1->setRange(1, count);
    SpinEdit2->setRange(1, count);
    for (QPushButton* b : { Button4, Button3, Button24, Button23 })
        b->setEnabled(polys > 0);
    // A snapshot of the polynomials as loaded; Unsaved compares against it.
    shownPolys_ = s.Polys;
    // The current row is read before FillGrids resets the grids, then clamped to the new count.
    const int keep = std::clamp(CurrentRow(), 1, count);
    FillGrids();
    SelectRow(keep);
}

void TFormEditSub::FillGrids()
{
    const TSubstance& s = *EditedSub;
    const char sep = DefaultDecimalSeparator();
    const int count = std::min(s.PolyCount, kMaxPolys);
    // Blocking signals keeps currentCellChanged from calling SelectRow while rows are still being
    // rebuilt.
    const QSignalBlocker b1(polF), b2(PolCp);
    polF->setRowCount(count);
    PolCp->setRowCount(count);
    for (int n = 1; n <= count; ++n) {
        const auto phi = PhiRowTexts(s, n, sep);
        const auto cp = CpRowTexts(s, n, sep);
        auto put = [n](QTableWidget* g, int col, const std::string& t) {
            auto* item = new QTableWidgetItem(ToQ(t));
            g->setItem(n - 1, col, item);
        };
        for (QTableWidget* g : { polF, PolCp }) {
            put(g, 0, std::to_string(n));
            put(g, 1, {});
        }
        for (std::size_t i = 0; i < phi.size(); ++i)
            put(polF, 2 + static_cast<int>(i), phi[i]);
        for (std::size_t i = 0; i < cp.size(); ++i)
            put(PolCp, 2 + static_cast<int>(i), cp[i]);
    }
    for (QTableWidget* g : { polF, PolCp })
        for (int c = 2; c < g->columnCount(); ++c)
            g->resizeColumnToContents(c); // 18 significant digits, never elided
}

int TFormEditSub::CurrentRow() const { return polF->currentRow() + 1; }

void TFormEditSub::SelectRow(int row)
{
    // setCurrentCell on each grid emits currentCellChanged, which calls SelectRow again; syncing_
    // stops that loop.
    if (syncing_ || row < 1)
        return;
    syncing_ = true;
    // The current column is kept, or set to 0 when there is none, so only the row moves.
    polF->setCurrentCell(row - 1, polF->currentColumn() < 0 ? 0 : polF->currentColumn());
    PolCp->setCurrentCell(row - 1, PolCp->currentColumn() < 0 ? 0 : PolCp->currentColumn());
    syncing_ = false;
    ShowSub();
}

void TFormEditSub::ShowSub()
{
    if (!EditedSub)
        return;
    const TSubstance& s = *EditedSub;
    const int r = CurrentRow();
    // No polynomial is selected (or the row is out of range), so the previous values stay.
    if (r < 1 || r > std::min(s.PolyCount, kMaxPolys))
        return;
    const std::string S = Guarded([&] { return s.CalcS(r, kW0); });
    const std::string H = Guarded([&] {
        const double h = s.CalcH(r, kW0);
        // H is shown in kilo-units, matching the "к" of its unit label: -241826 becomes -241.826.
        // A magnitude below 0.001 is shown as 0.
        return std::fabs(h) < 0.001 ? 0.0 : h * 0.001;
    });
    const std::string Cp = Guarded([&] { return s.CalcCp(r, kW0); });
    // G = H − T0·S uses the unscaled H; GRT divides its negation by GasConst·T0.
    const std::string G = Guarded([&] { return s.CalcH(r, kW0) - kT0 * s.CalcS(r, kW0); });
    const std::string GRT = Guarded([&] {
        return -(s.CalcH(r, kW0) - kT0 * s.CalcS(r, kW0)) / (static_cast<double>(GasConst) * kT0);
    });
    // Only the Φ page gets computed H and S. On the Cp page these are the editable fields, which
    // EditCpRow fills.
    Std1[0]->setText(ToQ(H));
    Std1[1]->setText(ToQ(S));
    for (auto* group : { &Std1, &Std2 }) {
        (*group)[2]->setText(ToQ(Cp));
        (*group)[3]->setText(ToQ(G));
        (*group)[4]->setText(ToQ(GRT));
    }
}

void TFormEditSub::EditPhiRow()
{
    const int r = CurrentRow();
    if (!EditedSub || r < 1)
        return;
    // The spin box points at the loaded polynomial, so a save goes back to it unless the user
    // changes the number.
    SpinEdit2->setValue(r);
    phiShown_ = PhiRowTexts(*EditedSub, r, DefaultDecimalSeparator());
    phiBase_ = phiShown_;
    // phiRow_ records which polynomial phiShown_ came from; SavePhiRow relies on that.
    phiRow_ = r;
    SetTexts(PhiEdits, phiShown_);
}

void TFormEditSub::EditCpRow()
{
    const int r = CurrentRow();
    if (!EditedSub || r < 1)
        return;
    SpinEdit1->setValue(r);
    const char sep = DefaultDecimalSeparator();
    cpShown_ = CpRowTexts(*EditedSub, r, sep);
    cpBase_ = cpShown_;
    // The H and S texts are kept as loaded, so unchanged ones can keep their stored values on
    // save.
    std::tie(hShown_, sShown_) = StandardTexts(*EditedSub, r, sep);
    cpRow_ = r;
    SetTexts(CpEdits, cpShown_);
    EditH2->setText(ToQ(hShown_));
    EditS2->setText(ToQ(sShown_));
}

bool TFormEditSub::SavePhiRow()
{
    if (!EditedSub)
        return false;
    // The target is the spin value, which can differ from the grid row. When it differs from
    // phiRow_, empty shown texts are passed, so every field is taken as typed.
    const int n = SpinEdit2->value();
    try {
        // Texts left as shown keep the stored values only in the polynomial they came from.
        ApplyPhiRow(*EditedSub, n, Texts(PhiEdits), n == phiRow_ ? phiShown_ : std::array<std::string, 9> {});
    } catch (const Error& e) {
        ReportError(this, e);
        return false;
    }
    // After a save, the shown texts are reloaded from the substance, and the base becomes the
    // fields as typed, so Unsaved does not count them.
    phiShown_ = PhiRowTexts(*EditedSub, n, DefaultDecimalSeparator());
    phiBase_ = Texts(PhiEdits);
    phiRow_ = n;
    FillGrids();
    // Rebuilding the grids and reselecting refreshes the standard values computed from the changed
    // polynomial.
    SelectRow(std::max(1, CurrentRow()));
    return true;
}

bool TFormEditSub::SaveCpRow()
{
    if (!EditedSub)
        return false;
    const int n = SpinEdit1->value();
    // Shown texts and the H and S texts apply only to the polynomial they were loaded from, as in
    // SavePhiRow.
    const bool same = n == cpRow_;
    try {
        ApplyCpRow(*EditedSub, n, Texts(CpEdits), same ? cpShown_ : std::array<std::string, 7> {},
            FromQ(EditH2->text()), FromQ(EditS2->text()), same ? hShown_ : std::string(), same ? sShown_ : std::string());
    } catch (const Error& e) {
        ReportError(this, e);
        return false;
    }
    const char sep = DefaultDecimalSeparator();
    cpShown_ = CpRowTexts(*EditedSub, n, sep);
    cpBase_ = Texts(CpEdits);
    std::tie(hShown_, sShown_) = StandardTexts(*EditedSub, n, sep);
    cpRow_ = n;
    FillGrids();
    SelectRow(std::max(1, CurrentRow()));
    return true;
}

bool TFormEditSub::SaveToDatabase()
{
    if (!EditedSub)
        return false;
    try {
        // Unordered or unfilled polynomials would make the interval lookup pick the wrong one.
        const int count = std::clamp(EditedSub->PolyCount, 0, kMaxPolys);
        // Only the first count entries of Polys are checked, the same number the grids show.
        CheckPolynomials(std::span<const TPolyRec>(EditedSub->Polys.data(), static_cast<std::size_t>(count)));
        SaveSubstance(databases_, *EditedSub);
    } catch (const std::exception& e) {
        ReportError(this, e); // the window stays open with every edit in place
        return false;
    }
    // The snapshot and bases are updated before accept, so Unsaved reports nothing afterwards.
    shownPolys_ = EditedSub->Polys;
    phiBase_ = Texts(PhiEdits);
    cpBase_ = Texts(CpEdits);
    accept();
    return true;
}

bool TFormEditSub::Unsaved() const
{
    if (!EditedSub)
        return false;
    // Row saves change Polys in memory, so this stays true after a row save until the substance is
    // written to the databases.
    if (shownPolys_ != EditedSub->Polys)
        return true;
    return Texts(PhiEdits) != phiBase_ || Texts(CpEdits) != cpBase_;
}

void TFormEditSub::reject()
{
    // Cancelling with unsaved edits asks first. Declining keeps the dialog open; accepting keeps
    // the row saves in memory, as the message says.
    if (Unsaved()
        && !AskConfirmation(this,
            QStringLiteral("Изменения не записаны в базу данных; сохранённые полиномы останутся изменёнными до конца "
                           "работы программы. Закрыть окно?")))
        return;
    QDialog::reject();
}

} // namespace termika
