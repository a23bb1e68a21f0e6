/*
 * Builds and runs the substance information window. The upper pages hold the names, constants and
 * standard values, a table over a chosen temperature range, and a plot with a magnifier; four
 * polynomial grids sit below them. OpenInformationWindow places the window in its MDI frame and
 * then calls ShowInfo once. ShowInfo picks the polynomial at the standard temperature, computes
 * the curves once into Plotted, and fills the fields and grids. CurPoly and CurFunc are shared
 * state: choosing a grid row or a polynomial page changes them and redraws the plot. The table is
 * rebuilt into TableRows by a timer or a button, and every save and copy action reads TableRows.
 */
#include "substance_info/information_window.h"

#include "database/search.h"
#include "foundation/codepage.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "substance_info/comparison_window.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/form_fields.h"
#include "widgets/grid.h"
#include "widgets/markup_delegate.h"
#include "widgets/mdi_placement.h"
#include "widgets/qtext.h"
#include "widgets/shortcuts.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QInputDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

namespace termika {
namespace {

// The grid columns of the four polynomial pages.
const QStringList& GridColumns(int g)
{
    // Captions by grid index (0 Cp, 1 Ф, 2 S, 3 H). Each grid has four fixed columns plus 5, 7, 6
    // and 6 coefficient columns, which matches the row length PolynomialGridRows produces for each
    // grid.
    static const QStringList cols[4] = {
        { QStringLiteral("№"), QStringLiteral("Фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C'"), QStringLiteral("C4"),
            QStringLiteral("C5") },
        { QStringLiteral("№"), QStringLiteral("Фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
            QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3"), QStringLiteral("f4"),
            QStringLiteral("f5"), QStringLiteral("f6"), QStringLiteral("f7") },
        { QStringLiteral("№"), QStringLiteral("Фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
            QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3"), QStringLiteral("f5"),
            QStringLiteral("f6"), QStringLiteral("f7") },
        { QStringLiteral("№"), QStringLiteral("Фаза"), QStringLiteral("Tmin"), QStringLiteral("Tmax"),
            QStringLiteral("f2"), QStringLiteral("f3"), QStringLiteral("f4"), QStringLiteral("f5"),
            QStringLiteral("f6"), QStringLiteral("f7") },
    };
    return cols[g];
}

// The smallest width of each grid's coefficient columns, by grid index.
constexpr int kOtherWidth[4] = { 80, 60, 64, 64 };
constexpr int kBoundWidth = 53; // Tmin, Tmax

// A segment in the canvas manner.
void DrawSegment(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color, int width)
{
    // With a flat cap, a wide segment does not reach past its end points, so consecutive segments
    // of a curve meet without overlapping.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(x1, y1, x2, y2);
}

// Converts ordinate units (3 per pixel, counted up from the bottom) to an image row counted down
// from the top. u = 675 gives row 0, u = 0 gives row 225, and a negative u from a clamped curve
// falls below the image.
int PixelRow(int32_t u)
{
    return kPlotHeight - u / kPlotScale;
} // truncating toward zero

} // namespace

// Only builds the controls. ShowInfo must be called afterwards to fill them, as
// OpenInformationWindow does.
InformationWindow::InformationWindow(const Substance& substance, QMdiArea* frame, QWidget* parent)
    : QWidget(parent)
    , Subject(substance)
    , frame_(frame)
{
    BuildControls();
}

InformationWindow::~InformationWindow() = default;

void InformationWindow::BuildControls()
{
    const QString u = ToQ(EnergyUnitName);

    Pages = new QTabWidget(this);
    // The 250-pixel height is provisional. It is reset further down, once the tab bar's height is
    // known.
    Pages->setGeometry(2, 2, 634, 250);
    auto* std = new QWidget;
    Pages->addTab(std, QStringLiteral("Стандартные величины"));
    FieldLabel(std, QStringLiteral("Английское название"), 8, 6);
    EnglishNameEdit = ReadOnlyField(std, 150, 6, 220);
    FieldLabel(std, QStringLiteral("Русское название"), 8, 28);
    RussianNameEdit = ReadOnlyField(std, 150, 28, 220);
    FieldLabel(std, QStringLiteral("Агрегатное состояние"), 8, 50);
    StateEdit = ReadOnlyField(std, 150, 50, 160);
    FieldLabel(std, QStringLiteral("Химическая формула"), 8, 72);
    FormulaEdit = ReadOnlyField(std, 150, 72, 160);
    FieldLabel(std, QStringLiteral("Молекулярная масса."), 8, 94);
    MassEdit = ReadOnlyField(std, 150, 94, 80);
    FieldLabel(std, QStringLiteral("а.е.м"), 232, 94, 40);

    // Both state groups use the same rectangle; ShowInfo shows the one that matches the
    // substance's state and hides the other.
    GasGroup = new QGroupBox(std);
    GasGroup->setGeometry(4, 118, 330, 52);
    FieldLabel(GasGroup, QStringLiteral("Диаметр молекулы"), 4, 4, 170);
    MoleculeDiameterEdit = ReadOnlyField(GasGroup, 176, 4, 80);
    FieldLabel(GasGroup, QStringLiteral("Å"), 258, 4, 30);
    FieldLabel(GasGroup, QStringLiteral("Характеристическая Т"), 4, 26, 170);
    CharacteristicTemperatureEdit = ReadOnlyField(GasGroup, 176, 26, 80);
    FieldLabel(GasGroup, QStringLiteral(",K"), 258, 26, 30);
    CondensedGroup = new QGroupBox(std);
    CondensedGroup->setGeometry(4, 118, 330, 52);
    FieldLabel(CondensedGroup, QStringLiteral("Плотность."), 4, 4, 170);
    DensityEdit = ReadOnlyField(CondensedGroup, 176, 4, 80);
    FieldLabel(CondensedGroup, QStringLiteral(" г/см^3"), 258, 4, 60);

    auto* sv = new QGroupBox(QStringLiteral(" Стандартные величины (T=298.15 K)"), std);
    sv->setGeometry(380, 6, 240, 150);
    // Each entry pairs a rich-text caption with the field pointer it fills and the unit shown
    // after that field.
    const struct {
        const char* caption;
        QLineEdit** field;
        QString unit;
    } rows[] = {
        { "ΔH°<sub>298</sub>", &HEdit, QStringLiteral("к") + u + QStringLiteral("/моль") },
        { "S°<sub>298</sub>", &SEdit, u + QStringLiteral("/моль/К") },
        { "Cp", &CpEdit, u + QStringLiteral("/моль/К") },
        { "ΔG°<sub>298</sub>", &GEdit, u + QStringLiteral("/моль") },
        { "ΔФ°<sub>298</sub>", &GrtEdit, QStringLiteral("Дж/моль/K") },
    };
    for (int k = 0; k < 5; ++k) {
        auto* caption = FieldLabel(sv, QString::fromUtf8(rows[k].caption), 8, 20 + 22 * k, 56);
        caption->setTextFormat(Qt::RichText);
        *rows[k].field = ReadOnlyField(sv, 64, 20 + 22 * k, 80);
        FieldLabel(sv, rows[k].unit, 148, 20 + 22 * k, 90);
    }
    PolyLabel = FieldLabel(std, QStringLiteral("Используется полином №"), 384, 160, 230);
    PolynomialFormulaEdit = ReadOnlyField(std, 4, 196, 620);

    // The table page.
    auto* tab = new QWidget;
    Pages->addTab(tab, QStringLiteral("Таблица"));
    Table = new QTableWidget(tab);
    Table->setGeometry(4, 4, 440, 214);
    SetUpGrid(Table,
        { QStringLiteral("№"), QStringLiteral("T"), QStringLiteral("Cp"), QStringLiteral("Ф"), QStringLiteral("S"),
            QStringLiteral("H") },
        { 26, 50, 86, 86, 86, 86 }, 18, QAbstractItemView::ContiguousSelection); // a block of rows: what is copied
    Table->setItemDelegate(new MarkupDelegate(Table));
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    TableMenu = new QMenu(this);
    QMenu* save = TableMenu->addMenu(QStringLiteral("&Сохранить в файл в формате"));
    // Nothing is saved when the dialog returns an empty name.
    connect(save->addAction(QStringLiteral("&Книга Excel ")), &QAction::triggered, this, [this] {
        const QString name
            = AskSaveFileName(this, QStringLiteral("Книга Excel (*.xlsx);;все файлы (*)"), QStringLiteral("xlsx"));
        if (!name.isEmpty())
            SaveWorkbook(name);
    });
    const auto saveText = [this] {
        const QString name
            = AskSaveFileName(this, QStringLiteral("текстовый файл (*.txt);;все файлы (*)"), QStringLiteral("txt"));
        if (!name.isEmpty())
            SaveText(name);
    };
    connect(save->addAction(QStringLiteral("&Текстовый файл")), &QAction::triggered, this, saveText);
    connect(TableMenu->addAction(QStringLiteral("С&копировать в буфер")), &QAction::triggered, this,
        [this] { QApplication::clipboard()->setText(ClipboardAll()); });
    // The same lambda serves the menu item and the grid's Copy shortcut, so both produce the same
    // text.
    const auto copySelected = [this] { QApplication::clipboard()->setText(ClipboardSelected()); };
    connect(TableMenu->addAction(QStringLiteral("Скопировать в&ыделенное в буфер")), &QAction::triggered, this,
        copySelected);
    // The grid's own keys: its copy keeps the layout of the menu's, and Ctrl+S writes the text file.
    AddScopedShortcut(Table, QKeySequence::Copy, copySelected);
    AddScopedShortcut(Table, QKeySequence::Save, saveText);
    connect(Table, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { TableMenu->popup(Table->viewport()->mapToGlobal(p)); });

    auto* range = new QGroupBox(QStringLiteral(" Температура "), tab);
    range->setGeometry(452, 4, 170, 214);
    const auto spin = [range](const char* caption, int y, int value) {
        FieldLabel(range, QString::fromUtf8(caption), 8, y, 80);
        auto* s = new QSpinBox(range);
        // Any value in ±1e9 can be entered here. The limits are applied only when the table is
        // built, by TableRange::Correct, which writes them back into the spin boxes.
        s->setRange(-1000000000, 1000000000);
        s->setSingleStep(10);
        s->setValue(value);
        s->setGeometry(88, y, 74, 22);
        return s;
    };
    TableStartSpin = spin("Начальная", 22, 300);
    TableEndSpin = spin("Конечная", 52, 3000);
    TableStepSpin = spin("Шаг", 82, 100);
    BuildButton = new QPushButton(QStringLiteral("Построить"), range);
    BuildButton->setGeometry(8, 120, 154, 26);
    // The button starts disabled because automatic building starts on; the checkbox's toggled
    // signal keeps the button's state the opposite of the checkbox.
    BuildButton->setEnabled(false);
    AutoBuildCheck = new QCheckBox(QStringLiteral("автопостроение"), range);
    AutoBuildCheck->setGeometry(8, 156, 154, 20);
    AutoBuildCheck->setChecked(true);
    CompareButton = new QPushButton(QStringLiteral("Сравнить с…"), range);
    CompareButton->setGeometry(8, 182, 154, 26);
    CompareButton->setToolTip(QStringLiteral("Та же функция вещества того же состава из другой базы данных"));
    connect(CompareButton, &QPushButton::clicked, this, [this] { OnCompare(); });
    // Every change restarts the one-second timer through OnTableSpinChanged, so a burst of edits
    // builds the table only once.
    for (QSpinBox* s : { TableStartSpin, TableEndSpin, TableStepSpin })
        connect(s, &QSpinBox::valueChanged, this, [this] { OnTableSpinChanged(); });
    connect(BuildButton, &QPushButton::clicked, this, [this] { OnBuildTable(); });
    connect(AutoBuildCheck, &QCheckBox::toggled, this, [this](bool on) { BuildButton->setEnabled(!on); });
    BuildTimer = new QTimer(this);
    BuildTimer->setInterval(1000);
    // The handler stops the timer before building, so each start of the timer gives one build.
    connect(BuildTimer, &QTimer::timeout, this, [this] {
        BuildTimer->stop();
        OnBuildTable();
    });
    BuildTimer->start(); // the table is built once a second after opening

    // The plot page.
    auto* graph = new QWidget;
    Pages->addTab(graph, QStringLiteral("Графическая информация"));
    // All drawing goes into this image, which is copied to the label as a pixmap after each
    // drawing.
    Plot = QImage(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    Plot.fill(Qt::white);
    PlotLabel = new QLabel(graph);
    PlotLabel->setGeometry(4, 4, kPlotWidth, kPlotHeight);
    PlotLabel->setPixmap(QPixmap::fromImage(Plot));
    // Mouse tracking delivers moves even without a pressed button; the event filter passes them to
    // PlotMouseMove.
    PlotLabel->setMouseTracking(true);
    PlotLabel->installEventFilter(this);
    auto* cursor = new QGroupBox(QStringLiteral(" в точке курсора "), graph);
    cursor->setGeometry(436, 4, 190, 60);
    FieldLabel(cursor, QStringLiteral("Температура"), 8, 24, 90);
    CursorTemperatureLabel = FieldLabel(cursor, QStringLiteral("0"), 100, 24, 80);
    MagnifierCheck = new QCheckBox(QStringLiteral("показывать увеличение"), graph);
    MagnifierCheck->setGeometry(436, 72, 190, 20);
    MagnifierCheck->setChecked(true);
    // The magnifier draws at the sample resolution: one pixel per sample and per ordinate unit,
    // three times the plot's scale.
    Magnifier = QImage(177, 105, QImage::Format_RGB32);
    Magnifier.fill(Qt::white);
    MagnifierLabel = new QLabel(graph);
    MagnifierLabel->setGeometry(440, 100, 177, 105);
    MagnifierLabel->setPixmap(QPixmap::fromImage(Magnifier));
    MagnifierLabel->setFrameShape(QFrame::Box);

    // The four polynomial pages.
    PolynomialPages = new QTabWidget(this);
    // The plot page must show the whole 225-row image: the upper page control is as tall as its
    // tab bar needs for that, and the window grows by what it adds to the 250 pixels planned.
    const int upperHeight = std::max(250, Pages->tabBar()->sizeHint().height() + kPlotHeight + 16);
    Pages->setGeometry(2, 2, 634, upperHeight);
    PolynomialPages->setGeometry(2, upperHeight + 6, 634, 178);
    // For example, a 25-pixel tab bar gives max(250, 25 + 225 + 16) = 266, and the window becomes
    // 16 pixels taller than planned.
    setFixedSize(kClientWidth, kClientHeight - 250 + upperHeight);
    for (int g = 0; g < 4; ++g) {
        auto* grid = new QTableWidget;
        std::vector<int> widths { 20, 40, kBoundWidth, kBoundWidth };
        // The remaining columns take the grid's coefficient width, so widths has as many entries
        // as GridColumns(g).
        widths.resize(static_cast<std::size_t>(GridColumns(g).size()), kOtherWidth[g]);
        SetUpGrid(grid, GridColumns(g), widths, 18, QAbstractItemView::SingleSelection, true);
        grid->setItemDelegate(new MarkupDelegate(grid)); // keeps the yellow "№" cell of a focused grid
        // Grid row r, counted from 0, is polynomial r + 1.
        connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
            if (row >= 0)
                SelectRow(row + 1);
        });
        PolynomialGrids[g] = grid;
        PolynomialPages->addTab(grid, ToQ(PolynomialPageCaption(g, EnergyUnitName)));
        PolynomialPages->setTabToolTip(g, ToQ(PolynomialPageHint(g)));
    }
    // The Cp page is current at first, so its formula is shown first.
    PolynomialFormulaEdit->setText(ToQ(PolynomialPageHint(0)));
    connect(PolynomialPages, &QTabWidget::currentChanged, this, [this](int page) { OnPageChanged(page); });

    // Escape closes the window from the window itself, the fields of the names and constants and
    // the Cp and Ф grids.
    for (QWidget* w :
        std::initializer_list<QWidget*> { this, EnglishNameEdit, RussianNameEdit, StateEdit, FormulaEdit, MassEdit,
            DensityEdit, MoleculeDiameterEdit, CharacteristicTemperatureEdit, PolynomialGrids[0], PolynomialGrids[1] })
        w->installEventFilter(this);
}

// The order matters. CurPoly must be set before ShowStd, DrawCurves and the grid selection use it.
// The grids must be filled before their current cell is set.
void InformationWindow::ShowInfo()
{
    const Substance& s = Subject;
    const char sep = DecimalSeparator();
    if (s.PolyCount > 0) {
        try {
            // If this throws, the method returns before any field is filled, and Filled is not
            // set.
            CurPoly = s.PolyIndex(kStandardT);
        } catch (const std::exception& e) {
            ReportError(this, e);
            return;
        }
        ShowStd();
        try {
            // A failed curve computation leaves empty curves, so the plot stays blank while the
            // other fields are still shown.
            Plotted = std::make_unique<Curves>(ComputeCurves(s));
        } catch (const std::exception& e) {
            Plotted = std::make_unique<Curves>();
            ReportError(this, e);
        }
    } else {
        // Another program's file may hold a substance without polynomials: its names and state
        // are shown, the values and grids stay empty.
        CurPoly = 0;
        Plotted = std::make_unique<Curves>();
        PolyLabel->setText(QStringLiteral("У вещества нет полиномов"));
        for (QLineEdit* e : { SEdit, HEdit, CpEdit, GEdit, GrtEdit })
            e->clear();
    }
    // The plot starts on Cp, the function of the first polynomial page.
    CurFunc = 0;
    DrawCurves(CurPoly);
    setWindowTitle(ToQ(s.Name) + QStringLiteral("   ----   ") + ToQ(Databases(s.DbIndex).Caption));
    EnglishNameEdit->setText(ToQ(s.EngName));
    RussianNameEdit->setText(ToQ(s.RusName));
    FormulaEdit->setText(ToQ(CutQualifier(s.Name)));
    MassEdit->setText(ToQ(RealToStrG(3, s.Mass, sep)));
    FillGrids();
    // Each grid's currentCellChanged then calls SelectRow with CurPoly, which returns at once.
    // With no polynomials the row is −1, so no row is current.
    for (QTableWidget* g : PolynomialGrids)
        g->setCurrentCell(CurPoly - 1, 0);
    // A substance of neither derived type leaves both groups as they were built and the state
    // field empty.
    if (const auto* cond = dynamic_cast<const CondSubstance*>(&s)) {
        StateEdit->setText(QStringLiteral("конденсированное"));
        GasGroup->hide();
        CondensedGroup->show();
        // A density of 0.001 or less is shown as an empty field.
        DensityEdit->setText(cond->Density > 0.001f ? ToQ(RealToStrF3(cond->Density, sep)) : QString());
    } else if (const auto* gas = dynamic_cast<const GasSubstance*>(&s)) {
        StateEdit->setText(QStringLiteral("газообразное"));
        CondensedGroup->hide();
        GasGroup->show();
        MoleculeDiameterEdit->setText(ToQ(RealToStrF3(gas->Diameter, sep)));
        CharacteristicTemperatureEdit->setText(ToQ(RealToStrF1(gas->CharTemp, sep)));
    }
    Filled = true;
    // Once the window is filled, UM_RECALC goes to the children of the frame.
    BroadcastToChildren(frame_, UM_RECALC, 0, 0);
}

void InformationWindow::FillGrids()
{
    const char sep = DecimalSeparator();
    for (int g = 0; g < 4; ++g) {
        QTableWidget* grid = PolynomialGrids[g];
        // The rows come from PolynomialGridRows using the current decimal separator; column 0, the
        // polynomial number, is drawn red on yellow.
        const auto rows = PolynomialGridRows(Subject, g, sep);
        grid->setRowCount(static_cast<int>(rows.size()));
        grid->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c) {
                auto* item = new QTableWidgetItem(ToQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
                if (c == 0) {
                    item->setBackground(QColor(255, 255, 0));
                    item->setForeground(QColor(255, 0, 0));
                }
                // Only the Cp and Ф grids get tooltips.
                if (g <= 1) {
                    item->setToolTip(c == 0 ? QStringLiteral("номер полинома")
                            : c == 1        ? QStringLiteral("Фаза")
                            : c == 2
                            ? QStringLiteral("Температурный интервал, Tmin\nполином номер ") + QString::number(r + 1)
                            : c == 3
                            ? QStringLiteral("Температурный интервал, Tmax\nполином номер ") + QString::number(r + 1)
                            : QStringLiteral("Коэффициенты полинома"));
                }
                grid->setItem(r, c, item);
            }
        }
        // Numbers must never be elided ("13000.0" cut to "1300…" reads as another temperature, and
        // 18-digit coefficients do not fit at all): the number columns widen to their contents,
        // never below their own width, and the grid scrolls sideways.
        for (int c = 2; c < grid->columnCount(); ++c) {
            grid->resizeColumnToContents(c);
            // For example, a Tmax column whose contents fit in fewer than 53 pixels stays 53
            // pixels wide.
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), c < 4 ? kBoundWidth : kOtherWidth[g]));
        }
    }
}

void InformationWindow::ShowStd()
{
    PolyLabel->setText(QStringLiteral("Используется полином №") + QString::number(CurPoly));
    // The standard values are computed with polynomial CurPoly, so choosing another row changes
    // them.
    const StandardTexts t = FormatStandardValues(ComputeStandardValues(Subject, CurPoly), DecimalSeparator());
    SEdit->setText(ToQ(t.S));
    HEdit->setText(ToQ(t.H));
    CpEdit->setText(ToQ(t.Cp));
    GEdit->setText(ToQ(t.G));
    GrtEdit->setText(ToQ(t.GRT));
}

// Draws over the current image without clearing it; OnPageChanged clears it first. The other
// polynomials are drawn grey, then the chosen one blue, then the composite thinner and green on
// top. Grey boundary lines and the polynomial numbers along the bottom come last.
void InformationWindow::DrawCurves(int h)
{
    if (!Plotted || !(Plotted->Tmax > Plotted->Tmin))
        return; // a single temperature: an empty plot
    const Curves& c = *Plotted;
    QPainter p(&Plot);
    const auto curve = [&](int n, const QColor& color, int width) {
        // Pixel column j shows sample 3j, so the 425 columns cover samples 3..1275, three samples
        // per column.
        for (int j = 2; j <= kPlotWidth; ++j)
            DrawSegment(
                p, j - 1, PixelRow(c.At(CurFunc, n, 3 * (j - 1))), j, PixelRow(c.At(CurFunc, n, 3 * j)), color, width);
    };
    for (int n = 1; n <= c.Count; ++n)
        if (n != h)
            curve(n, QColor(128, 128, 128), 4);
    // h is 0 when the substance has no polynomials; then no curve is highlighted.
    if (h != 0)
        curve(h, QColor(0, 0, 255), 4);
    curve(0, QColor(0, 255, 0), 2);
    // For example, 298.15..6000 K over 425 columns gives about 13.4 K per pixel.
    const double perPixel = (c.Tmax - c.Tmin) / kPlotWidth;
    // One vertical line is drawn at the upper bound of each polynomial 1..Count−1, which gives
    // Count−1 lines.
    for (int d = 1; d < c.Count; ++d) {
        const int x = static_cast<int>(std::lround((Subject.Poly(d).Tmax - c.Tmin) / perPixel));
        DrawSegment(p, x, 0, x, kPlotHeight, QColor(160, 160, 160), 1);
    }
    p.setPen(Qt::black);
    QFont small = p.font();
    small.setPixelSize(10); // the numbers must fit in the 12 rows at the bottom
    p.setFont(small);
    for (int n = 1; n <= c.Count; ++n) {
        const PolyRec& poly = Subject.Poly(n);
        // Each number is drawn near its interval's midpoint, in a 24×12 box that starts 4 pixels
        // to the left of it.
        const int x = static_cast<int>(std::lround(((poly.Tmin + poly.Tmax) / 2.0 - c.Tmin) / perPixel));
        p.drawText(QRect(x - 4, kPlotHeight - 12, 24, 12), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
    }
    p.end();
    PlotLabel->setPixmap(QPixmap::fromImage(Plot));
}

// row is 1-based. CurPoly is set before the grids are touched, so the currentCellChanged signals
// they emit reach SelectRow with row equal to CurPoly and return at once.
void InformationWindow::SelectRow(int row)
{
    if (row < 1 || row > Subject.PolyCount || row == CurPoly)
        return;
    CurPoly = row;
    for (QTableWidget* g : PolynomialGrids)
        if (g->currentRow() != row - 1)
            g->setCurrentCell(row - 1, g->currentColumn() < 0 ? 0 : g->currentColumn());
    ShowStd();
    DrawCurves(row);
}

void InformationWindow::OnPageChanged(int page)
{
    PolynomialFormulaEdit->setText(ToQ(PolynomialPageHint(page)));
    // The page index equals the function index 0..3 that Curves uses.
    CurFunc = page;
    Plot.fill(Qt::white);
    DrawCurves(CurPoly);
}

// Building waits until a full second passes without another change. With automatic building off,
// only the button builds the table.
void InformationWindow::OnTableSpinChanged()
{
    BuildTimer->stop();
    if (AutoBuildCheck->isChecked())
        BuildTimer->start();
}

void InformationWindow::OnBuildTable()
{
    // For example, start 5000, end 9000 and step 0 become 5000, 6000 and 1 in both the range and
    // the spin boxes.
    TableRange r { TableStartSpin->value(), TableEndSpin->value(), TableStepSpin->value() };
    r.Correct();
    for (auto [spin, v] : { std::pair { TableStartSpin, r.Start }, std::pair { TableEndSpin, r.End },
             std::pair { TableStepSpin, r.Step } }) {
        const QSignalBlocker block(spin); // a correction is no new change
        spin->setValue(v);
    }
    try {
        // If this throws, TableRows keeps the rows built so far, and those are shown before the
        // error.
        BuildTable(Subject, r, DecimalSeparator(), TableRows);
    } catch (const std::exception& e) {
        ShowTable();
        ReportError(this, e);
        return;
    }
    ShowTable();
}

void InformationWindow::ShowTable()
{
    // Row 0 of TableRows is the header, which the grid already has as its column captions, so grid
    // row r − 1 shows table row r.
    Table->setRowCount(static_cast<int>(TableRows.size()) - 1);
    for (std::size_t r = 1; r < TableRows.size(); ++r)
        for (std::size_t c = 0; c < TableRows[r].size(); ++c)
            Table->setItem(static_cast<int>(r - 1), static_cast<int>(c), new QTableWidgetItem(ToQ(TableRows[r][c])));
}

// X and Y are pixels in the label. The magnifier shows sample 3X at its centre column and ordinate
// 3·(225 − Y) at its centre row. The curves are drawn at full sample resolution.
void InformationWindow::PlotMouseMove(int X, int Y)
{
    // MagnifierBusy prevents a move from starting a second drawing while one is in progress. An
    // empty plot shows no magnifier.
    if (!MagnifierCheck->isChecked() || MagnifierBusy || !Plotted || !(Plotted->Tmax > Plotted->Tmin))
        return;
    MagnifierBusy = true;
    Magnifier.fill(Qt::white);
    const int W = Magnifier.width(), H = Magnifier.height();
    const int offX = 3 * X - W / 2;
    const int baseY = 3 * (kPlotHeight - Y) + H / 2;
    const Curves& c = *Plotted;
    // The temperature grows linearly with X across Tmin..Tmax, minus TempOffset. For example, X =
    // 212 over 298.15..6000 K gives about 3142 before the offset.
    CursorTemperatureLabel->setText(
        QString::number(std::lround(c.Tmin + (c.Tmax - c.Tmin) * X / kPlotWidth - TempOffset)));
    QPainter p(&Magnifier);
    const auto curve = [&](int n, const QColor& color, int width) {
        for (int i = 1; i <= W; ++i) {
            const int k = offX + i;
            // Samples outside 2..1274 are skipped, so near the plot edges part of the magnifier
            // stays white.
            if (k >= 2 && k <= kPlotPoints - 1)
                DrawSegment(p, i - 1, baseY - c.At(CurFunc, n, k - 1), i, baseY - c.At(CurFunc, n, k), color, width);
        }
    };
    for (int n = 1; n <= c.Count; ++n)
        curve(n, n == CurPoly ? QColor(0, 0, 255) : QColor(128, 128, 128), 2);
    curve(0, QColor(0, 255, 0), 1);
    // The cross-hairs through the centre mark the cursor's position.
    DrawSegment(p, W / 2, 0, W / 2, H, Qt::black, 1);
    DrawSegment(p, 0, H / 2, W, H / 2, Qt::black, 1);
    p.end();
    MagnifierBusy = false;
    MagnifierLabel->setPixmap(QPixmap::fromImage(Magnifier));
    // repaint redraws at once instead of scheduling, so the magnifier and the temperature keep up
    // with the mouse.
    MagnifierLabel->repaint();
    CursorTemperatureLabel->repaint();
}

bool InformationWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PlotLabel && e->type() == QEvent::MouseMove) {
        const auto* m = static_cast<QMouseEvent*>(e);
        PlotMouseMove(static_cast<int>(m->position().x()), static_cast<int>(m->position().y()));
        // Returning false lets the label also handle the move.
        return false;
    }
    // Escape is handled the same way for the window and for every watched field and grid, and the
    // event is consumed.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // The window is the widget inside its frame's child window: close that.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void InformationWindow::SaveText(const QString& fileName)
{
    if (!FileUsable(this, fileName, true))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFile f(fileName);
    // Columns are lined up in characters; the file is UTF-8, what editors here expect.
    const std::string text = WinToUtf8(TableFixedWidthText(TableRows));
    // A write that stores fewer bytes than the text also counts as a failure; the message uses
    // QFile's error text.
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    // The cursor is restored before any error is reported, so the message is not shown under a
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        ReportError(this, QStringLiteral("Ошибка ввода-вывода: ") + fileName + QStringLiteral(": ") + f.errorString());
}

void InformationWindow::SaveWorkbook(const QString& fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // toStdString gives UTF-8, the form of path that WriteTableWorkbook takes.
        WriteTableWorkbook(TableRows, fileName.toStdString());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ReportError(this, e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

QString InformationWindow::ClipboardAll() const
{
    // Copies every row, including the header.
    return TableRows.empty() ? QString() : ToQ(TableClipboardText(TableRows, 0, TableRows.size() - 1));
}

QString InformationWindow::ClipboardSelected() const
{
    // Whole rows from the lowest top to the highest bottom of all selected ranges are copied,
    // whatever columns are selected.
    const auto ranges = Table->selectedRanges();
    if (ranges.isEmpty())
        return {};
    int first = ranges.front().topRow(), last = ranges.front().bottomRow();
    for (const auto& r : ranges) {
        first = std::min(first, r.topRow());
        last = std::max(last, r.bottomRow());
    }
    // Grid row k is table row k + 1 (row 0 is the header).
    return ToQ(TableClipboardText(TableRows, static_cast<std::size_t>(first + 1), static_cast<std::size_t>(last + 1)));
}

ComparisonWindow* InformationWindow::OnCompare()
{
    // The candidates are taken from FoundSubstances, as SameComposition chooses them.
    const std::vector<const Substance*> others = SameComposition(Subject, FoundSubstances);
    if (others.empty()) {
        ReportError(this,
            QStringLiteral("Среди найденных веществ нет другого вещества того же состава и состояния, что %1. "
                           "Отметьте при поиске и другие базы данных.")
                .arg(ToQ(Subject.Name)));
        return nullptr;
    }
    const Substance* other = others.front();
    // With several candidates, the user picks one by name. The chosen entry's position in names
    // gives the substance, because names is built in the order of others. Cancelling opens
    // nothing.
    if (others.size() > 1) {
        QStringList names;
        for (const Substance* s : others)
            names << ToQ(s->Name) + QStringLiteral(" — ") + ToQ(TrimText(Databases(s->DbIndex).Caption));
        bool ok = false;
        const QString chosen = QInputDialog::getItem(
            this, QStringLiteral("Сравнить с…"), QStringLiteral("Вещество того же состава:"), names, 0, false, &ok);
        if (!ok)
            return nullptr;
        other = others[static_cast<std::size_t>(names.indexOf(chosen))];
    }
    QMdiArea* area = frame_;
    if (!area) // a window on its own, as in tests: nowhere to open the comparison
        return nullptr;
    return OpenComparisonWindow(Subject, *other, area);
}

// frame must not be null here. The form is created without a parent and added to a sub-window,
// which owns it. WA_DeleteOnClose deletes the sub-window, and with it the form, when it closes.
InformationWindow* OpenInformationWindow(const Substance& substance, QMdiArea* frame)
{
    auto* form = new InformationWindow(substance, frame);
    QMdiSubWindow* sub = frame->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The flags leave out a maximize button; the form has the fixed size set in BuildControls.
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    sub->show();
    // The sub-window is already shown when it is filled. PlaceInside positions it afterwards.
    form->ShowInfo();
    PlaceInside(sub, true);
    return form;
}

} // namespace termika
