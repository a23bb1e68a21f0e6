// The element information window on the shipped element files and on missing or damaged ones:
// the panel, the pages, the isotopes, the unit of the moment, and the errors.

#include "element_reference/element_window.h"
#include "element_reference/element_files.h"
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
const std::filesystem::path kData = TERMIKA_SOURCE_DATA_DIR;

void CopyCut(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t bytes)
{
    const std::vector<uint8_t> all = ReadBytes(from);
    std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(all.data()), std::streamsize(std::min(bytes, all.size())));
}
} // namespace

class ElementWindowTest : public QObject {
    Q_OBJECT
    QStringList errors_;

private slots:
    void init()
    {
        errors_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
        SetKelvin();
    }
    void cleanup()
    {
        SetErrorSink(nullptr);
        SetKelvin();
    }

    void picksElementsAndShowsTheirIsotopes()
    {
        ElementWindow w(kData);
        QCOMPARE(w.windowTitle(), QStringLiteral("Расширенная информация об элементах"));
        // Made with hydrogen shown.
        QCOMPARE(w.Edit21->text(), QStringLiteral("1"));
        QCOMPARE(w.Label1->text(), QStringLiteral("H"));
        QVERIFY(w.CB1->count() >= 2);
        QCOMPARE(w.Shown(), 0);

        QTest::mouseClick(w.ElementKeys.at(26), Qt::LeftButton);
        QCOMPARE(w.Shown(), 26);
        QCOMPARE(w.Label1->text(), QStringLiteral("Fe"));
        QCOMPARE(w.Edit20->text(), QStringLiteral("  Железо"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("  Iron"));
        QVERIFY(!w.ElementKeys.at(26)->isChecked()); // never stays down
        const double density = w.Fields.at("Edit5")->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        QVERIFY(std::fabs(density - 7.87) < 0.01);
        QVERIFY(w.Memo1->toPlainText().startsWith(QStringLiteral("    В год его производится:\n")));

        // The natural isotopes of iron, 54, 56, 57 and 58, among the masses; a choice shows its data.
        QStringList masses;
        for (int i = 0; i < w.CB1->count(); ++i)
            masses << w.CB1->item(i)->text();
        for (const char* prefix : { "53.9", "55.9", "56.9", "57.9" })
            QVERIFY2(std::any_of(masses.begin(), masses.end(), [&](const QString& m) { return m.startsWith(QLatin1String(prefix)); }), prefix);
        const int fe56 = int(std::find_if(masses.begin(), masses.end(), [](const QString& m) { return m.startsWith(QStringLiteral("55.9")); }) - masses.begin());
        w.CB1->setCurrentRow(fe56);
        QVERIFY(w.Edit25->text().startsWith(QStringLiteral("91.7")));
        QCOMPARE(w.Edit26->text(), QStringLiteral("стабилен")); // half-life, then the decay type
        QCOMPARE(w.Edit27->text(), QStringLiteral("нет"));
        QCOMPARE(w.Edit22->text().replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("55.847")); // three decimals
        // A click that selects no isotope changes nothing.
        w.CB1Change(-1);
        w.CB1Change(w.CB1->count());
        QVERIFY(w.Edit25->text().startsWith(QStringLiteral("91.7")));
        QVERIFY(errors_.isEmpty());
    }

    void reopenedWithTheIsotopeListFocusedNothingIsChosen()
    {
        ElementWindow w(kData);
        w.show();
        QTest::mouseClick(w.ElementKeys.at(82), Qt::LeftButton); // Pb
        w.PageControl1->setCurrentIndex(w.PageControl1->count() - 1);
        w.CB1->setFocus();
        w.hide();
        w.show();
        w.activateWindow();
        w.CB1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.CB1->hasFocus());
        for (QLineEdit* e : { w.Edit25, w.Edit26, w.Edit27 })
            QVERIFY2(e->text().isEmpty(), qPrintable(e->text()));
        // A row the user chooses fills them.
        QTest::keyClick(w.CB1, Qt::Key_Down);
        QVERIFY(!w.Edit25->text().isEmpty() || !w.Edit26->text().isEmpty());
    }

    void theLastElementAndTheTemperatureUnitAtTheNextShowing()
    {
        const auto number = [](QString t) { return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
        {
            // Made at start-up in kelvins, first opened after a switch to °C: hydrogen in °C.
            ElementWindow first(kData);
            SetCelsius();
            first.show();
            QCOMPARE(first.Edit21->text(), QStringLiteral("1"));
            QVERIFY(std::fabs(number(first.Edit3->text()) - (20.28 - 273.15)) < 1e-6);
            first.hide();
            SetKelvin();
        }
        ElementWindow w(kData);
        w.show();
        QCOMPARE(w.Label3->text(), QStringLiteral("Т кипения [K]"));
        w.SpeedButtonClick(1); // hydrogen boils at 20.28 K
        const QString kelvin = w.Fields.at("Edit3")->text();
        const QString debye = w.Fields.at("Edit19")->text();
        w.hide();
        SetCelsius();
        w.show();
        QCOMPARE(w.Edit21->text(), QStringLiteral("1"));
        QCOMPARE(w.Label3->text(), QStringLiteral("Т кипения [") + QString::fromUtf8("°C") + QStringLiteral("]"));
        QCOMPARE(w.Label4->text(), QStringLiteral("Т плавления [") + QString::fromUtf8("°C") + QStringLiteral("]"));
        QVERIFY(std::fabs(number(w.Fields.at("Edit3")->text()) - (number(kelvin) - 273.15)) < 1e-9);
        QCOMPARE(w.Fields.at("Edit19")->text(), debye); // always kelvins
        w.hide();
    }

    void missingFilesAreReportedWhenShownAndLeaveTheWindowUsable()
    {
        TempDir empty;
        ElementWindow w(empty.Path());
        QVERIFY(errors_.isEmpty()); // made without a word
        w.show();
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_[0].contains(QStringLiteral("element.bas")));
        QCOMPARE(w.Label1->text(), QStringLiteral("H"));
        QVERIFY(w.Fields.at("Edit5")->text().isEmpty());
        w.SpeedButtonClick(26);
        QCOMPARE(errors_.size(), 2);
        QCOMPARE(w.Edit21->text(), QStringLiteral("26"));
        w.hide();
    }

    void aFailedReadClearsThePagesInsteadOfMixingTwoElements()
    {
        TempDir dir;
        CopyCut(kData / "element.bas", dir.Path() / "element.bas", 50 * ElementInfo::Size); // elements 1..50
        std::filesystem::copy_file(kData / "izotop.bas", dir.Path() / "izotop.bas");
        ElementWindow w(dir.Path());
        w.SpeedButtonClick(26);
        QVERIFY(!w.Fields.at("Edit5")->text().isEmpty());
        QVERIFY(w.CB1->count() > 0);
        QVERIFY(errors_.isEmpty());
        w.SpeedButtonClick(92); // past the end of the cut file
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(w.Label1->text(), QStringLiteral("U"));
        for (const auto& [name, e] : w.Fields)
            QVERIFY2(e->text().isEmpty(), name.c_str());
        QCOMPARE(w.CB1->count(), 0);
        QVERIFY(w.Memo1->toPlainText().isEmpty());
        // The isotope file cut short: iron's isotopes cannot be read; what an element shown before
        // had on the pages goes too.
        QVERIFY(w.ShowElement(26));
        QVERIFY(w.CB1->count() > 0 && !w.Memo1->toPlainText().isEmpty() && !w.Edit5->text().isEmpty());
        CopyCut(kData / "izotop.bas", dir.Path() / "izotop.bas", 10);
        QVERIFY(!w.ShowElement(26));
        QVERIFY(w.Edit5->text().isEmpty() && w.Memo1->toPlainText().isEmpty());
        QCOMPARE(errors_.size(), 2);
        QVERIFY(errors_[1].contains(QStringLiteral("izotop.bas")));
        QCOMPARE(w.CB1->count(), 0);
    }
};

QTEST_MAIN(ElementWindowTest)
#include "element_window_test.moc"
