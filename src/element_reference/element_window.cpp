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

    constexpr int kLabelWidth = 250;
    constexpr int kFieldX = 262;
    constexpr int kFieldWidth = 300;

    QLabel* Caption(QWidget* page, const QString& text, int y, int w = kLabelWidth, int h = 20)
    {
        QLabel* l = FieldLabel(page, text, 8, y, w);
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
    

    Panel1 = new QFrame(this);
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(4, 4, 455, 140);
    Edit21 = Value(Panel1, 10, 8, 44);
    Edit21->setToolTip(QStringLiteral("Порядковый номер"));
    Label1 = new QLabel(Panel1);
    Label1->setGeometry(10, 32, 110, 64);
    QFont big(QStringLiteral("Serif"));
    big.setStyleHint(QFont::Serif);
    big.setPointSize(36);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setStyleSheet(QStringLiteral("color: navy;"));
    Edit22 = Value(Panel1, 10, 104, 96);
    Edit22->setToolTip(QStringLiteral("Атомная масса"));
    Edit20 = Value(Panel1, 128, 16, 316);
    Edit1 = Value(Panel1, 128, 46, 316);
    Edit23 = Value(Panel1, 128, 76, 316);
    Edit23->setToolTip(QStringLiteral("Электронная конфигурация"));

    // The table of keys: 31 × 18 at left 32·c − 20, top 19·r + 144 (a 15th column is not shown).
    for (int r = 1; r <= kLayoutRows; ++r)
        for (int c = 1; c <= 14 && c <= kLayoutColumns; ++c)
            if (const int n = PeriodicLayout(r, c)) {
                QToolButton* b = ElementKey(this, n, r, c, 0);
                b->setGeometry(32 * c - 20, 19 * r + 144, 31, 18);
                b->setFocusPolicy(Qt::NoFocus);
                connect(b, &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n); });
                ElementKeys[n] = b;
            }

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(466, 4, 620, 412);
    PageControl1->setUsesScrollButtons(false);
    auto page = [this](const char* title) {
        auto* w = new QWidget;
        PageControl1->addTab(w, QString::fromUtf8(title));
        return w;
    };
    const ElementTexts captions = MakeElementTexts(1, ElementInfo {}, '.');
    const std::map<std::string, QLineEdit**> named = { { "Edit2", &Edit2 }, { "Edit3", &Edit3 }, { "Edit4", &Edit4 },
        { "Edit5", &Edit5 }, { "Edit6", &Edit6 }, { "Edit7", &Edit7 }, { "Edit8", &Edit8 }, { "Edit9", &Edit9 },
        { "Edit10", &Edit10 }, { "Edit11", &Edit11 }, { "Edit12", &Edit12 }, { "Edit13", &Edit13 }, { "Edit14", &Edit14 },
        { "Edit15", &Edit15 }, { "Edit16", &Edit16 }, { "Edit17", &Edit17 }, { "Edit18", &Edit18 }, { "Edit19", &Edit19 } };
    auto field = [&](QWidget* p, const char* control, int y) {
        QLineEdit* e = Value(p, kFieldX, y, kFieldWidth);
        e->setObjectName(QString::fromLatin1(control));
        Fields[control] = e;
        *named.at(control) = e;
        for (const ElementField& f : captions.Fields)
            if (std::string_view(f.Control) == control)
                return std::make_pair(e, Caption(p, ToQ(f.Caption), y));
        return std::make_pair(e, static_cast<QLabel*>(nullptr));
    };

    QWidget* general = page("Общие свойства");
    int y = 12;
    for (const char* c : { "Edit2", "Edit5", "Edit6", "Edit3", "Edit4", "Edit7", "Edit8" }) {
        QLabel* l = field(general, c, y).second;
        if (std::string_view(c) == "Edit3")
            Label3 = l;
        else if (std::string_view(c) == "Edit4")
            Label4 = l;
        y += 30;
    }

    QWidget* chemical = page("Химические свойства");
    y = 12;
    for (const char* c : { "Edit9", "Edit10", "Edit11", "Edit12" }) {
        field(chemical, c, y);
        y += 30;
    }

    QWidget* thermal = page("Тепловые и эл. свойства");
    Caption(thermal, QStringLiteral("Мольная теплота [кДж/моль]:"), 12);
    y = 36;
    for (const char* c : { "Edit13", "Edit14" }) {
        field(thermal, c, y).second->setIndent(24);
        y += 30;
    }
    for (const char* c : { "Edit15", "Edit16", "Edit17", "Edit18", "Edit19" }) {
        QLabel* l = field(thermal, c, y).second;
        if (std::string_view(c) == "Edit18") {
            l->resize(kLabelWidth, 36); // the longest caption takes two lines
            y += 14;
        }
        y += 30;
    }

    QWidget* use = page("Применение");
    Memo1 = new QPlainTextEdit(use);
    Memo1->setGeometry(6, 6, 602, 372);
    Memo1->setReadOnly(true);

    QWidget* isotopes = page("Изотопный состав");
    Caption(isotopes, QStringLiteral("Выберите изотоп:"), 8, 150);
    Caption(isotopes, QStringLiteral("Массы изотопов:"), 28, 150);
    CB1 = new QListWidget(isotopes);
    CB1->setGeometry(8, 50, 130, 220);
    auto isotopeField = [&](const char* caption, int top) {
        FieldLabel(isotopes, QString::fromUtf8(caption), 150, top, 300);
        return Value(isotopes, 150, top + 20, 200);
    };
    Edit25 = isotopeField("Распространенность в природе", 50);
    Edit26 = isotopeField("Период полураспада", 100);
    Edit27 = isotopeField("Тип распада", 150);
    auto* legend = new QLabel(QStringLiteral("ИП — изомерный переход, ЭЗ — электронный захват, b +/- — бета-распад, a — альфа-распад, "
                                             "g — гамма-распад, p, n — испускание протона, нейтрона."),
        isotopes);
    legend->setGeometry(8, 280, 560, 96);
    legend->setWordWrap(true);
    legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A chosen row, not a current one: the list makes its first row current when it gets the focus,
    // and nothing was chosen then.
    connect(CB1, &QListWidget::itemSelectionChanged, this, [this] {
        const auto chosen = CB1->selectedItems();
        CB1Change(chosen.isEmpty() ? -1 : CB1->row(chosen.front()));
    });

    // As wide as the five tabs need with their whole captions, in whatever font the desktop has.
    const int pagesWidth = std::max(560, PageControl1->tabBar()->sizeHint().width() + 8);
    PageControl1->resize(pagesWidth, PageControl1->height());
    setFixedSize(466 + pagesWidth + 4, 420);
    Memo1->resize(pagesWidth - 18, Memo1->height());
    PageControl1->setFocus();
    // A missing or damaged element file must not stop the window from being made: it is reported
    // when the window is first shown.
    Fill(1, false);
}

void ElementWindow::ClearPages()
{
    for (auto& [name, e] : Fields)
        e->clear();
    Memo1->clear();
    isotopes_.clear();
    const QSignalBlocker block(CB1);
    CB1->clear();
    for (QLineEdit* e : { Edit25, Edit26, Edit27 })
        e->clear();
}

bool ElementWindow::ShowElement(int n) { return Fill(n, true); }

bool ElementWindow::Fill(int n, bool report)
{
    const ElementRec& rec = Element(n);
    const ElementTexts blank = MakeElementTexts(n, ElementInfo {}, DecimalSeparator());
    Edit21->setText(ToQ(blank.Number));
    Edit1->setText(ToQ(blank.EngName));
    Edit20->setText(ToQ(blank.RusName));
    Edit22->setText(ToQ(blank.Mass));
    Label1->setText(ToQ(TrimText(rec.Symbol)));

    ElementInfo info;
    std::vector<IsotopeRec> isotopes;
    try { // read everything first: the pages never mix two elements
        info = ReadElementInfo(dataDir_ / "element.bas", n);
        isotopes = ReadIsotopes(dataDir_ / "izotop.bas", info);
    } catch (const std::exception& e) {
        ClearPages();
        Edit23->clear();
        if (report)
            ReportError(this, e);
        return false;
    }
    const ElementTexts t = MakeElementTexts(n, info, DecimalSeparator());
    for (const ElementField& f : t.Fields)
        Fields.at(f.Control)->setText(ToQ(f.Text));
    for (const auto& [name, e] : Fields)
        e->setCursorPosition(0);
    Edit23->setText(ToQ(info.ElectronConfiguration));
    QStringList memo;
    for (const std::string& line : t.Memo)
        memo << ToQ(line);
    Memo1->setPlainText(memo.join(QLatin1Char('\n')));

    isotopes_ = std::move(isotopes);
    const QSignalBlocker block(CB1);
    CB1->clear();
    for (QLineEdit* e : { Edit25, Edit26, Edit27 })
        e->clear();
    for (const IsotopeRec& i : isotopes_)
        CB1->addItem(ToQ(i.Mass));
    return true;
}

void ElementWindow::SpeedButtonClick(int n)
{
    ShowElement(n);
    shown_ = n;
}

void ElementWindow::CB1Change(int row)
{
    if (row < 0 || row >= static_cast<int>(isotopes_.size()))
        return; // a click that selects no isotope
    const IsotopeRec& i = isotopes_[static_cast<std::size_t>(row)];
    Edit25->setText(ToQ(i.Abundance));
    Edit26->setText(ToQ(i.HalfLife));
    Edit27->setText(ToQ(i.Decay));
}

void ElementWindow::showEvent(QShowEvent* e)
{
    // The element shown last (hydrogen before any pick) read again: temperatures follow a unit
    // switch made meanwhile, and files that could not be read are tried again and reported.
    ShowElement(shown_ > 0 ? shown_ : 1);
    Label3->setText(ToQ(BoilingCaption()));
    Label4->setText(ToQ(MeltingCaption()));
    QDialog::showEvent(e);
}

} // namespace termika
