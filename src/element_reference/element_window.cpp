/*
 * Builds a fixed-size dialog with three parts: a header panel showing the chosen element's number,
 * symbol, mass, names and configuration; a grid of keys placed by PeriodicLayout; and five tab
 * pages holding the value fields, a description memo and an isotope list. The constructor creates
 * every value field once and registers it in Fields under its key, so Fill can set them straight
 * from the ElementField list that MakeElementTexts returns. Fill sets the header from the built-in
 * table, then reads both data files, and rewrites the pages only after both reads succeed;
 * otherwise it clears them. A key click goes through OnElementKey, which records shown_, and
 * showEvent reads that element again and retitles the two temperature captions.
 */
#include "element_reference/element_window.h"

#include "element_reference/element_texts.h"
#include "foundation/elements_table.h"
#include "foundation/numtext.h"
#include "widgets/error_report.h"
#include "widgets/form_fields.h"
#include "widgets/qtext.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace termika {
namespace {

// Captions start at x 8 and run 250 wide, ending at x 258. Value fields start at 262, leaving a 4
// px gap, and run 300 wide.
constexpr int kLabelWidth = 250;
constexpr int kFieldX = 262;
constexpr int kFieldWidth = 300;

// Places a caption at the left edge of a page. Word wrap lets a long caption use a second line
// when h is given room for it.
QLabel* Caption(QWidget* page, const QString& text, int y, int w = kLabelWidth, int h = 20)
{
    QLabel* l = FieldLabel(page, text, 8, y, w);
    // FieldLabel receives only a width, so the height is set here; it defaults to one 20 px line.
    l->resize(w, h);
    l->setWordWrap(true);
    return l;
}

// A value field; framed like an edit so that its extent shows on the page.
QLineEdit* Value(QWidget* page, int x, int y, int w)
{
    auto* e = new QLineEdit(page);
    e->setGeometry(x, y, w, 22);
    e->setReadOnly(true);
    return e;
}

} // namespace

ElementWindow::ElementWindow(std::filesystem::path dataDir, QWidget* parent)
    : QDialog(parent)
    , dataDir_(std::move(dataDir))
{
    setWindowTitle(QStringLiteral("Расширенная информация об элементах"));

    HeaderPanel = new QFrame(this);
    static_cast<QFrame*>(HeaderPanel)->setFrameShape(QFrame::StyledPanel);
    HeaderPanel->setGeometry(4, 4, 455, 140);
    NumberEdit = Value(HeaderPanel, 10, 8, 44);
    NumberEdit->setToolTip(QStringLiteral("Порядковый номер"));
    SymbolLabel = new QLabel(HeaderPanel);
    SymbolLabel->setGeometry(10, 32, 110, 64);
    QFont big(QStringLiteral("Serif"));
    big.setStyleHint(QFont::Serif);
    big.setPointSize(36);
    big.setBold(true);
    SymbolLabel->setFont(big);
    SymbolLabel->setStyleSheet(QStringLiteral("color: navy;"));
    MassEdit = Value(HeaderPanel, 10, 104, 96);
    MassEdit->setToolTip(QStringLiteral("Атомная масса"));
    RussianNameEdit = Value(HeaderPanel, 128, 16, 316);
    EnglishNameEdit = Value(HeaderPanel, 128, 46, 316);
    ConfigurationEdit = Value(HeaderPanel, 128, 76, 316);
    ConfigurationEdit->setToolTip(QStringLiteral("Электронная конфигурация"));

    // The table of keys: 31 × 18 at left 32·c − 20, top 19·r + 144 (a 15th column is not shown).
    for (int r = 1; r <= kLayoutRows; ++r)
        for (int c = 1; c <= 14 && c <= kLayoutColumns; ++c)
            if (const int n = PeriodicLayout(r, c)) {
                QToolButton* b = ElementKey(this, n, r, c, 0);
                // Worked example: column 1, row 1 gives left 12, top 163; column 14 gives left 428
                // with a right edge of 459, which is also where the 455-wide header panel at x 4
                // ends.
                b->setGeometry(32 * c - 20, 19 * r + 144, 31, 18);
                b->setFocusPolicy(Qt::NoFocus);
                // n is captured by value, so each key shows its own element.
                connect(b, &QToolButton::clicked, this, [this, n] { OnElementKey(n); });
                // Only cells where PeriodicLayout gives a nonzero number get a key, so ElementKeys
                // holds no entry for empty cells.
                ElementKeys[n] = b;
            }

    Pages = new QTabWidget(this);
    Pages->setGeometry(466, 4, 620, 412);
    Pages->setUsesScrollButtons(false);
    auto page = [this](const char* title) {
        auto* w = new QWidget;
        Pages->addTab(w, QString::fromUtf8(title));
        return w;
    };
    // Only the captions are used here, and they do not depend on the data. Element 1 with an empty
    // ElementInfo is therefore enough, and the file is not read.
    const ElementTexts captions = MakeElementTexts(1, ElementInfo {}, '.');
    const std::map<std::string, QLineEdit**> named = { { "atomic_mass", &AtomicMassEdit },
        { "boiling_point", &BoilingPointEdit }, { "melting_point", &MeltingPointEdit }, { "density", &DensityEdit },
        { "molar_volume", &MolarVolumeEdit }, { "atomic_radius", &AtomicRadiusEdit },
        { "valence_radius", &ValenceRadiusEdit }, { "electron_configuration", &ConfigurationPageEdit },
        { "oxide_valence", &OxideValenceEdit }, { "electronegativity", &ElectronegativityEdit },
        { "ionization_potential", &IonizationPotentialEdit }, { "heat_of_evaporation", &EvaporationHeatEdit },
        { "heat_of_fusion", &FusionHeatEdit }, { "heat_capacity", &HeatCapacityEdit },
        { "thermal_conductivity", &ThermalConductivityEdit }, { "resistivity", &ResistivityEdit },
        { "resistivity_coefficient", &ResistivityCoefficientEdit }, { "debye_temperature", &DebyeTemperatureEdit } };
    // Creates one value field and files it twice: in Fields under its key and in its named member.
    // named.at throws for a key missing from the map. Returns the field together with its caption,
    // or with a null label when captions has no entry for the key.
    auto field = [&](QWidget* p, const char* control, int y) {
        QLineEdit* e = Value(p, kFieldX, y, kFieldWidth);
        e->setObjectName(QString::fromLatin1(control));
        Fields[control] = e;
        *named.at(control) = e;
        for (const ElementField& f : captions.Fields)
            if (std::string_view(f.Key) == control)
                return std::make_pair(e, Caption(p, ToQ(f.Caption), y));
        return std::make_pair(e, static_cast<QLabel*>(nullptr));
    };

    QWidget* general = page("Общие свойства");
    int y = 12;
    for (const char* c : { "atomic_mass", "density", "molar_volume", "boiling_point", "melting_point", "atomic_radius",
             "valence_radius" }) {
        // The boiling and melting captions are kept so that showEvent can retitle them.
        QLabel* l = field(general, c, y).second;
        if (std::string_view(c) == "boiling_point")
            BoilingLabel = l;
        else if (std::string_view(c) == "melting_point")
            MeltingLabel = l;
        // Rows sit 30 px apart, so the seven fields run from y 12 to y 192.
        y += 30;
    }

    QWidget* chemical = page("Химические свойства");
    y = 12;
    for (const char* c : { "electron_configuration", "oxide_valence", "electronegativity", "ionization_potential" }) {
        field(chemical, c, y);
        y += 30;
    }

    QWidget* thermal = page("Тепловые и эл. свойства");
    Caption(thermal, QStringLiteral("Мольная теплота [кДж/моль]:"), 12);
    y = 36;
    for (const char* c : { "heat_of_evaporation", "heat_of_fusion" }) {
        // The two molar heats sit under the shared heading at y 12, indented 24 px and starting at
        // y 36.
        field(thermal, c, y).second->setIndent(24);
        y += 30;
    }
    for (const char* c :
        { "heat_capacity", "thermal_conductivity", "resistivity", "resistivity_coefficient", "debye_temperature" }) {
        QLabel* l = field(thermal, c, y).second;
        if (std::string_view(c) == "resistivity_coefficient") {
            l->resize(kLabelWidth, 36); // the longest caption takes two lines
            // The 36 px caption is 16 px taller than a normal one, so the following rows move down
            // 14 px to clear it.
            y += 14;
        }
        y += 30;
    }

    QWidget* use = page("Применение");
    DescriptionMemo = new QPlainTextEdit(use);
    DescriptionMemo->setGeometry(6, 6, 602, 372);
    DescriptionMemo->setReadOnly(true);

    QWidget* isotopes = page("Изотопный состав");
    Caption(isotopes, QStringLiteral("Выберите изотоп:"), 8, 150);
    Caption(isotopes, QStringLiteral("Массы изотопов:"), 28, 150);
    IsotopeList = new QListWidget(isotopes);
    IsotopeList->setGeometry(8, 50, 130, 220);
    // Each isotope detail has its caption at `top` and its value 20 px below. The three pairs are
    // spaced 50 px apart.
    auto isotopeField = [&](const char* caption, int top) {
        FieldLabel(isotopes, QString::fromUtf8(caption), 150, top, 300);
        return Value(isotopes, 150, top + 20, 200);
    };
    AbundanceEdit = isotopeField("Распространенность в природе", 50);
    HalfLifeEdit = isotopeField("Период полураспада", 100);
    DecayEdit = isotopeField("Тип распада", 150);
    auto* legend = new QLabel(
        QStringLiteral("ИП — изомерный переход, ЭЗ — электронный захват, b +/- — бета-распад, a — альфа-распад, "
                       "g — гамма-распад, p, n — испускание протона, нейтрона."),
        isotopes);
    legend->setGeometry(8, 280, 560, 96);
    legend->setWordWrap(true);
    legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A chosen row, not a current one: the list makes its first row current when it gets the focus,
    // and nothing was chosen then.
    connect(IsotopeList, &QListWidget::itemSelectionChanged, this, [this] {
        const auto chosen = IsotopeList->selectedItems();
        OnIsotopeChosen(chosen.isEmpty() ? -1 : IsotopeList->row(chosen.front()));
    });

    // As wide as the five tabs need with their whole captions, in whatever font the desktop has.
    const int pagesWidth = std::max(560, Pages->tabBar()->sizeHint().width() + 8);
    Pages->resize(pagesWidth, Pages->height());
    setFixedSize(466 + pagesWidth + 4, 420);
    DescriptionMemo->resize(pagesWidth - 18, DescriptionMemo->height());
    Pages->setFocus();
    // A missing or damaged element file must not stop the window from being made: it is reported
    // when the window is first shown.
    Fill(1, false);
}

// Empties the pages but not the header panel. Fill clears ConfigurationEdit itself.
void ElementWindow::ClearPages()
{
    for (auto& [name, e] : Fields)
        e->clear();
    DescriptionMemo->clear();
    isotopes_.clear();
    // Signals are blocked while the list empties, so itemSelectionChanged cannot call
    // OnIsotopeChosen in the middle of the clear.
    const QSignalBlocker block(IsotopeList);
    IsotopeList->clear();
    for (QLineEdit* e : { AbundanceEdit, HalfLifeEdit, DecayEdit })
        e->clear();
}

bool ElementWindow::ShowElement(int n)
{
    return Fill(n, true);
}

bool ElementWindow::Fill(int n, bool report)
{
    // The header comes from the built-in table and the element number alone, so it still shows the
    // element when the files below cannot be read.
    const ElementRec& rec = Element(n);
    const ElementTexts blank = MakeElementTexts(n, ElementInfo {}, DecimalSeparator());
    NumberEdit->setText(ToQ(blank.Number));
    EnglishNameEdit->setText(ToQ(blank.EngName));
    RussianNameEdit->setText(ToQ(blank.RusName));
    MassEdit->setText(ToQ(blank.Mass));
    SymbolLabel->setText(ToQ(TrimText(rec.Symbol)));

    ElementInfo info;
    std::vector<IsotopeRec> isotopes;
    try { // read everything first: the pages never mix two elements
        info = ReadElementInfo(dataDir_ / "element.bas", n);
        // The isotope read takes the element record just read, so it must follow ReadElementInfo.
        isotopes = ReadIsotopes(dataDir_ / "izotop.bas", info);
    } catch (const std::exception& e) {
        ClearPages();
        ConfigurationEdit->clear();
        if (report)
            ReportError(this, e);
        return false;
    }
    const ElementTexts t = MakeElementTexts(n, info, DecimalSeparator());
    for (const ElementField& f : t.Fields)
        Fields.at(f.Key)->setText(ToQ(f.Text));
    for (const auto& [name, e] : Fields)
        e->setCursorPosition(0);
    ConfigurationEdit->setText(ToQ(info.ElectronConfiguration));
    QStringList memo;
    for (const std::string& line : t.Memo)
        memo << ToQ(line);
    DescriptionMemo->setPlainText(memo.join(QLatin1Char('\n')));

    // isotopes_ is replaced before the list is rebuilt, so a row number from the list always
    // indexes the current element's isotopes.
    isotopes_ = std::move(isotopes);
    const QSignalBlocker block(IsotopeList);
    IsotopeList->clear();
    // No isotope is chosen after a refill, so the detail fields are emptied.
    for (QLineEdit* e : { AbundanceEdit, HalfLifeEdit, DecayEdit })
        e->clear();
    for (const IsotopeRec& i : isotopes_)
        IsotopeList->addItem(ToQ(i.Mass));
    return true;
}

void ElementWindow::OnElementKey(int n)
{
    ShowElement(n);
    // shown_ is recorded even when reading fails, so the next showEvent tries that element again.
    shown_ = n;
}

void ElementWindow::OnIsotopeChosen(int row)
{
    // An empty selection arrives here as row −1.
    if (row < 0 || row >= static_cast<int>(isotopes_.size()))
        return; // a click that selects no isotope
    const IsotopeRec& i = isotopes_[static_cast<std::size_t>(row)];
    AbundanceEdit->setText(ToQ(i.Abundance));
    HalfLifeEdit->setText(ToQ(i.HalfLife));
    DecayEdit->setText(ToQ(i.Decay));
}

void ElementWindow::showEvent(QShowEvent* e)
{
    // The element shown last (hydrogen before any pick) read again: temperatures follow a unit
    // switch made meanwhile, and files that could not be read are tried again and reported.
    ShowElement(shown_ > 0 ? shown_ : 1);
    // The captions are set again on every show, after the element, so that they follow the current
    // temperature unit.
    BoilingLabel->setText(ToQ(BoilingCaption()));
    MeltingLabel->setText(ToQ(MeltingCaption()));
    // The base handler runs only after the contents have been filled.
    QDialog::showEvent(e);
}

} // namespace termika
