// The element information window on the shipped element files and on missing or damaged ones:
// the panel, the pages, the isotopes, the unit of the moment, and the errors.

#include "element_reference/element_files.h"
#include "element_reference/element_window.h"
#include "fixture_db.h"
#include "foundation/units.h"
#include "widgets/error_report.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <fstream>

using namespace termika;
using namespace termika::testing;

namespace {
// The data directory is fixed at build time, so these tests read the shipped element files in
// place rather than copies of them.
const std::filesystem::path kData = TERMIKA_SOURCE_DATA_DIR;

// Writes the first `bytes` bytes of `from` into `to`, creating or truncating it; the min keeps the
// write inside the vector, so asking for more than the file holds copies it whole. For example, 50
// * ElementInfo::Size keeps exactly the first fifty records.
void CopyCut(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t bytes)
{
    const std::vector<uint8_t> all = ReadBytes(from);
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before any later line opens the file.
    std::ofstream(to, std::ios::binary)
        .write(reinterpret_cast<const char*>(all.data()), std::streamsize(std::min(bytes, all.size())));
}
} // namespace

// Each test slot builds its own ElementWindow, and errors_ gathers every message sent to the error
// sink, so a test can count exactly how many reports an action caused.
class ElementWindowTest : public QObject {
    Q_OBJECT
    QStringList errors_;

private slots:
    // Runs before every test function: it empties errors_, routes the sink into it and resets the
    // unit to kelvins, so a slot that switched to Celsius cannot change the next one.
    void init()
    {
        errors_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
        SetKelvin();
    }
    // Detaches the sink so nothing writes into errors_ once the slot is over, and restores kelvins
    // for whatever runs next.
    void cleanup()
    {
        SetErrorSink(nullptr);
        SetKelvin();
    }

    // Lu, Lr and 104..109 have keys of their own, which show the IUPAC symbols and names.
    void lateElementsHaveTheirKeysAndNames_data()
    {
        // Each row below runs lateElementsHaveTheirKeysAndNames once, with the row's number, key
        // symbol, tooltip name and English name.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        QTest::newRow("Lu") << 71 << "Lu" << QStringLiteral("Лютеций") << "Lutetium";
        QTest::newRow("Lr") << 103 << "Lr" << QStringLiteral("Лоуренсий") << "Lawrencium";
        QTest::newRow("Rf") << 104 << "Rf" << QStringLiteral("Резерфордий") << "Rutherfordiu"; // 12 characters
        QTest::newRow("Db") << 105 << "Db" << QStringLiteral("Дубний") << "Dubnium";
        QTest::newRow("Sg") << 106 << "Sg" << QStringLiteral("Сиборгий") << "Seaborgium";
        QTest::newRow("Bh") << 107 << "Bh" << QStringLiteral("Борий") << "Bohrium";
        QTest::newRow("Hs") << 108 << "Hs" << QStringLiteral("Хассий") << "Hassium";
        QTest::newRow("Mt") << 109 << "Mt" << QStringLiteral("Мейтнерий") << "Meitnerium";
    }
    void lateElementsHaveTheirKeysAndNames()
    {
        QFETCH(int, number);
        QFETCH(QString, symbol);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        ElementWindow w(kData);
        // count is checked before at(), so an absent key shows up as a failed check rather than an
        // exception thrown from at().
        QVERIFY(w.ElementKeys.count(number));
        QToolButton* key = w.ElementKeys.at(number);
        QCOMPARE(key->text(), symbol);
        QCOMPARE(key->toolTip(), russian);
        QVERIFY(w.rect().contains(key->geometry())); // inside the window, on no other key
        // Compares this key's rectangle with every other key; the row's own key is skipped by its
        // number, and a failure message names the overlapping key.
        for (const auto& [n, other] : w.ElementKeys)
            QVERIFY2(n == number || !other->geometry().intersects(key->geometry()), qPrintable(other->text()));
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(w.Shown(), number);
        QCOMPARE(w.SymbolLabel->text(), symbol);
        QCOMPARE(w.NumberEdit->text(), QString::number(number));
        // The names are trimmed because the name edits carry leading spaces, as the iron check
        // below shows with "  Железо".
        QCOMPARE(w.RussianNameEdit->text().trimmed(), russian);
        QCOMPARE(w.EnglishNameEdit->text().trimmed(), english);
        QCOMPARE(errors_, QStringList());
    }

    void picksElementsAndShowsTheirIsotopes()
    {
        ElementWindow w(kData);
        QCOMPARE(w.windowTitle(), QStringLiteral("Расширенная информация об элементах"));
        // Made with hydrogen shown.
        QCOMPARE(w.NumberEdit->text(), QStringLiteral("1"));
        QCOMPARE(w.SymbolLabel->text(), QStringLiteral("H"));
        QVERIFY(w.IsotopeList->count() >= 2);
        // Hydrogen fills the panel while Shown() is still 0, and after a key click Shown() is 26.
        // So Shown() reports an element that was chosen, not the one filled in at construction.
        QCOMPARE(w.Shown(), 0);

        QTest::mouseClick(w.ElementKeys.at(26), Qt::LeftButton);
        QCOMPARE(w.Shown(), 26);
        QCOMPARE(w.SymbolLabel->text(), QStringLiteral("Fe"));
        QCOMPARE(w.RussianNameEdit->text(), QStringLiteral("  Железо"));
        QCOMPARE(w.EnglishNameEdit->text(), QStringLiteral("  Iron"));
        QVERIFY(!w.ElementKeys.at(26)->isChecked()); // never stays down
        const double density = w.Fields.at("density")->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        QVERIFY(std::fabs(density - 7.87) < 0.01);
        QVERIFY(w.DescriptionMemo->toPlainText().startsWith(QStringLiteral("    В год его производится:\n")));

        // The natural isotopes of iron, 54, 56, 57 and 58, among the masses; a choice shows its data.
        QStringList masses;
        for (int i = 0; i < w.IsotopeList->count(); ++i)
            masses << w.IsotopeList->item(i)->text();
        // Masses are matched by prefix, so further decimals in the list text cannot make the check
        // fail.
        for (const char* prefix : { "53.9", "55.9", "56.9", "57.9" })
            QVERIFY2(std::any_of(masses.begin(), masses.end(),
                         [&](const QString& m) { return m.startsWith(QLatin1String(prefix)); }),
                prefix);
        // The loop above has already found a mass starting with "55.9", so find_if stops inside
        // the list and the index is a valid row.
        const int fe56 = int(std::find_if(masses.begin(), masses.end(), [](const QString& m) {
            return m.startsWith(QStringLiteral("55.9"));
        }) - masses.begin());
        w.IsotopeList->setCurrentRow(fe56);
        QVERIFY(w.AbundanceEdit->text().startsWith(QStringLiteral("91.7")));
        QCOMPARE(w.HalfLifeEdit->text(), QStringLiteral("стабилен")); // half-life, then the decay type
        QCOMPARE(w.DecayEdit->text(), QStringLiteral("нет"));
        QCOMPARE(
            w.MassEdit->text().replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("55.847")); // three decimals
        // A click that selects no isotope changes nothing.
        w.OnIsotopeChosen(-1);
        w.OnIsotopeChosen(w.IsotopeList->count());
        QVERIFY(w.AbundanceEdit->text().startsWith(QStringLiteral("91.7")));
        QVERIFY(errors_.isEmpty());
    }

    void reopenedWithTheIsotopeListFocusedNothingIsChosen()
    {
        // Shows lead, turns to the last page and focuses the isotope list, then hides and reshows
        // the window. Focus that returns by tab must not select a row, so the three isotope edits
        // stay empty. QTRY_VERIFY waits because focus arrives through the event loop.
        ElementWindow w(kData);
        w.show();
        QTest::mouseClick(w.ElementKeys.at(82), Qt::LeftButton); // Pb
        w.Pages->setCurrentIndex(w.Pages->count() - 1);
        w.IsotopeList->setFocus();
        w.hide();
        w.show();
        w.activateWindow();
        w.IsotopeList->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.IsotopeList->hasFocus());
        for (QLineEdit* e : { w.AbundanceEdit, w.HalfLifeEdit, w.DecayEdit })
            QVERIFY2(e->text().isEmpty(), qPrintable(e->text()));
        // A row the user chooses fills them.
        QTest::keyClick(w.IsotopeList, Qt::Key_Down);
        QVERIFY(!w.AbundanceEdit->text().isEmpty() || !w.HalfLifeEdit->text().isEmpty());
    }

    void theLastElementAndTheTemperatureUnitAtTheNextShowing()
    {
        // Parses a temperature shown with either a comma or a point as the decimal mark.
        const auto number = [](QString t) { return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
        {
            // Made at start-up in kelvins, first opened after a switch to °C: hydrogen in °C.
            ElementWindow first(kData);
            SetCelsius();
            first.show();
            QCOMPARE(first.NumberEdit->text(), QStringLiteral("1"));
            QVERIFY(std::fabs(number(first.BoilingPointEdit->text()) - (20.28 - 273.15)) < 1e-6);
            first.hide();
            // Restoring kelvins before the block ends destroys `first`, so `w` below starts from
            // kelvins.
            SetKelvin();
        }
        ElementWindow w(kData);
        w.show();
        QCOMPARE(w.BoilingLabel->text(), QStringLiteral("Т кипения [K]"));
        w.OnElementKey(1); // hydrogen boils at 20.28 K
        // Both texts are taken in kelvins so they can be compared with what the same window shows
        // after the switch to Celsius.
        const QString kelvin = w.Fields.at("boiling_point")->text();
        const QString debye = w.Fields.at("debye_temperature")->text();
        w.hide();
        SetCelsius();
        w.show();
        QCOMPARE(w.NumberEdit->text(), QStringLiteral("1"));
        QCOMPARE(w.BoilingLabel->text(), QStringLiteral("Т кипения [") + QString::fromUtf8("°C") + QStringLiteral("]"));
        QCOMPARE(
            w.MeltingLabel->text(), QStringLiteral("Т плавления [") + QString::fromUtf8("°C") + QStringLiteral("]"));
        // The Celsius value must be exactly the shown kelvin value minus 273.15; the tolerance
        // only absorbs rounding in the conversion.
        QVERIFY(std::fabs(number(w.Fields.at("boiling_point")->text()) - (number(kelvin) - 273.15)) < 1e-9);
        QCOMPARE(w.Fields.at("debye_temperature")->text(), debye); // always kelvins
        w.hide();
    }

    void missingFilesAreReportedWhenShownAndLeaveTheWindowUsable()
    {
        // With an empty directory, building the window reports nothing. The first show reports
        // once and names element.bas, while the key symbol is still shown and the fields stay
        // empty. Each later choice adds one more report but still updates the number.
        TempDir empty;
        ElementWindow w(empty.Path());
        QVERIFY(errors_.isEmpty()); // made without a word
        w.show();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains(QStringLiteral("element.bas")));
        QCOMPARE(w.SymbolLabel->text(), QStringLiteral("H"));
        QVERIFY(w.Fields.at("density")->text().isEmpty());
        w.OnElementKey(26);
        QCOMPARE(errors_.size(), 2);
        QCOMPARE(w.NumberEdit->text(), QStringLiteral("26"));
        w.hide();
    }

    void aFailedReadClearsThePagesInsteadOfMixingTwoElements()
    {
        TempDir dir;
        // Keeps records 1..50 of element.bas and copies the whole isotope file, so iron reads
        // cleanly while uranium does not.
        CopyCut(kData / "element.bas", dir.Path() / "element.bas", 50 * ElementInfo::Size); // elements 1..50
        std::filesystem::copy_file(kData / "izotop.bas", dir.Path() / "izotop.bas");
        ElementWindow w(dir.Path());
        w.OnElementKey(26);
        QVERIFY(!w.Fields.at("density")->text().isEmpty());
        QVERIFY(w.IsotopeList->count() > 0);
        QVERIFY(errors_.isEmpty());
        // Element 92 lies past the last record. The read fails with one report, and the symbol
        // still changes to U. Every field, the isotope list and the description are emptied, so
        // none of iron's data stays next to uranium's symbol.
        w.OnElementKey(92); // past the end of the cut file
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(w.SymbolLabel->text(), QStringLiteral("U"));
        for (const auto& [name, e] : w.Fields)
            QVERIFY2(e->text().isEmpty(), name.c_str());
        QCOMPARE(w.IsotopeList->count(), 0);
        QVERIFY(w.DescriptionMemo->toPlainText().isEmpty());
        // The isotope file cut short: iron's isotopes cannot be read; what an element shown before
        // had on the pages goes too.
        QVERIFY(w.ShowElement(26));
        QVERIFY(w.IsotopeList->count() > 0 && !w.DescriptionMemo->toPlainText().isEmpty()
            && !w.DensityEdit->text().isEmpty());
        // Cuts izotop.bas to 10 bytes while the window is open. Showing iron again then fails, the
        // density and description from the successful read are cleared too, and the second report
        // names the isotope file.
        CopyCut(kData / "izotop.bas", dir.Path() / "izotop.bas", 10);
        QVERIFY(!w.ShowElement(26));
        QVERIFY(w.DensityEdit->text().isEmpty() && w.DescriptionMemo->toPlainText().isEmpty());
        QCOMPARE(errors_.size(), 2);
        QVERIFY(errors_[1].contains(QStringLiteral("izotop.bas")));
        QCOMPARE(w.IsotopeList->count(), 0);
    }
};

// QTEST_MAIN provides main and the application object. The moc include that follows compiles the
// meta-object code that the Q_OBJECT class in this .cpp file needs.
QTEST_MAIN(ElementWindowTest)
#include "element_window_test.moc"
