// The keypad calculator, the substance and polynomial chooser and the graph dialogs, driven
// through their widgets on the offscreen platform, in a Russian locale (decimal comma).

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/target_chooser.h"
#include "tools/substance_chooser.h"
#include "when_modal.h"
#include "widgets/error_report.h"
#include "widgets/keypad.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace termika;
using namespace termika::testing;

namespace {

// A window that records the messages it receives.
class MessageLog : public QObject {
public:
    // One entry per recorded message, in arrival order, holding Message, WParam and LParam; the
    // tests read its size, front and back.
    QList<std::array<int, 3>> Received;

protected:
    // Only events of UmEvent's type are recorded and consumed by returning true; every other event
    // goes on to QObject so the object still handles ordinary events.
    bool event(QEvent* e) override
    {
        if (e->type() == UmEvent::EventType()) {
            const auto* m = static_cast<UmEvent*>(e);
            Received.append({ m->Message, m->WParam, m->LParam });
            return true;
        }
        return QObject::event(e);
    }
};

// Builds a gas with polys polynomials numbered from 1, where polynomial i gets bounds 300·i and
// 300·i+300. With polys = 3 they are 300–600, 600–900 and 900–1200. The first row of the chooser's
// grid therefore shows "300,0".
std::unique_ptr<GasSubstance> Gas(const char* name, int polys)
{
    auto s = std::make_unique<GasSubstance>();
    s->Name = name;
    s->DbIndex = 1;
    s->PolyCount = polys;
    for (int i = 1; i <= polys; ++i)
        s->Poly(i) = ConstantCpPoly(300.0f * i, 300.0f * i + 300, 30, 300, 0, 200);
    return s;
}

} // namespace

class KeypadAndDialogsTest : public QObject {
    Q_OBJECT

    QStringList errors_;
    // Each confirmation question asked during a test, in order; answer_ is what the confirmation
    // sink returns, so a test can refuse a question and then accept it.
    QStringList questions_;
    bool answer_ = true;

    // Reads the Text role of the field's own palette, which is where the keypad field's colouring
    // can be observed.
    static QColor TextColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }

    // Clicks a keypad key by its caption.
    static void Key(Keypad& k, const QString& caption)
    {
        // Takes the first non-null key whose caption matches. A disabled key fails the test
        // instead of being clicked to no effect, and a missing caption fails as well. QVERIFY2 and
        // QFAIL only return from this helper, which is why Key returns void.
        for (QPushButton* b : k.Keys)
            if (b && b->text() == caption) {
                QVERIFY2(b->isEnabled(), qPrintable(caption));
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no key ") + caption));
    }

private slots:
    // Runs before every test slot. The sinks send errors and confirmation questions into the lists
    // instead of showing them, the lists start empty, and units start in kelvins.
    void init()
    {
        errors_.clear();
        questions_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
        SetConfirmationSink([this](const QString& q) {
            questions_ << q;
            return answer_;
        });
        SetKelvin();
    }

    // Runs after every slot. It removes the sinks so no lambda holding this outlives the test, and
    // it restores kelvins in case a test switched to Celsius.
    void cleanup()
    {
        SetErrorSink(nullptr);
        SetConfirmationSink(nullptr);
        SetKelvin();
    }

    // ---- keypad ----

    void typedKeysAndColours()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        // The predicate accepts only positive numbers, so a value can parse and still be refused,
        // as "0" and "-3" are below.
        auto* calc = new KeypadField(edit, [](long double x) { return x > 0; });
        QColor seenByOwner;
        // Connected after the KeypadField exists, so the check on seenByOwner shows whether the
        // field's colouring is already applied when a later handler of textChanged runs.
        QObject::connect(edit, &QLineEdit::textChanged, &window, [&] { seenByOwner = TextColour(edit); });
        window.show();
        // keyClicks types one character at a time, so the field's key handling sees the point and
        // turns it into a comma.
        QTest::keyClicks(edit, QStringLiteral("2.5"));
        QCOMPARE(edit->text(), QStringLiteral("2,5")); // the point becomes the locale's comma
        QCOMPARE(TextColour(edit), QApplication::palette(edit).color(QPalette::Text));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("1 2"));
        QCOMPARE(edit->text(), QStringLiteral("12")); // a blank is swallowed
        const struct {
            const char* text;
            QColor colour;
        } cases[] = { { "0", QColor(0, 0, 255) }, { "-3", QColor(0, 0, 255) }, { "abc", QColor(255, 0, 0) },
            { "1E", QColor(255, 0, 0) }, { "2.5", QApplication::palette().color(QPalette::Text) } };
        for (const auto& c : cases) {
            edit->setText(QString::fromUtf8(c.text));
            QCOMPARE(TextColour(edit), c.colour);
            QCOMPARE(seenByOwner, c.colour); // the owner's own handler runs after the colouring
        }
        // The field keeps a pointer back to the line edit it was built on.
        QCOMPARE(calc->Edit, edit);
    }

    void keypadOpensUnderItsFieldAndCalculates()
    {
        QWidget window;
        window.resize(300, 200);
        auto* edit = new QLineEdit(&window);
        edit->setGeometry(10, 10, 120, 24);
        auto* calc = new KeypadField(edit);
        Keypad keypad(&window);
        window.show();
        // Waits until the window is really on screen, so that mapToGlobal below gives the position
        // the keypad was placed against.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A double click on the field opens the shared keypad and makes this field its owner.
        QTest::mouseDClick(edit, Qt::LeftButton);
        QVERIFY(keypad.isVisible());
        QCOMPARE(keypad.Owner.data(), calc);
        QCOMPARE(keypad.size(), QSize(Keypad::kWidth, Keypad::kHeight));
        // Right under the field (the offscreen platform adds a frame margin of its own).
        const QPoint under = edit->mapToGlobal(QPoint(0, edit->height()));
        // Allows a Manhattan distance of up to 4 pixels for the platform's frame margin.
        QVERIFY2((keypad.pos() - under).manhattanLength() <= 4,
            qPrintable(QStringLiteral("%1,%2").arg(keypad.x()).arg(keypad.y())));
        const struct {
            QStringList keys;
            QString field;
        } cases[] = {
            { { "C", "6", "*", "7", "=" }, QStringLiteral("42") },
            { { "C", "5", "/", "=" }, QStringLiteral("0,2") },
            { { "C", "1", "E", "5", "/-/" }, QStringLiteral("1E-5") },
            { { "C", "1", "E", "5", "/-/", "/-/" }, QStringLiteral("1E5") },
            { { "C", "2", ",", "5", "+", "1", "=" }, QStringLiteral("3,5") },
            { { "C", "1", "2", "<" }, QStringLiteral("1") },
        };
        for (const auto& c : cases) {
            for (const QString& k : c.keys)
                Key(keypad, k);
            QCOMPARE(edit->text(), c.field);
        }
        edit->setText(QStringLiteral("12"));
        // Clears NewEntry so that "/-/" works on the text just set instead of starting a fresh
        // entry: 12 becomes -12.
        calc->State.NewEntry = false;
        Key(keypad, QStringLiteral("/-/"));
        QCOMPARE(edit->text(), QStringLiteral("-12"));
        // Keys work on characters, whatever the field holds ("ю" is what a Russian layout types
        // on the point key).
        edit->setText(QStringLiteral("12ю"));
        Key(keypad, QStringLiteral("5"));
        QCOMPARE(edit->text(), QStringLiteral("12ю5"));
        Key(keypad, QStringLiteral("<"));
        Key(keypad, QStringLiteral("<"));
        // The first "<" removes "5" and the second removes "ю", leaving "12".
        QCOMPARE(edit->text(), QStringLiteral("12"));
        // Division by zero: the message, red, and the next digit starts a new entry.
        for (const char* k : { "C", "1", "/", "0", "=" })
            Key(keypad, QString::fromLatin1(k));
        QCOMPARE(edit->text(), QStringLiteral("Floating point division by zero"));
        QCOMPARE(TextColour(edit), QColor(255, 0, 0));
        // The key at index 11 is expected to be disabled while the error text is shown.
        QVERIFY(!keypad.Keys[11]->isEnabled());
        // A digit after the error replaces the message instead of being appended to it.
        Key(keypad, QStringLiteral("3"));
        QCOMPARE(edit->text(), QStringLiteral("3"));
        // "/-/" updates the keys: after it "-" is no number, so no operator may be pressed.
        Key(keypad, QStringLiteral("C"));
        QVERIFY(keypad.Keys[11]->isEnabled());
        Key(keypad, QStringLiteral("/-/"));
        QCOMPARE(edit->text(), QStringLiteral("-"));
        // With the field holding only "-", the keys at indices 11 and 17 are both expected to be
        // disabled.
        QVERIFY(!keypad.Keys[11]->isEnabled());
        QVERIFY(!keypad.Keys[17]->isEnabled());
        // The keyboard works the keypad too.
        QTest::keyClicks(&keypad, QStringLiteral("4*2"));
        QTest::keyClick(&keypad, Qt::Key_Return);
        QCOMPARE(edit->text(), QStringLiteral("-8"));
    }

    void keypadPlacement()
    {
        const QRect screen(0, 0, 1000, 700);
        const QSize size(Keypad::kWidth, Keypad::kHeight);
        // A field from y = 100 to 124 gets the keypad at its bottom-left corner, (100, 124).
        QCOMPARE(Keypad::Placement(QRect(100, 100, 120, 24), size, screen), QPoint(100, 124));
        // Near the bottom of the screen the keypad goes above the field.
        QCOMPARE(Keypad::Placement(QRect(100, 600, 120, 24), size, screen), QPoint(100, 600 - Keypad::kHeight));
        // A field ending at 570 still has room below, so the keypad goes under it at 570.
        QCOMPARE(Keypad::Placement(QRect(100, 546, 120, 24), size, screen), QPoint(100, 570));
    }

    void twoFieldsKeepTheirOwnCalculations()
    {
        QWidget window;
        auto* a = new QLineEdit(&window);
        auto* b = new QLineEdit(&window);
        // Moved so the two fields don't overlap.
        b->move(0, 40);
        auto* ca = new KeypadField(a);
        auto* cb = new KeypadField(b);
        Keypad keypad(&window);
        window.show();
        ca->OnDoubleClick();
        for (const char* k : { "C", "6", "*" })
            Key(keypad, QString::fromLatin1(k));
        // Switching owner in the middle of a calculation: a's pending "6 *" must survive b's "2 +
        // 3 =", which gives 5.
        cb->OnDoubleClick();
        for (const char* k : { "C", "2", "+", "3", "=" })
            Key(keypad, QString::fromLatin1(k));
        QCOMPARE(b->text(), QStringLiteral("5"));
        ca->OnDoubleClick();
        for (const char* k : { "7", "=" })
            Key(keypad, QString::fromLatin1(k));
        QCOMPARE(a->text(), QStringLiteral("42"));
    }

    void closingTheFieldReleasesTheKeypad()
    {
        auto window = std::make_unique<QWidget>();
        auto* edit = new QLineEdit(window.get());
        auto* calc = new KeypadField(edit);
        // Has no parent, so the keypad outlives the window and the field that own its calculation.
        Keypad keypad;
        window->show();
        calc->OnDoubleClick();
        QVERIFY(keypad.isVisible());
        // Destroying the window also destroys the field and its KeypadField; the keypad is then
        // expected to drop its owner and hide.
        window.reset(); // the owning window closes with the keypad open
        QVERIFY(keypad.Owner.isNull());
        QVERIFY(!keypad.isVisible());
        // With no owner these key handlers must do nothing and not crash; reaching the end of the
        // slot is the check.
        keypad.OnEqualsKey(); // and nothing happens on a later key
        keypad.OnDigitKey('1');
    }

    // ---- chooser ----

    void chooserResults()
    {
        SubstanceList list;
        list.Add(Gas("H2O_1", 3));
        list.Add(Gas("O2_1", 2));
        SubstanceChooser chooser(list);
        // Clicks the centre of column 1 of the given row, through the viewport, which is what
        // receives mouse events in an item view.
        const auto clickRow = [](QTableWidget* grid, int row) {
            QTest::mouseClick(
                grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        };
        // Automatic choice: the name alone.
        WhenModal(this, [&](QWidget*) {
            // Next stays disabled until a substance is picked.
            QVERIFY(!chooser.NextButton->isEnabled());
            clickRow(chooser.SubstanceTable, 0);
            QCOMPARE(chooser.PolynomialGrid->rowCount(), 3);
            // The third row's number is shown with a leading blank, as " 3".
            QCOMPARE(chooser.PolynomialGrid->item(2, 0)->text(), QStringLiteral(" 3"));
            QCOMPARE(chooser.PolynomialGrid->item(0, 1)->text(), QStringLiteral("300,0"));
            clickRow(chooser.SubstanceTable, 1);
            // Picking the other substance rebuilds the grid with its own row count, 2 instead of
            // 3.
            QCOMPARE(chooser.PolynomialGrid->rowCount(), 2); // a substance with two polynomials leaves two rows
            clickRow(chooser.SubstanceTable, 0);
            QTest::mouseClick(chooser.NextButton, Qt::LeftButton);
        });
        QVERIFY(chooser.Execute());
        QCOMPARE(chooser.ResultText(), std::string("H2O_1"));
        // With the automatic choice, no polynomial is chosen, so PolyNumber stays 0.
        QCOMPARE(chooser.PolyNumber, 0);
        // A chosen polynomial: the name followed by ".2".
        WhenModal(this, [&](QWidget*) {
            clickRow(chooser.SubstanceTable, 0);
            // Unticking the automatic box enables the polynomial grid. Its row 1 is polynomial 2,
            // hence ".2" in the result.
            QTest::mouseClick(chooser.AutomaticCheck, Qt::LeftButton);
            QVERIFY(chooser.PolynomialGrid->isEnabled());
            clickRow(chooser.PolynomialGrid, 1);
            QTest::mouseClick(chooser.NextButton, Qt::LeftButton);
        });
        QVERIFY(chooser.Execute());
        QCOMPARE(chooser.ResultText(), std::string("H2O_1.2"));
        // A double click on a row confirms at once.
        WhenModal(this, [&](QWidget*) {
            const QPoint p = chooser.SubstanceTable->visualRect(chooser.SubstanceTable->model()->index(1, 0)).center();
            QTest::mouseClick(chooser.SubstanceTable->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(chooser.SubstanceTable->viewport(), Qt::LeftButton, {}, p);
        });
        QVERIFY(chooser.Execute());
        // Chosen is compared by address, so it points at the list's own element.
        QCOMPARE(chooser.Chosen, &list.At(1));
        // The caller forces the automatic choice; Execute enables the box again.
        chooser.AutomaticCheck->setChecked(true);
        chooser.AutomaticCheck->setEnabled(false);
        WhenModal(this, [&](QWidget*) { chooser.reject(); });
        QVERIFY(!chooser.Execute());
        QVERIFY(chooser.AutomaticCheck->isEnabled());
    }

    void chooserWithNothingToChoose()
    {
        SubstanceList list;
        // The filter passed to Execute below keeps only non-gases, so this single gas leaves
        // nothing to show.
        list.Add(Gas("H2O_1", 1));
        SubstanceChooser chooser(list);
        WhenModal(this, [&](QWidget*) {
            QCOMPARE(chooser.SubstanceTable->rowCount(), 1);
            // With no match, the table shows one placeholder row that holds no substance.
            QCOMPARE(chooser.SubstanceTable->item(0, 0)->text(), QStringLiteral("ничего не найдено"));
            const QPoint p = chooser.SubstanceTable->visualRect(chooser.SubstanceTable->model()->index(0, 0)).center();
            QTest::mouseClick(chooser.SubstanceTable->viewport(), Qt::LeftButton, {}, p);
            QVERIFY(!chooser.NextButton->isEnabled()); // the row has no substance
            QTest::mouseDClick(chooser.SubstanceTable->viewport(), Qt::LeftButton, {}, p);
            QVERIFY(chooser.isVisible()); // a double click confirms only what OK could
            // Return on the table is refused too, so the dialog stays open until it is rejected.
            QTest::keyClick(chooser.SubstanceTable, Qt::Key_Return);
            QVERIFY(chooser.isVisible());
            chooser.reject();
        });
        QVERIFY(!chooser.Execute([](const Substance& s) { return !s.IsGas(); }));
        // A cancelled search leaves no substance chosen.
        QCOMPARE(chooser.Chosen, nullptr);
    }

    void chooserForgetsASubstanceOfAnEarlierSearch()
    {
        SubstanceList list;
        list.Add(Gas("H2O_1", 1));
        SubstanceChooser chooser(list);
        WhenModal(this, [&](QWidget*) {
            QTest::mouseClick(chooser.SubstanceTable->viewport(), Qt::LeftButton, {},
                chooser.SubstanceTable->visualRect(chooser.SubstanceTable->model()->index(0, 0)).center());
            // accept is called directly, so Execute returns true with H2O_1 chosen.
            chooser.accept();
        });
        QVERIFY(chooser.Execute());
        // A new search frees that substance; the next call must not offer it.
        list.ClearSubstances();
        list.Add(Gas("O2_1", 1));
        // Starts as true so that the test fails if the callback never runs.
        bool stale = true;
        WhenModal(this, [&](QWidget*) {
            // Taken before any click: neither a kept Chosen nor an enabled Next button may carry
            // over from the earlier run.
            stale = chooser.Chosen != nullptr || chooser.NextButton->isEnabled();
            QTest::keyClick(chooser.SubstanceTable, Qt::Key_Return); // Enter with nothing chosen
            QVERIFY(chooser.isVisible());
            chooser.reject();
        });
        QVERIFY(!chooser.Execute());
        QVERIFY(!stale);
        QCOMPARE(chooser.Chosen, nullptr);
    }

    // ---- graph dialogs ----

    void intervalInCelsius()
    {
        // The spin boxes hold kelvins. Shown in Celsius, 300 and 3000 are 27 and 2727.
        SetCelsius();
        IntervalDialog dialog;
        QPair<int, int> shown;
        WhenModal(this, [&](QWidget*) {
            shown = { dialog.MinSpin->value(), dialog.MaxSpin->value() };
            QTest::mouseClick(dialog.NextButton, Qt::LeftButton);
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(shown, qMakePair(27, 2727));
        QCOMPARE(dialog.IntervalMin, 27);
        QCOMPARE(dialog.IntervalMax, 2727);
        // After the dialog closes, the spin boxes hold kelvins again, while IntervalMin and
        // IntervalMax keep the values as shown in Celsius.
        QCOMPARE(dialog.MinSpin->value(), 300); // kelvins again between uses
        QCOMPARE(dialog.MaxSpin->value(), 3000);
        // A stored value below 274 shows as 1 and comes back as 274.
        dialog.MinSpin->setValue(200);
        WhenModal(this, [&](QWidget*) {
            shown.first = dialog.MinSpin->value();
            QTest::keyClick(dialog.MaxSpin, Qt::Key_Return); // Enter in a field confirms
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(shown.first, 1);
        QCOMPARE(dialog.IntervalMin, 1);
        QCOMPARE(dialog.MinSpin->value(), 274);
        // Cancelled, the fields are as they were, not shown and converted back (200, not 274).
        dialog.MinSpin->setValue(200);
        WhenModal(this, [&](QWidget*) { QTest::mouseClick(dialog.CancelButton, Qt::LeftButton); });
        QVERIFY(!dialog.Execute());
        // Cancelling restores the spin box's own value of 200 and leaves the earlier interval of 1
        // in place.
        QCOMPARE(dialog.MinSpin->value(), 200);
        QCOMPARE(dialog.IntervalMin, 1);
    }

    void intervalFieldThatIsNoNumberReadsAsOne()
    {
        IntervalDialog dialog;
        int shows = 0;
        QPair<int, int> second;
        // A std::function so the callback can register itself again. Refusing the input shows the
        // dialog a second time, and the callback must already be waiting when Return triggers
        // that.
        std::function<void(QWidget*)> step = [&](QWidget*) {
            if (++shows == 1) {
                dialog.MaxSpin->setFocus();
                dialog.MaxSpin->selectAll();
                QTest::keyClick(dialog.MaxSpin, Qt::Key_Delete); // the field's text emptied
                WhenModal(this, step);
                QTest::keyClick(dialog.MaxSpin, Qt::Key_Return);
            } else {
                second = { dialog.MinSpin->value(), dialog.MaxSpin->value() };
                dialog.reject();
            }
        };
        WhenModal(this, step);
        QVERIFY(!dialog.Execute());
        // In kelvins the minimum shows 300. The emptied maximum reads as 1, which is not above
        // 300, so it is refused once with the message below.
        QCOMPARE(second, qMakePair(300, 1)); // the empty maximum read as 1 and was refused
        QCOMPARE(errors_, QStringList { QStringLiteral("максимальное значение должно быть больше минимального") });
    }

    void intervalRefusedThenCancelled()
    {
        IntervalDialog dialog;
        dialog.IntervalMin = 300;
        dialog.IntervalMax = 3000;
        int shows = 0;
        QPair<int, int> second;
        std::function<void(QWidget*)> step = [&](QWidget*) {
            ++shows;
            if (shows == 1) {
                dialog.MinSpin->setValue(500);
                // Equal bounds are refused, because the maximum must be strictly greater than the
                // minimum.
                dialog.MaxSpin->setValue(500);
                WhenModal(this, step); // the dialog comes again
                QTest::mouseClick(dialog.NextButton, Qt::LeftButton);
            } else {
                second = { dialog.MinSpin->value(), dialog.MaxSpin->value() };
                // Escape on the second showing cancels the whole Execute, so it returns false
                // after two showings.
                QTest::keyClick(dialog.MinSpin, Qt::Key_Escape);
            }
        };
        WhenModal(this, step);
        QVERIFY(!dialog.Execute());
        QCOMPARE(shows, 2);
        QCOMPARE(errors_, QStringList { QStringLiteral("максимальное значение должно быть больше минимального") });
        QCOMPARE(second, qMakePair(500, 500)); // shown again with the values as typed
        // Cancelled: the interval and the fields as they were.
        QCOMPARE(dialog.IntervalMin, 300);
        QCOMPARE(dialog.IntervalMax, 3000);
        QCOMPARE(dialog.MinSpin->value(), 300);
        QCOMPARE(dialog.MaxSpin->value(), 3000);
    }

    void linePropertiesSendTheirMessages()
    {
        LinePropertiesDialog form;
        MessageLog graph;
        // The form sends its messages to this object, so MessageLog records what a graph window
        // would receive.
        form.Target = &graph;
        form.FillRow(2, true, QStringLiteral("Cp воды"), QStringLiteral("H2O_1.Cp"), true, QColor(255, 0, 0));
        // This row is filled with false where row 2 had true; its name field is expected to be
        // disabled.
        form.FillRow(4, true, QStringLiteral("другая"), QStringLiteral("O2_1.Cp"), false, Qt::blue);
        QCOMPARE(form.NameEdit[2]->text(), QStringLiteral("Cp воды"));
        QVERIFY(form.DeleteButton[2]->isEnabled());
        QVERIFY(!form.NameEdit[4]->isEnabled()); // another line is selected
        // Slot 0 was never filled, so there is nothing to delete, but its colour swatch stays
        // enabled.
        QVERIFY(!form.DeleteButton[0]->isEnabled()); // an empty slot
        QVERIFY(form.Swatch[0]->isEnabled());
        QCOMPARE(form.ExpressionEdit[2]->focusPolicy(), Qt::ClickFocus); // Tab passes the expressions by
        form.show();
        answer_ = false;
        QTest::mouseClick(form.DeleteButton[2], Qt::LeftButton);
        // The question numbers lines from 1, so slot 2 is asked about as №3. Refused, nothing is
        // sent.
        QCOMPARE(questions_, QStringList { QStringLiteral("Подтвердите удаление графика №3") });
        QVERIFY(graph.Received.isEmpty());
        answer_ = true;
        QTest::mouseClick(form.DeleteButton[2], Qt::LeftButton);
        QCOMPARE(graph.Received.size(), 1);
        // Once confirmed, the slot index goes in WParam and LParam is 0.
        QCOMPARE(graph.Received.front(), (std::array<int, 3> { UM_DELETELINE, 2, 0 }));
        // A colour: its slot and 0x00BBGGRR; a cancelled chooser sends nothing.
        form.ChooseColor = [](const QColor&) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
        QTest::mouseClick(form.Swatch[6], Qt::LeftButton);
        // Red is in the low byte and blue in the high byte: (0x12, 0x34, 0x56) is sent as
        // 0x563412.
        QCOMPARE(graph.Received.back(), (std::array<int, 3> { UM_LINECOLOR, 6, 0x563412 }));
        form.ChooseColor = [](const QColor&) { return std::optional<QColor>(); };
        QTest::mouseClick(form.Swatch[6], Qt::LeftButton);
        QCOMPARE(graph.Received.size(), 2);
        // ColorFromRef turns the packed value back into the same colour.
        QCOMPARE(ColorFromRef(0x563412), QColor(0x12, 0x34, 0x56));
    }

    void graphAndTableChoosers()
    {
        QWidget a, b;
        // Both kinds are run through the base pointer, so the same checks cover the base class and
        // the table chooser.
        for (GraphChooser* chooser :
            { static_cast<GraphChooser*>(new GraphChooser), static_cast<GraphChooser*>(new TableChooser) }) {
            std::unique_ptr<GraphChooser> owned(chooser);
            chooser->Clear();
            chooser->AddEntry(QStringLiteral("(новый график)"));
            // Entry 0 has no window; entries 1 and 2 are tied to a and b, which SelectedWindow
            // returns.
            chooser->AddEntry(QStringLiteral("График 1"), &a);
            chooser->AddEntry(QStringLiteral("График 2"), &b);
            bool disabledAtShow = false;
            WhenModal(this, [&](QWidget*) {
                disabledAtShow = !chooser->AcceptButton->isEnabled();
                QTest::mouseClick(chooser->List->viewport(), Qt::LeftButton, {},
                    chooser->List->visualItemRect(chooser->List->item(2)).center());
                QVERIFY(chooser->AcceptButton->isEnabled());
                QTest::mouseClick(chooser->AcceptButton, Qt::LeftButton);
            });
            QVERIFY(chooser->Execute());
            QVERIFY(disabledAtShow);
            // The index counts the windowless first entry, so the click on the third row gives 2.
            QCOMPARE(chooser->SelectedIndex(), 2);
            QCOMPARE(chooser->SelectedWindow(), &b);
            // Shown again: "принять" waits for a new pick.
            WhenModal(this, [&](QWidget*) {
                // A second showing must disable "принять" again instead of keeping the last pick.
                disabledAtShow = !chooser->AcceptButton->isEnabled();
                chooser->reject();
            });
            QVERIFY(!chooser->Execute());
            QVERIFY(disabledAtShow);
        }
        GraphChooser graph;
        TableChooser table;
        QCOMPARE(graph.windowTitle(), QStringLiteral("График"));
        QCOMPARE(table.windowTitle(), QStringLiteral("Таблица"));
        // The prompt is split over two labels; joined with a blank, they form the table chooser's
        // sentence.
        QCOMPARE(table.PromptLabel->text() + QLatin1Char(' ') + table.PromptEndLabel->text(),
            QStringLiteral("укажите таблицу в которую будут добавлены данные"));
        // The two choosers lay out their buttons in opposite order.
        QVERIFY(graph.AcceptButton->y() < graph.CancelButton->y());
        QVERIFY(table.CancelButton->y() < table.AcceptButton->y()); // "отменить" above "принять"
    }
};

int main(int argc, char** argv)
{
    // Set before QApplication is built, so Qt's default locale uses a decimal comma, which the
    // expected texts such as "2,5" rely on.
    qputenv("LC_ALL", "ru_RU.UTF-8"); // a decimal-comma locale, as Russian users have
    QApplication app(argc, argv);
    KeypadAndDialogsTest test;
    // Runs every private slot in turn, with init before each and cleanup after.
    return QTest::qExec(&test, argc, argv);
}

#include "keypad_and_dialogs_test.moc"
