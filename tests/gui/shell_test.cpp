// The frame, the element selection window and the search results window, driven through their
// widgets on the offscreen platform.

#include "database/search.h"
#include "element_reference/element_window.h"
#include "equilibrium/equilibrium_window.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"
#include "phase/phase_diagram_window.h"
#include "plots/graph_window.h"
#include "plots/interval_dialog.h"
#include "plots/line_properties_dialog.h"
#include "plots/table_window.h"
#include "plots/target_chooser.h"
#include "reactions/reaction_window.h"
#include "shell/about_box.h"
#include "shell/application.h"
#include "shell/element_selection_window.h"
#include "shell/main_frame.h"
#include "shell/search_results_window.h"
#include "shell/welcome_window.h"
#include "substance_info/data_editing_window.h"
#include "substance_info/formula_editor.h"
#include "substance_info/information_window.h"
#include "tools/calculator_window.h"
#include "tools/substance_chooser.h"
#include "tools/vapour_pressure_window.h"
#include "when_modal.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/help_viewer.h"
#include "widgets/keypad.h"
#include "widgets/markup_delegate.h"
#include "widgets/shortcuts.h"
#include "widgets/um_events.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QTextBrowser>
#include <QDialog>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace termika;
using namespace termika::testing;

namespace {

// Builds a fixture substance from a formula, its (element, count) pairs and a state. Every
// substance gets the same empty text fields, the same two fields set to 1 and one ConstantCpPoly,
// so the tests tell substances apart only by formula, elements and state; the calculator test
// reads 30 for H2O_1.Cp from this shared polynomial.
testing::FixtureSubstance Sub(const char* formula, std::vector<std::pair<int, int>> elements,
    uint8_t state = kStateGas)
{
    return { formula, std::move(elements), state, "", "", 1, 1, { ConstantCpPoly(300, 1000, 30, 300, 0, 100) } };
}

} // namespace

// Each private slot is one Qt test, with init before it and cleanup after it. The frame and its
// environment are rebuilt by MakeFrame in every test that needs them, while FoundSubstances, the
// unit globals and the error sink are process-wide and are reset around each test.
class ShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    // The settings file lives in the temporary folder; env_->Settings keeps a raw pointer to it,
    // so it has to outlive both env_ and frame_.
    std::unique_ptr<IniFile> ini_;
    // Built by MakeFrame and handed to MainFrame by reference, so it must stay alive as long as
    // the frame does.
    std::unique_ptr<Environment> env_;
    // Declared after ini_ and env_, so on destruction it goes first: members are destroyed in
    // reverse order of declaration, and the frame holds references into the environment.
    std::unique_ptr<MainFrame> frame_;
    // Every message the error sink receives during a test, in order; tests compare exact counts
    // and texts against it.
    QStringList errors_;

    // Builds a fresh temporary folder with database files, a settings file, an environment and a
    // frame. The frame is made last because it takes the finished environment. withUserDatabase
    // false leaves database 0 without files, and a nonzero rec3size is written to the settings
    // before the frame can read it.
    void MakeFrame(bool withUserDatabase = true, int rec3size = 0)
    {
        // A new folder on each call, so one test's database files and settings never reach
        // another.
        dir_ = std::make_unique<TempDir>();
        // Database 0 holds HO and Fe. With H and O selected the preview tests expect HO from here;
        // Fe is not expected, because iron is not selected.
        if (withUserDatabase)
            WriteDatabase(dir_->Path(), 0, { Sub("HO", { { 1, 1 }, { 8, 1 } }), Sub("Fe", { { 26, 1 } }) });
        // Database 1 holds four substances. With H and O selected the tests expect H2O, O2 and
        // H2O(к) from it; CO2 is not expected, because carbon is not selected.
        WriteDatabase(dir_->Path(), 1,
            { Sub("H2O", { { 1, 2 }, { 8, 1 } }), Sub("CO2", { { 6, 1 }, { 8, 2 } }), Sub("O2", { { 8, 2 } }),
                Sub("H2O(к)", { { 1, 2 }, { 8, 1 } }, kStateCondensed) });
        ini_ = std::make_unique<IniFile>(dir_->Path() / "termika.ini");
        // Zero means the key is left out, so the frame works without it;
        // rec3sizeIsWrittenBackWhenTheFrameGoes relies on that absence to see the frame write "36"
        // itself.
        if (rec3size)
            ini_->WriteInteger("database", "rec3size", rec3size);
        // The environment is filled in full before the frame is built, since MainFrame takes it by
        // reference on construction.
        env_ = std::make_unique<Environment>();
        env_->Settings = ini_.get();
        env_->Databases = DatabaseSet(dir_->Path());
        // Element and help files come from the source tree rather than the temporary folder; the
        // help topic tests depend on those pages existing.
        env_->DataDir = TERMIKA_SOURCE_DATA_DIR; // the shipped element files
        env_->HelpDir = QStringLiteral(TERMIKA_SOURCE_DATA_DIR "/help");
        // With the frame built the selection window exists, so Selection() may be used from here
        // on.
        frame_ = std::make_unique<MainFrame>(*env_);
    }

    // Dereferences the frame's selection window without a check, so it is only valid after
    // MakeFrame.
    ElementSelectionWindow& Selection() { return *frame_->Selection; }

    // A caption as shown: the Alt letter's marker dropped, a doubled one kept as one.
    static QString Visible(const QAction* a)
    {
        QString text = a->text();
        return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }

    // The Alt letter of a caption, lower case; a null character when it has none.
    static QChar AltLetter(const QString& text)
    {
        // Stops one short of the end, since a trailing '&' has no letter after it. Example
        // "&&A&b": at i=0 the pair "&&" is skipped by the extra ++i, 'A' is passed over, and at
        // i=3 "&b" returns 'b'.
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&'))
                return text[i + 1].toLower();
            // Skips the second '&' of a doubled marker so that it is not read as the start of an
            // Alt letter.
            ++i;
        }
        // A null QChar fails isLetterOrNumber in CheckAltLetters, so a caption with no Alt letter
        // is reported there.
        return {};
    }

    // Every item of these actions and of their submenus has an Alt letter its neighbours do not share.
    static void CheckAltLetters(const QList<QAction*>& actions, const QString& where)
    {
        // One set per menu level: siblings must differ, but an item may reuse a letter that its
        // parent menu or a submenu uses.
        QSet<QChar> used;
        for (QAction* a : actions) {
            if (a->isSeparator())
                continue;
            const QChar letter = AltLetter(a->text());
            // The failure message carries the path down the menus, for example "menu bar > Файл:
            // ...", so the offending caption can be found.
            QVERIFY2(letter.isLetterOrNumber(), qPrintable(where + QStringLiteral(": ") + a->text()));
            QVERIFY2(!used.contains(letter), qPrintable(where + QStringLiteral(": ") + a->text()));
            used.insert(letter);
            // Recurses into submenus, extending the path with the caption as the user sees it.
            if (a->menu())
                CheckAltLetters(a->menu()->actions(), where + QStringLiteral(" > ") + Visible(a));
        }
    }

    // After a modal dialog the offscreen platform leaves the frame inactive, as no window manager would.
    void ActivateFrame()
    {
        // Both the window's own request and the application's active window are set, then waited
        // on, because the shortcut and F1 tests route keys through the active window.
        frame_->activateWindow();
        QApplication::setActiveWindow(frame_.get());
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        QCOMPARE(QApplication::activeWindow(), frame_.get());
    }

    // Presses a key where the user's focus is (the frame when nothing has it).
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QWidget* at = QApplication::focusWidget();
        // Keys sent to a widget in a dialog that has closed would reach no one, so the frame takes
        // them then.
        if (!at || !at->window()->isVisible()) // the offscreen platform may leave it in a closed dialog
            at = frame_.get();
        // A single press and release, so a shortcut or menu mnemonic fires once.
        QTest::sendKeyEvent(QTest::Click, at, Qt::Key(key), text, modifiers);
    }

    // Reads one column as plain text: a row with no item gives an empty string, and markup is
    // stripped, so "H<SUB>...2...</SUB>O" reads as "H2O".
    QStringList Column(QTableWidget* grid, int column)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, column) ? MarkupToPlain(grid->item(r, column)->text()) : QString());
        return out;
    }

    // Runs the modal selection window: presses the given elements, then "Готово".
    void SearchThroughTheWindow(std::vector<int> elements)
    {
        // The clicks are queued with a zero timer before ShowSelection runs the window modally;
        // they then run inside its event loop, and the "Готово" click ends it. The elements are
        // captured by value.
        QTimer::singleShot(0, this, [this, elements] {
            for (int n : elements)
                QTest::mouseClick(Selection().ElementButtons.at(n), Qt::LeftButton);
            QTest::mouseClick(Selection().DoneButton, Qt::LeftButton);
        });
        // Returns once the window has closed; by then the search has run and its results window,
        // if any, is a child of the frame.
        frame_->ShowSelection();
    }

private slots:
    void init()
    {
        // FoundSubstances, the error sink and the unit globals outlive each test, so they are
        // reset here; otherwise a unit switch or a search in one test would change what the next
        // one sees.
        errors_.clear();
        SetErrorSink([this](const QString& m) { errors_ << m; });
        FoundSubstances.ClearSubstances();
        ApplyEnergyUnit(false);
        SetKelvin();
    }

    void cleanup()
    {
        // The frame is destroyed while the sink is still set, so messages sent during teardown
        // still land in errors_, which is still alive.
        frame_.reset();
        SetErrorSink(nullptr);
        FoundSubstances.ClearSubstances();
    }

    void startupEnabling()
    {
        // Before any search: the tools and windows menus and tool buttons 3, 4, 5, 6, 8 and 9 are
        // off; button 2, the settings menu and the substance selection are on.
        MakeFrame();
        QVERIFY(!frame_->MenuTools->isEnabled());
        for (int n : { 3, 4, 5, 6, 8, 9 })
            QVERIFY(!frame_->ToolButtons[n]->isEnabled());
        QVERIFY(frame_->ToolButtons[2]->isEnabled());
        QVERIFY(!frame_->MenuWindows->isEnabled());
        QVERIFY(frame_->MenuSettings->isEnabled());
        QVERIFY(frame_->ActSubstances->isEnabled());
        QVERIFY(frame_->ActJoule->isChecked());
        QVERIFY(frame_->ActKelvin->isChecked());
        // An empty preview shows the one row "ничего не найдено" in its formula column, with the
        // grid and "Готово" disabled.
        QCOMPARE(Column(Selection().PreviewGrid, 1), QStringList { QStringLiteral("ничего не найдено") });
        QVERIFY(!Selection().PreviewGrid->isEnabled());
        QVERIFY(!Selection().DoneButton->isEnabled());
        // Menus and their items in order, with their captions.
        QStringList menus;
        // Captions are compared as shown, so Alt markers do not take part in this check.
        for (QAction* a : frame_->menuBar()->actions())
            menus << Visible(a);
        QCOMPARE(menus,
            QStringList({ QStringLiteral("Файл"), QStringLiteral("Выбор веществ"), QStringLiteral("Инструменты"),
                QStringLiteral("Окна"), QStringLiteral("Настройки"), QStringLiteral("Помощь") }));
    }

    void previewNumbersRowsAcrossDatabases()
    {
        MakeFrame();
        // Every click on an element key refreshes the preview at once; no "Готово" is needed.
        QTest::mouseClick(Selection().ElementButtons.at(1), Qt::LeftButton);
        QTest::mouseClick(Selection().ElementButtons.at(8), Qt::LeftButton);
        // Row numbers run on across databases: HO from database 0 is 1, and the three matches from
        // database 1 are 2 to 4.
        QCOMPARE(Column(Selection().PreviewGrid, 0), QStringList({ "1", "2", "3", "4" }));
        QCOMPARE(Column(Selection().PreviewGrid, 1),
            QStringList(
                { QStringLiteral("HO"), QStringLiteral("H2O"), QStringLiteral("O2"), QStringLiteral("H2O(к)") }));
        QCOMPARE(Column(Selection().PreviewGrid, 2),
            QStringList({ QStringLiteral("Пользовательская"), QStringLiteral("Основная"), QStringLiteral("Основная"),
                QStringLiteral("Основная") }));
        QVERIFY(Selection().PreviewGrid->isEnabled());
        QVERIFY(Selection().DoneButton->isEnabled());
        // The recorded selection holds one byte per element number, here 1 and 8, the keys
        // clicked.
        QCOMPARE(Selection().SelectedElements, std::string("\x01\x08"));
        // Unchecking every database empties the preview and the recorded selection.
        QTest::mouseClick(Selection().DatabaseChecks[0], Qt::LeftButton);
        QTest::mouseClick(Selection().DatabaseChecks[1], Qt::LeftButton);
        QCOMPARE(Column(Selection().PreviewGrid, 1), QStringList { QStringLiteral("ничего не найдено") });
        QVERIFY(!Selection().DoneButton->isEnabled());
        QVERIFY(Selection().SelectedElements.empty());
    }

    void searchOpensResultsAndEnablingFollows()
    {
        MakeFrame();
        // Selecting H and O and pressing "Готово" opens exactly one child window, the search
        // results.
        SearchThroughTheWindow({ 1, 8 });
        QCOMPARE(frame_->Children().size(), 1);
        auto* results = dynamic_cast<SearchResultsWindow*>(frame_->Children().front()->widget());
        QVERIFY(results);
        // The last row, "НОВОЕ В-ВО", is there for entering a substance that was not found.
        QCOMPARE(results->SubstanceTable->rowCount(), 5); // four substances and the new-substance row
        // Names carry the number of their database after '_', and a state written in parentheses,
        // such as "(к)", is shown in square brackets.
        QCOMPARE(Column(results->SubstanceTable, 0),
            QStringList({ "HO_0", "H2O_1", "O2_1", QStringLiteral("H2O[к]_1"), QStringLiteral("НОВОЕ В-ВО") }));
        // The raw item text marks the subscript and the database number in blue; Column strips
        // this markup.
        QCOMPARE(results->SubstanceTable->item(1, 0)->text(),
            QStringLiteral("H<SUB><FONT color=\"clblue\">2</SUB></FONT>O_<FONT color=\"clblue\">1</FONT>"));
        QCOMPARE(Column(results->SubstanceTable, 1),
            QStringList({ QStringLiteral("газ"), QStringLiteral("газ"), QStringLiteral("газ"), QStringLiteral("конд"),
                QString() }));
        QCOMPARE(results->SubstanceTable->item(1, 0)->foreground().color(), QColor(255, 0, 0));
        // Enabling after the search: tools on, a new search and the units off.
        QVERIFY(frame_->MenuTools->isEnabled());
        for (int n : { 3, 4, 5, 6, 8, 9 })
            QVERIFY(frame_->ToolButtons[n]->isEnabled());
        QVERIFY(!frame_->ActSubstances->isEnabled());
        QVERIFY(!frame_->ToolButtons[2]->isEnabled());
        QVERIFY(!frame_->MenuSettings->isEnabled());
        QVERIFY(frame_->MenuWindows->isEnabled());
        // The row rules of the results window.
        results->SubstanceTable->selectRow(4);
        QVERIFY(results->EditDataButton->isEnabled());
        QVERIFY(!results->StandardValuesButton->isEnabled());
        // A substance from database 1 has standard values but cannot be edited.
        results->SubstanceTable->selectRow(1);
        QVERIFY(!results->EditDataButton->isEnabled());
        QVERIFY(results->StandardValuesButton->isEnabled());
        // A substance from database 0 can be edited.
        results->SubstanceTable->selectRow(0); // database 0
        QVERIFY(results->EditDataButton->isEnabled());
        // "Стандартные величины" opens the information window of the selected substance; the new
        // substance row has none.
        results->SubstanceTable->selectRow(1);
        QTest::mouseClick(results->StandardValuesButton, Qt::LeftButton);
        QCOMPARE(frame_->Children().size(), 2);
        auto* info = dynamic_cast<InformationWindow*>(frame_->Children().back()->widget());
        QVERIFY(info);
        // The information window refers to the very substance held in FoundSubstances, not to a
        // copy of it.
        QCOMPARE(&info->Subject, &FoundSubstances.At(1));
        results->SubstanceTable->selectRow(4);
        // On the new-substance row OpenSelected opens nothing, so the count stays at 2.
        results->OpenSelected();
        QCOMPARE(frame_->Children().size(), 2);
        frame_->Children().back()->close();
        // Closing a sub-window finishes through events, hence QTRY rather than QCOMPARE.
        QTRY_COMPARE(frame_->Children().size(), 1);
        // Closing every child window enables a new search and the units again.
        frame_->Children().front()->close();
        QTRY_COMPARE(frame_->Children().size(), 0);
        QTRY_VERIFY(frame_->ActSubstances->isEnabled());
        QVERIFY(frame_->MenuSettings->isEnabled());
        QVERIFY(!frame_->MenuWindows->isEnabled());
        // The tools stay on after the last window closes, because FoundSubstances still holds the
        // results of the search.
        QVERIFY(frame_->MenuTools->isEnabled()); // the list still holds substances
    }

    void resultsWindowKeepsItsWidth()
    {
        MakeFrame();
        SearchThroughTheWindow({ 8 });
        QMdiSubWindow* sub = frame_->Children().front();
        // A resize wider than allowed is clamped to kWidth, while the height may be anything from
        // kMinHeight up.
        sub->resize(900, 100);
        QCOMPARE(sub->width(), SearchResultsWindow::kWidth);
        QVERIFY(sub->height() >= SearchResultsWindow::kMinHeight);
    }

    void unitPairs()
    {
        MakeFrame();
        // Joule and calorie, Kelvin and Celsius each form a pair: checking one item of a pair
        // unchecks the other.
        frame_->ActCalorie->trigger();
        QVERIFY(frame_->ActCalorie->isChecked());
        QVERIFY(!frame_->ActJoule->isChecked());
        // In calories the energy factor is the reciprocal of CalorieFactor; switching back to
        // joules sets it to exactly 1.
        QCOMPARE(EnergyFactor, 1 / CalorieFactor);
        frame_->ActCelsius->trigger();
        QVERIFY(!frame_->ActKelvin->isChecked());
        // Celsius sets the temperature offset to 273.15; Kelvin restores the unit name "K".
        QCOMPARE(TempOffset, 273.15L);
        frame_->ActKelvin->trigger();
        QCOMPARE(TempUnitName, std::string("K"));
        frame_->ActJoule->trigger();
        QCOMPARE(EnergyFactor, 1.0L);
        // The search applies the checked energy unit to the constants.
        frame_->ActCalorie->trigger();
        // SetJoule changes the global values but leaves the checked action on calorie; the search
        // goes by the action, so GasConst ends up as 8.31441 divided by CalorieFactor.
        SetJoule();
        SearchThroughTheWindow({ 8 });
        QCOMPARE(GasConst, 8.31441L / CalorieFactor);
    }

    // The periodic table of the selection has keys for Lu, Lr and 104..109 too, each on a cell of
    // its own inside the window, named by its IUPAC symbol.
    void selectionHasTheLateElements()
    {
        MakeFrame();
        const std::pair<int, const char*> late[] = { { 71, "Lu" }, { 103, "Lr" }, { 104, "Rf" }, { 105, "Db" },
            { 106, "Sg" }, { 107, "Bh" }, { 108, "Hs" }, { 109, "Mt" } };
        for (const auto& [n, symbol] : late) {
            // count() guards the at() that follows, so a missing key fails with its symbol instead
            // of throwing.
            QVERIFY2(Selection().ElementButtons.count(n), symbol);
            const QToolButton* key = Selection().ElementButtons.at(n);
            QCOMPARE(key->text(), QString::fromLatin1(symbol));
            // Each key lies wholly inside the window, and no other key overlaps it.
            QVERIFY(Selection().rect().contains(key->geometry()));
            for (const auto& [m, other] : Selection().ElementButtons)
                QVERIFY2(m == n || !other->geometry().intersects(key->geometry()), symbol);
        }
        // Exactly 109 keys, so there are no duplicates and no keys beyond Mt.
        QCOMPARE(Selection().ElementButtons.size(), std::size_t { 109 });
    }

    void missingIndexFile()
    {
        // Without database 0's files, its check is locked in the checked state.
        MakeFrame(false);
        QVERIFY(!Selection().DatabaseChecks[0]->isEnabled());
        QVERIFY(Selection().DatabaseChecks[0]->isChecked());
        QVERIFY(Selection().DatabaseChecks[1]->isEnabled());
        // Check 3 is hidden in this setup.
        QVERIFY(Selection().DatabaseChecks[3]->isHidden());
        // Each click runs the search again and reports the missing file once: one message after H
        // and a second after O.
        QTest::mouseClick(Selection().ElementButtons.at(1), Qt::LeftButton);
        const QString expected = QStringLiteral("Ошибка при обращении к файлу ")
            + QString::fromStdString((dir_->Path() / "file_1u.bas").string()) + QStringLiteral(": Нет такого файла");
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(errors_.front(), expected);
        QTest::mouseClick(Selection().ElementButtons.at(8), Qt::LeftButton);
        QCOMPARE(errors_.size(), 2);
    }

    // A record size in the settings that does not fit the files (36): the search says so instead
    // of reading every polynomial shifted; the key stays as the user wrote it.
    void aRecordSizeThatDoesNotFitTheFilesIsAnError()
    {
        // 35 against the 36 bytes that a polynomial record takes in these files.
        MakeFrame(true, 35);
        QTimer::singleShot(0, this, [this] {
            for (int n : { 1, 8 })
                QTest::mouseClick(Selection().ElementButtons.at(n), Qt::LeftButton);
            // "Готово" may stay off if the preview already failed, so it is pressed only when it
            // can be.
            if (Selection().DoneButton->isEnabled())
                QTest::mouseClick(Selection().DoneButton, Qt::LeftButton);
            // If the search failed and the window stayed open, rejecting it ends the modal loop so
            // that ShowSelection returns.
            if (Selection().isVisible())
                Selection().reject(); // the search failed: the window stays for another choice
        });
        frame_->ShowSelection();
        QVERIFY(!errors_.isEmpty());
        // The cause beneath the search's own message and the substance it could not read.
        const QStringList cause = errors_.filter(QStringLiteral("rec3size = 35 в разделе [database]"));
        QVERIFY2(!cause.isEmpty() && cause.front().contains(QStringLiteral("запись полинома занимает 36 байт")),
            qPrintable(errors_.join(QStringLiteral(" | "))));
        // A failed search leaves no substances behind.
        QCOMPARE(FoundSubstances.Count(), std::size_t { 0 });
        // The frame is destroyed first, so any write it makes on going has already happened when
        // the key is read back.
        frame_.reset();
        QCOMPARE(ini_->ReadInteger("database", "rec3size", 0), 35);
    }

    void previewFailureKeepsTheRowsFoundBefore()
    {
        MakeFrame();
        QTest::mouseClick(Selection().ElementButtons.at(1), Qt::LeftButton);
        QTest::mouseClick(Selection().ElementButtons.at(8), Qt::LeftButton);
        QVERIFY(Selection().DoneButton->isEnabled());
        // The index of database 1 is deleted after a good preview, so the next click fails halfway
        // through.
        std::filesystem::remove(env_->Databases.IndexPath(1));
        // Adding C triggers a new scan: database 0 is read, then database 1 fails.
        QTest::mouseClick(Selection().ElementButtons.at(6), Qt::LeftButton);
        QCOMPARE(errors_.size(), 1);
        QCOMPARE(errors_.front(),
            QStringLiteral("Ошибка при обращении к файлу ") + QString::fromStdString(env_->Databases.IndexPath(1).string())
                + QStringLiteral(": Нет такого файла"));
        // Database 0 was scanned before the failure: its row stays, and "Готово" keeps its state.
        QCOMPARE(Column(Selection().PreviewGrid, 0), QStringList { "1" });
        QCOMPARE(Column(Selection().PreviewGrid, 1), QStringList { QStringLiteral("HO") });
        QVERIFY(Selection().PreviewGrid->isEnabled());
        QVERIFY(Selection().DoneButton->isEnabled());
    }

    void captionsAsGivenAndQtDialogsInRussian()
    {
        // Sets up the shared qApp, which stays in place for the later tests as well.
        QVERIFY(SetUpApplication(*qApp));
        MakeFrame();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        // The platform window's caption is the frame's own, with nothing appended.
        QCOMPARE(frame_->windowHandle()->title(), frame_->windowTitle());
        AboutBox about(frame_.get());
        about.show();
        QCOMPARE(about.windowHandle()->title(), QStringLiteral("О программе"));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Термика"), QStringLiteral("?"),
            QMessageBox::Yes | QMessageBox::No);
        // Qt's own Yes and No buttons come out in Russian with their Alt markers, so the Qt
        // translations are in place after SetUpApplication.
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
    }

    void theSharedDialogsExistFromTheStartHidden()
    {
        MakeFrame();
        // These dialogs are built with the frame and shared by every window that needs them, and
        // none is visible until it is asked for.
        const QList<QWidget*> dialogs { frame_->Interval, frame_->LineProperties, frame_->GraphTarget,
            frame_->TableTarget, frame_->SubstancePicker, frame_->NumberPad };
        for (QWidget* d : dialogs) {
            QVERIFY(d);
            QVERIFY(!d->isVisible());
        }
        // The keypad every field opens is this same frame-owned dialog.
        QCOMPARE(Keypad::Instance(), frame_->NumberPad); // the keypad every field opens
        QCOMPARE(frame_->SubstancePicker->windowTitle(), QStringLiteral("Выбор вещества и полинома"));
        QCOMPARE(frame_->Interval->windowTitle(), QStringLiteral("Параметры графика"));
        QCOMPARE(frame_->LineProperties->windowTitle(), QStringLiteral("Параметры линий"));
    }

    void theActiveGraphsMenusStandLeftOfTheFrames()
    {
        MakeFrame();
        frame_->show();
        const auto menus = [this] {
            QStringList out;
            for (QAction* a : frame_->menuBar()->actions())
                out << Visible(a);
            return out;
        };
        // The queued click presses the interval dialog's NextButton that PlotExpression brings up,
        // so that plotting can go on.
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->Interval->NextButton, Qt::LeftButton); });
        // The expression "T" over the substances found is enough to open a graph window.
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText("T");
        PlotExpression(frame_->ForGraphs(), "", std::move(e));
        QCOMPARE(frame_->Children().size(), 1);
        // The active graph window's menus are put in front of the frame's menus; this happens
        // through activation events, hence QTRY.
        QTRY_COMPARE(menus().mid(0, 3), QStringList({ QStringLiteral("Печатать"), QStringLiteral("График"), QStringLiteral("Файл") }));
        frame_->Children().front()->close();
        QTRY_COMPARE(frame_->Children().size(), 0);
        // Once the graph window is closed, the frame's own menus come back first.
        QCOMPARE(menus().front(), QStringLiteral("Файл"));
    }

    void everyEntryPointOpensTheCalculatorAndTheVapourWindow()
    {
        MakeFrame();
        SearchThroughTheWindow({ 1, 8 });
        auto* results = dynamic_cast<SearchResultsWindow*>(frame_->Children().front()->widget());
        QVERIFY(results);
        // The sample pointer is null and serves only for its type: decltype turns it into the
        // target of the dynamic_cast, so one lambda counts any window kind.
        const auto count = [this](auto* sample) {
            int n = 0;
            for (QMdiSubWindow* s : frame_->Children())
                if (dynamic_cast<decltype(sample)>(s->widget()))
                    ++n;
            return n;
        };
        const CalculatorWindow* calc = nullptr;
        const VapourPressureWindow* vapour = nullptr;
        // Three routes for each tool: the menu action, the tool button and the results window's
        // button; each opens a window of its own, hence 3.
        frame_->ActCalculator->trigger();
        QTest::mouseClick(frame_->ToolButtons[6], Qt::LeftButton);
        QTest::mouseClick(results->CalculatorButton, Qt::LeftButton);
        QCOMPARE(count(calc), 3);
        frame_->ActVapour->trigger();
        QTest::mouseClick(frame_->ToolButtons[4], Qt::LeftButton);
        QTest::mouseClick(results->VapourButton, Qt::LeftButton);
        QCOMPARE(count(vapour), 3);
        const ReactionWindow* reaction = nullptr;
        frame_->ActReaction->trigger();
        QTest::mouseClick(frame_->ToolButtons[8], Qt::LeftButton);
        QTest::mouseClick(results->ReactionButton, Qt::LeftButton);
        QCOMPARE(count(reaction), 3);
        const EquilibriumWindow* equilibrium = nullptr;
        frame_->ActEquilibrium->trigger();
        QTest::mouseClick(frame_->ToolButtons[9], Qt::LeftButton);
        QTest::mouseClick(results->EquilibriumButton, Qt::LeftButton);
        QCOMPARE(count(equilibrium), 3);
        // The phase diagram from the menu as from its tool button.
        const PhaseDiagramWindow* diagram = nullptr;
        // The phase diagram has no button in the results window, so only two routes.
        frame_->ActDiagram->trigger();
        QTest::mouseClick(frame_->ToolButtons[5], Qt::LeftButton);
        QCOMPARE(count(diagram), 2);
        // A calculator of the frame evaluates over the substances found.
        CalculatorWindow* c = frame_->OpenCalculator();
        // The calculator evaluates as the text changes; H2O_1 is the name from the results table,
        // and Cp reads 30 from the fixture polynomial.
        c->ExpressionEdit->setText(QStringLiteral("H2O_1.Cp"));
        QCOMPARE(c->ResultEdit->text(), QStringLiteral("30"));
    }

    void closingAResultsWindowClosesTheCalculatorsOpenedFromIt()
    {
        MakeFrame();
        SearchThroughTheWindow({ 1, 8 });
        auto* results = dynamic_cast<SearchResultsWindow*>(frame_->Children().front()->widget());
        QVERIFY(results);
        const auto calculators = [this] {
            QList<CalculatorWindow*> out;
            for (QMdiSubWindow* s : frame_->Children())
                if (auto* c = dynamic_cast<CalculatorWindow*>(s->widget()))
                    out << c;
            return out;
        };
        // Two calculators from this results window, one from OpenCalculator and one from tool
        // button 6: four in all.
        QTest::mouseClick(results->CalculatorButton, Qt::LeftButton);
        QTest::mouseClick(results->CalculatorButton, Qt::LeftButton);
        CalculatorWindow* ofTheFrame = frame_->OpenCalculator();
        QTest::mouseClick(frame_->ToolButtons[6], Qt::LeftButton);
        QCOMPARE(calculators().size(), 4);
        // A second results window and its own calculator stay.
        SearchResultsWindow* other = frame_->OpenResults();
        QTest::mouseClick(other->CalculatorButton, Qt::LeftButton);
        QCOMPARE(calculators().size(), 5);
        // Closing the first results window closes its two calculators (5 to 3); the frame's own
        // calculator stays.
        results->parentWidget()->close();
        QTRY_COMPARE(calculators().size(), 3);
        QVERIFY(calculators().contains(ofTheFrame));
        // Closing the second removes its one calculator, leaving 2.
        other->parentWidget()->close();
        QTRY_COMPARE(calculators().size(), 2);
        // A calculator closed first is simply gone; its results window closes without trouble later.
        SearchResultsWindow* third = frame_->OpenResults();
        QTest::mouseClick(third->CalculatorButton, Qt::LeftButton);
        // The newest calculator belongs to the third results window; closing it first must not
        // leave a link that fails when its results window closes later.
        calculators().last()->parentWidget()->close();
        QTRY_COMPARE(calculators().size(), 2);
        third->parentWidget()->close();
        QTRY_COMPARE(calculators().size(), 2);
        // Neither order of closing may produce an error message.
        QVERIFY(errors_.isEmpty());
    }

    void newWindowsOpenInsideTheAreaAndTilingNeverResizesTheFrame()
    {
        MakeFrame();
        frame_->resize(1000, 700);
        frame_->show();
        SearchThroughTheWindow({ 1, 8 });
        QMdiArea* mdi = frame_->Mdi;
        // A window fits if its frame lies inside the viewport; a window larger than the area
        // passes when it sits at the top-left corner.
        const auto inside = [mdi](QMdiSubWindow* w) {
            return mdi->viewport()->rect().contains(w->frameGeometry()) || w->frameGeometry().topLeft() == QPoint(0, 0);
        };
        const auto centred = [mdi](QMdiSubWindow* w) {
            // Centre to centre within one pixel, since halving an odd width rounds.
            const QPoint d = w->frameGeometry().center() - mdi->viewport()->rect().center();
            return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
        };
        // Windows the area would put further and further down and right stay in view.
        for (int i = 0; i < 6; ++i)
            frame_->OpenVapour();
        // Information and diagram windows open centred in the area.
        InformationWindow* info = OpenInformationWindow(*FoundSubstances.FindByName("H2O_1"), mdi);
        QVERIFY(centred(qobject_cast<QMdiSubWindow*>(info->parentWidget())));
        PhaseDiagramWindow* diagram = frame_->OpenDiagram();
        QVERIFY(centred(qobject_cast<QMdiSubWindow*>(diagram->parentWidget())));
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->Interval->NextButton, Qt::LeftButton); });
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText("T");
        PlotExpression(frame_->ForGraphs(), "", std::move(e));
        // The queued click accepts the temperature dialog that TabulateExpression brings up, so
        // that a table window opens.
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->TableTemperatures->OkButton, Qt::LeftButton); });
        auto t = std::make_unique<Expr>(FoundSubstances);
        t->SetText("T");
        TabulateExpression(frame_->ForTables(), "", std::move(t));
        bool table = false;
        for (QMdiSubWindow* w : frame_->Children()) {
            QVERIFY2(inside(w), qPrintable(w->windowTitle()));
            // The table window opens centred as well.
            if (dynamic_cast<TableWindow*>(w->widget())) {
                table = true;
                QVERIFY(centred(w));
            }
        }
        QVERIFY(table);
        // Tiling and cascading arrange the windows in the area; the frame keeps its size.
        const QSize before = frame_->size();
        // Form sizes are recorded before tiling, so fixed-size windows can be checked against them
        // afterwards.
        std::map<QMdiSubWindow*, QSize> sizes;
        for (QMdiSubWindow* w : frame_->Children())
            sizes[w] = w->widget()->size();
        frame_->ActTile->trigger();
        QCoreApplication::processEvents();
        // Tiling must not make the frame grow to hold the windows.
        QCOMPARE(frame_->size(), before);
        // Each tiled window inside the area (or at its corner when larger), a fixed-size window as
        // large as its form, no taller.
        for (QMdiSubWindow* w : frame_->Children()) {
            QVERIFY2(inside(w), qPrintable(w->windowTitle()));
            // A window whose minimum and maximum sizes are equal keeps its form size when tiled.
            if (w->widget()->minimumSize() == w->widget()->maximumSize())
                QCOMPARE(w->widget()->size(), sizes[w]);
        }
        frame_->ActCascade->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(frame_->size(), before);
        // A window moved out of the area can be scrolled back to.
        QMdiSubWindow* moved = frame_->Children().front();
        // Moving a window past the right edge must bring up the horizontal scroll bar so that the
        // window can be reached again.
        moved->move(mdi->viewport()->width() + 200, 50);
        QCoreApplication::processEvents();
        QTRY_VERIFY(mdi->horizontalScrollBar()->isVisible());
    }

    // On a 1366×768 screen every window opens whole, with its controls, and "мозаикой" and
    // "каскадом" never make one smaller than its controls need.
    void everyWindowFitsASmallScreenAndArrangingCutsNoControl()
    {
        MakeFrame();
        frame_->resize(1366, 768);
        frame_->show();
        SearchThroughTheWindow({ 1, 8 });
        QMdiArea* mdi = frame_->Mdi;
        // The least size a window may have: its minimum size hint or its minimum size, whichever
        // is larger in each dimension.
        const auto least = [](QMdiSubWindow* w) { return w->minimumSizeHint().expandedTo(w->minimumSize()); };
        // Whole means inside the viewport and no smaller than that least size.
        const auto whole = [mdi, &least](QMdiSubWindow* w) {
            const QRect view = mdi->viewport()->rect();
            const QSize l = least(w);
            return view.contains(w->frameGeometry()) && w->width() >= l.width() && w->height() >= l.height();
        };
        frame_->OpenCalculator();
        frame_->OpenReaction();
        frame_->OpenEquilibrium();
        frame_->OpenImport();
        frame_->OpenDiagram();
        frame_->OpenVapour();
        OpenInformationWindow(*FoundSubstances.FindByName("H2O_1"), mdi);
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->Interval->NextButton, Qt::LeftButton); });
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText("T");
        PlotExpression(frame_->ForGraphs(), "", std::move(e));
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->TableTemperatures->OkButton, Qt::LeftButton); });
        auto t = std::make_unique<Expr>(FoundSubstances);
        t->SetText("T");
        TabulateExpression(frame_->ForTables(), "", std::move(t));
        QCoreApplication::processEvents();
        // The results window, six opened here, the information window, a graph and a table: at
        // least 10.
        QVERIFY(frame_->Children().size() >= 10);
        for (QMdiSubWindow* w : frame_->Children()) {
            // Each window can be shown whole in the area: its least size fits it.
            QVERIFY2(least(w).height() <= mdi->viewport()->height() && least(w).width() <= mdi->viewport()->width(),
                qPrintable(w->windowTitle()));
            QVERIFY2(whole(w), qPrintable(w->windowTitle()));
        }
        // Everything fits, so no vertical scroll bar appears.
        QVERIFY(!mdi->verticalScrollBar()->isVisible());
        // Tiling and cascading must both keep every window whole.
        for (QAction* arrange : { frame_->ActTile, frame_->ActCascade }) {
            arrange->trigger();
            QCoreApplication::processEvents();
            for (QMdiSubWindow* w : frame_->Children())
                QVERIFY2(whole(w), qPrintable(arrange->text() + QLatin1Char(' ') + w->windowTitle()));
        }
        // Tiled, every title bar shows: no window above another covers its top row.
        frame_->ActTile->trigger();
        QCoreApplication::processEvents();
        // In stacking order from bottom to top, so only windows later in the list can cover one
        // earlier in it.
        const QList<QMdiSubWindow*> tiled = mdi->subWindowList(QMdiArea::StackingOrder);
        for (int k = 0; k < tiled.size(); ++k) {
            // A title row is taken to be 20 pixels high.
            const QRect title(tiled[k]->geometry().topLeft(), QSize(tiled[k]->width(), 20));
            for (int j = k + 1; j < tiled.size(); ++j)
                QVERIFY2(!tiled[j]->geometry().intersects(title),
                    qPrintable(tiled[j]->windowTitle() + QStringLiteral(" over ") + tiled[k]->windowTitle()));
        }
        frame_->ActCascade->trigger();
        QCoreApplication::processEvents();
        // The cascade in stacking order: each window's title bar shows below the next one's top.
        const QList<QMdiSubWindow*> stacked = mdi->subWindowList(QMdiArea::StackingOrder);
        // The cascade goes down the stack; windows at y 0 are left out of the check.
        for (int k = 1; k < stacked.size(); ++k)
            if (stacked[k]->y() > 0)
                QVERIFY2(stacked[k]->y() > stacked[k - 1]->y(), qPrintable(stacked[k]->windowTitle()));
    }

    void dataEditingOpensTheOneEditWindowForTheSelectedSubstance()
    {
        MakeFrame();
        SearchThroughTheWindow({ 1, 8 });
        auto* results = dynamic_cast<SearchResultsWindow*>(frame_->Children().front()->widget());
        QVERIFY(results);
        // The data editing window is a single dialog the frame owns, hidden until a row is edited.
        DataEditingWindow* edit = frame_->DataEditing;
        QVERIFY(edit && !edit->isVisible());
        results->SubstanceTable->selectRow(0);
        const Substance* shown = nullptr;
        // The hook runs when the dialog comes up modally; it records the substance being edited
        // and cancels, so the click below returns.
        WhenModal(this, [&](QWidget* modal) {
            QCOMPARE(modal, edit);
            shown = edit->EditedSub;
            edit->CancelButton->click();
        });
        QTest::mouseClick(results->EditDataButton, Qt::LeftButton);
        // The edited substance is row 0 of FoundSubstances itself, not a copy.
        QCOMPARE(shown, &FoundSubstances.At(0));
        QVERIFY(!edit->isVisible());
        QCOMPARE(frame_->Children().size(), 1); // a dialog, not a child window
        // On the row "НОВОЕ В-ВО" the formula editor opens instead.
        results->SubstanceTable->selectRow(results->SubstanceTable->rowCount() - 1);
        QWidget* opened = nullptr;
        WhenModal(this, [&](QWidget* modal) {
            opened = modal;
            frame_->FormulaEdit->reject();
        });
        QTest::mouseClick(results->EditDataButton, Qt::LeftButton);
        QCOMPARE(opened, frame_->FormulaEdit);
    }

    void clearAndCancelKeepTheRecordedSelection()
    {
        MakeFrame();
        QTimer::singleShot(0, this, [this] {
            QTest::mouseClick(Selection().ElementButtons.at(1), Qt::LeftButton);
            QTest::mouseClick(Selection().ElementButtons.at(8), Qt::LeftButton);
            // Clearing the list unchecks the keys and empties the preview, but "Готово" and the
            // recorded selection stay as they were.
            QTest::mouseClick(Selection().ClearListButton, Qt::LeftButton); // "Очистить список"
            QVERIFY(!Selection().ElementButtons.at(1)->isChecked());
            QCOMPARE(Column(Selection().PreviewGrid, 1), QStringList { QStringLiteral("ничего не найдено") });
            QVERIFY(Selection().DoneButton->isEnabled()); // unchanged
            QCOMPARE(Selection().SelectedElements, std::string("\x01\x08"));
            // Iron on and off again, then C, then "Отмена".
            QTest::mouseClick(Selection().ElementButtons.at(26), Qt::LeftButton);
            QTest::mouseClick(Selection().ElementButtons.at(26), Qt::LeftButton);
            QTest::mouseClick(Selection().ElementButtons.at(6), Qt::LeftButton);
            QTest::mouseClick(Selection().CancelButton, Qt::LeftButton); // "Отмена"
        });
        frame_->ShowSelection();
        // Cancelling opens no results window.
        QCOMPARE(frame_->Children().size(), 0);
        // The buttons are those of the last click with a database checked: C alone.
        QCOMPARE(Selection().SelectedElements, std::string("\x06"));
        // Reopening the window shows the keys as they were left: C checked, H not.
        QTimer::singleShot(0, this, [this] {
            QVERIFY(Selection().ElementButtons.at(6)->isChecked());
            QVERIFY(!Selection().ElementButtons.at(1)->isChecked());
            Selection().reject();
        });
        frame_->ShowSelection();
    }

    void theFrameGoesWhileItsChildWindowsAreOpen()
    {
        // As when the program is ended with windows still open: the frame is destroyed visible, and
        // its children announce their going while it is half destroyed.
        MakeFrame();
        // Shown so that the frame is destroyed while visible.
        frame_->show();
        SearchThroughTheWindow({ 1, 8 });
        frame_->OpenVapour();
        frame_->OpenCalculator();
        frame_->OpenDiagram();
        // A graph window last: its menus stand in the frame's menu bar.
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->Interval->NextButton, Qt::LeftButton); });
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText("T");
        PlotExpression(frame_->ForGraphs(), "", std::move(e));
        // The results, vapour, calculator, diagram and graph windows: five.
        QCOMPARE(frame_->Children().size(), 5);
        QTRY_COMPARE(Visible(frame_->menuBar()->actions().first()), QStringLiteral("Печатать"));
        // The frame goes with its five children still open; the test passes only if no error
        // message arrives during that.
        frame_.reset();
        QVERIFY(errors_.isEmpty());
    }

    void rec3sizeIsWrittenBackWhenTheFrameGoes()
    {
        MakeFrame();
        // No rec3size key was set by MakeFrame, so the frame writes its own value, "36", when it
        // goes.
        frame_.reset();
        QCOMPARE(ini_->ReadString("database", "rec3size", "<missing>"), std::string("36"));
    }

    void theElementReferenceOpensFromTheMenuTheToolButtonAndTheWelcomeWindow()
    {
        MakeFrame();
        QStringList opened;
        // The element reference opens modally, so a hook is queued before each opening; it records
        // the number shown, picks iron through OnElementKey(26) and closes the window.
        const auto expectIt = [&] {
            WhenModal(this, [&](QWidget* w) {
                QCOMPARE(w, static_cast<QWidget*>(frame_->ElementReference));
                opened << frame_->ElementReference->NumberEdit->text();
                frame_->ElementReference->OnElementKey(26);
                frame_->ElementReference->reject();
            });
        };
        // Menu action, tool button 1 and the welcome window's button open the same frame-owned
        // window.
        expectIt();
        frame_->ActElements->trigger();
        expectIt();
        QTest::mouseClick(frame_->ToolButtons[1], Qt::LeftButton);
        expectIt();
        frame_->Welcome->ElementsButton->click();
        // Hydrogen first, then the element picked last.
        QCOMPARE(opened, (QStringList { QStringLiteral("1"), QStringLiteral("26"), QStringLiteral("26") }));
        QVERIFY(errors_.isEmpty());
    }

    void welcomeTextAndAbout()
    {
        // The welcome text is compared line by line, including lines of blanks and empty lines.
        const QStringList lines = WelcomeWindow::WelcomeText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines[0], QStringLiteral("Добро пожаловать в программу «Термика»!"));
        QCOMPARE(lines[1], QStringLiteral("    "));
        QVERIFY(lines[4].isEmpty() && lines[8].isEmpty());
        QCOMPARE(lines[9], QStringLiteral("Вы также можете получить справочную информацию о свойствах  "));
        QCOMPARE(lines[11], QStringLiteral("Для этого  нажмите  кнопку \"Справочник по элементам\","));
        AboutBox about;
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        // The box keeps its size; its link shows the licence and the credits of libraries and data.
        QCOMPARE(about.size(), QSize(330, 200));
        QVERIFY(QRect(QPoint(), about.size()).contains(about.LicenceLink->geometry()));
        QString shown;
        // The licence opens as a modal dialog; the hook copies its plain text and accepts it.
        WhenModal(this, [&shown](QWidget* modal) {
            shown = modal->findChild<QPlainTextEdit*>()->toPlainText();
            qobject_cast<QDialog*>(modal)->accept();
        });
        // The signal is emitted directly, as a click on the link would emit it.
        emit about.LicenceLink->linkActivated(QStringLiteral("#"));
        for (const char* part : { "GPL-3.0-or-later", "QCustomPlot", "Qt 6", "NASA/TP-2002-211556", "GRI-Mech 3.0",
                 "Blue Obelisk", "pymatgen" })
            QVERIFY2(shown.contains(QString::fromUtf8(part)), part);
    }

    void broadcastReachesEveryChildInOrder()
    {
        MakeFrame();
        // A bare widget that logs each UmEvent it receives as its name and the message number in
        // hex.
        struct Recorder : QWidget {
            QStringList* log;
            QString name;
            bool event(QEvent* e) override
            {
                if (e->type() == UmEvent::EventType())
                    *log << name + QStringLiteral(":") + QString::number(static_cast<UmEvent*>(e)->Message, 16);
                return QWidget::event(e);
            }
        };
        QStringList log;
        for (const char* name : { "a", "b", "c" }) {
            auto* r = new Recorder;
            r->log = &log;
            r->name = QString::fromLatin1(name);
            // The sub-windows take ownership of the recorders; they are added in the order a, b,
            // c.
            frame_->Mdi->addSubWindow(r)->show();
        }
        BroadcastToChildren(frame_->Mdi, UM_RECALC, 0, 0);
        // Each child receives UM_RECALC once, in the order added; the message number prints as 466
        // in hex.
        QCOMPARE(log, QStringList({ "a:466", "b:466", "c:466" }));
    }

    void everyMenuAndItemHasAnAltLetter()
    {
        MakeFrame();
        frame_->show();
        // The frame must be active before the search so that menu merging and key routing behave
        // as they would for a user.
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        SearchThroughTheWindow({ 1, 8 });
        frame_->OpenCalculator();
        // A graph window's menus stand in the bar while it is active.
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->Interval->NextButton, Qt::LeftButton); });
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText("T");
        PlotExpression(frame_->ForGraphs(), "", std::move(e));
        // With the graph window active, its menus lead the menu bar.
        QTRY_COMPARE(Visible(frame_->menuBar()->actions().first()), QStringLiteral("Печатать"));
        // The list of open windows is built when the menu is about to show, so the signal is
        // emitted by hand.
        emit frame_->MenuWindows->aboutToShow(); // the list of open windows
        // The fixed items plus three windows: results, calculator and graph.
        QCOMPARE(frame_->MenuWindows->actions().size(), MainFrame::kWindowListStart + 3);
        CheckAltLetters(frame_->menuBar()->actions(), QStringLiteral("menu bar"));
        // QVERIFY inside the helper only leaves the helper, so a failure is checked for here
        // before going on.
        if (QTest::currentTestFailed())
            return;
        InformationWindow* info = OpenInformationWindow(FoundSubstances.At(0), frame_->Mdi);
        CheckAltLetters(info->TableMenu->actions(), QStringLiteral("information window"));
        if (QTest::currentTestFailed())
            return;
        // Letters of the menus the frame owns, to compare with a table window's menus, which are
        // meant to stand beside them.
        QSet<QChar> bar; // the table window's menu beside the frame's
        for (QAction* a : frame_->menuBar()->actions())
            if (a->menu() && a->menu()->parent() == frame_.get())
                bar.insert(AltLetter(a->text()));
        // A table window outside the area is enough to read its menu-bar actions.
        TableWindow table(frame_->ForTables());
        CheckAltLetters(table.MenuBarActions(), QStringLiteral("table window"));
        for (QAction* a : table.MenuBarActions())
            QVERIFY(!bar.contains(AltLetter(a->text())));

        // Driven from the keyboard: Alt+Ф opens "Файл", then И its first item, the import window.
        frame_->Mdi->closeAllSubWindows();
        QTRY_COMPARE(frame_->Children().size(), 0);
        ActivateFrame();
        // The key code and the text both give the Cyrillic letter of "Файл", as a Russian keyboard
        // sends it.
        Press(0x0424, Qt::AltModifier, QStringLiteral("ф"));
        QTRY_VERIFY(frame_->MenuFile->isVisible());
        // Sent to the open menu itself, with the key of the first item.
        QTest::sendKeyEvent(QTest::Click, frame_->MenuFile, Qt::Key(0x0418), QStringLiteral("и"), Qt::NoModifier);
        QTRY_COMPARE(frame_->Children().size(), 1);
        QVERIFY(frame_->Children().front()->windowTitle().startsWith(QStringLiteral("Импорт")));
    }

    void f1OpensTheHelpOfTheWindowTheUserIsIn()
    {
        MakeFrame();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        // With no window open, F1 gives the help contents.
        Press(Qt::Key_F1); // nothing open: the contents
        QCOMPARE(frame_->Help->CurrentPage(), QStringLiteral("index.html"));
        SearchThroughTheWindow({ 1, 8 });
        QTRY_VERIFY(frame_->Mdi->activeSubWindow());
        // The modal selection window has left the frame inactive, and the frame must be active
        // again so that F1 reaches it.
        ActivateFrame(); // the selection window has gone
        Press(Qt::Key_F1);
        // Each window type has its own help page; F1 goes to the active child's page.
        QCOMPARE(frame_->Help->CurrentPage(), QStringLiteral("3100.html")); // the search results
        frame_->OpenCalculator();
        Press(Qt::Key_F1);
        QCOMPARE(frame_->Help->CurrentPage(), QStringLiteral("3400.html"));
        frame_->OpenReaction();
        Press(Qt::Key_F1);
        QCOMPARE(frame_->Help->CurrentPage(), QStringLiteral("3500.html"));
        frame_->OpenVapour();
        Press(Qt::Key_F1);
        QCOMPARE(frame_->Help->CurrentPage(), QStringLiteral("4300.html"));
        // A modal dialog over them answers for itself.
        QString inDialog;
        // The hook presses F1 inside the modal element reference, reads the page and closes the
        // dialog, so ShowElements returns.
        WhenModal(this, [this, &inDialog](QWidget* modal) {
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_F1);
            inDialog = frame_->Help->CurrentPage();
            qobject_cast<QDialog*>(modal)->reject();
        });
        frame_->ShowElements();
        // The dialog's own page, not the one of the child window beneath it.
        QCOMPARE(inDialog, QStringLiteral("8100.html"));
    }

    void keysCloseWindowsCopyGridsAndReachTheActiveWindowsItems()
    {
        MakeFrame();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowActive(frame_.get()));
        SearchThroughTheWindow({ 1, 8 });
        ActivateFrame();
        auto* results = dynamic_cast<SearchResultsWindow*>(frame_->Children().front()->widget());
        QVERIFY(results);
        // Ctrl+C in a grid: the selected rows, tabs between cells, names without their markup.
        results->SubstanceTable->setFocus();
        results->SubstanceTable->setCurrentCell(0, 0);
        results->SubstanceTable->selectRow(0);
        // Cleared first, so any text read afterwards comes from this copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(results->SubstanceTable, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        // One row: one newline at its end, and as many tab-separated fields as there are columns.
        QCOMPARE(copied.count(QLatin1Char('\n')), 1);
        QCOMPARE(copied.split(QLatin1Char('\t')).size(), results->SubstanceTable->columnCount());
        QVERIFY2(copied.startsWith(MarkupToPlain(results->SubstanceTable->item(0, 0)->text()) + QLatin1Char('\t')),
            qPrintable(copied));
        QVERIFY2(!copied.contains(QLatin1Char('<')), qPrintable(copied));

        // Ctrl+S reaches "Сохранить рисунок..." of the active graph window.
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(frame_->Interval->NextButton, Qt::LeftButton); });
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText("T");
        PlotExpression(frame_->ForGraphs(), "", std::move(e));
        QTRY_COMPARE(Visible(frame_->menuBar()->actions().first()), QStringLiteral("Печатать"));
        auto* graph = dynamic_cast<GraphWindow*>(frame_->Mdi->activeSubWindow()->widget());
        QVERIFY(graph);
        ActivateFrame(); // the interval dialog has gone
        // Counts the graph window's own "Сохранить рисунок..." action; Ctrl+S has to reach it
        // through the frame.
        QSignalSpy saved(graph->SavePicture, &QAction::triggered);
        // Saving brings up a file chooser; the hook rejects it so that the key press returns.
        WhenModal(this, [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        Press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved.count(), 1);

        // Ctrl+W closes the active window, "Закрыть все окна" the rest, Ctrl+Q the program.
        frame_->OpenCalculator();
        // The file chooser left the frame inactive, so it is activated again before the next keys.
        ActivateFrame(); // the file chooser has gone
        const auto before = frame_->Children().size();
        // Ctrl+W closes only the active child window.
        Press(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(frame_->Children().size(), before - 1);
        QVERIFY(!frame_->Children().isEmpty());
        frame_->ActCloseAll->trigger();
        QTRY_COMPARE(frame_->Children().size(), 0);
        // Ctrl+Q closes the frame itself, which hides it.
        Press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!frame_->isVisible());
    }

    // Two child windows of one frame with the same key: each answers while the focus is inside it.
    void aScopedShortcutBelongsToTheWindowWithTheFocus()
    {
        // A plain top window with two children, each given the same scoped Save shortcut.
        QWidget top;
        auto* layout = new QHBoxLayout(&top);
        QLineEdit* edits[2];
        int pressed[2] = { 0, 0 };
        for (int k = 0; k < 2; ++k) {
            auto* child = new QWidget(&top);
            edits[k] = new QLineEdit(child);
            layout->addWidget(child);
            // k is captured by value so that each lambda counts its own slot; pressed is captured
            // by reference and outlives the shortcuts, which go with top.
            AddScopedShortcut(child, QKeySequence::Save, [&pressed, k] { ++pressed[k]; });
        }
        top.show();
        QApplication::setActiveWindow(&top);
        QVERIFY(QTest::qWaitForWindowActive(&top));
        // Focus in child 0 once, then in child 1 twice: counts of 1 and 2 show that each press
        // went to the child with the focus.
        for (int k : { 0, 1, 1 }) {
            edits[k]->setFocus();
            QTest::keyClick(edits[k], Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(pressed[0], 1);
        QCOMPARE(pressed[1], 2);
    }

    void theFramesPlaceAndTheChoosersFoldersComeBackNextRun()
    {
        MakeFrame();
        // A key written before the frame saves, to check that saving leaves it alone.
        ini_->WriteInteger("database", "rec3size", 36); // a key of before, which must stay as it is
        // The settings have no geometry yet, so the frame comes up maximised.
        frame_->ShowAsLastTime(*ini_); // the first run: maximised
        QVERIFY(frame_->isMaximized());
        frame_->showNormal();
        frame_->setGeometry(120, 90, 800, 600);
        QTRY_COMPARE(frame_->geometry().size(), QSize(800, 600));
        const QRect was = frame_->geometry();
        // Stores the normal geometry in the settings in memory; it reaches the file with
        // UpdateFile below.
        frame_->RememberGeometry(*ini_);
        // A folder with a Cyrillic name and a blank, chosen in a save chooser of tables.
        const std::filesystem::path folder = dir_->Path() / "мои таблицы";
        std::filesystem::create_directory(folder);
        const QString table = QString::fromStdString((folder / "cp.txt").string());
        {
            auto chooser
                = MakeSaveDialog(frame_.get(), QStringLiteral("текстовый файл (*.txt)"), QStringLiteral("txt"));
            // The hook picks the file and accepts, so exec returns Accepted and the chooser
            // records its folder for "txt".
            WhenModal(this, [table](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                files->selectFile(table);
                static_cast<QDialog*>(files)->accept();
            });
            QCOMPARE(chooser->exec(), int(QDialog::Accepted));
        }
        QCOMPARE(LastFolder(QStringLiteral("txt")), QString::fromStdString(folder.string()));
        // The chooser folders are written to the settings, then the file is written to disk.
        SaveDialogFolders(*ini_);
        ini_->UpdateFile();
        frame_.reset();
        // Changed after saving, so the next run must show the saved folder, not this one.
        RememberFolder(QStringLiteral("txt"), QStringLiteral("/tmp/elsewhere.txt")); // gone with the run

        // The next run.
        std::ifstream in(dir_->Path() / "termika.ini", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QVERIFY2(text.find("[Folders]") != std::string::npos, text.c_str());
        QVERIFY2(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
            text.c_str()); // the folder's name as an ASCII URL, whatever the code page
        IniFile next(dir_->Path() / "termika.ini");
        // The earlier key still reads 36.
        QCOMPARE(next.ReadInteger("database", "rec3size", 0), 36);
        // A chooser made after loading starts in the remembered folder.
        LoadDialogFolders(next);
        QCOMPARE(MakeSaveDialog(nullptr, QStringLiteral("текстовый файл (*.txt)"), QStringLiteral("txt"))
                     ->directory()
                     .absolutePath(),
            QString::fromStdString(folder.string()));
        QCOMPARE(LastFolder(QStringLiteral("xlsx")), QString()); // a kind never used starts where Qt starts it
        MainFrame again(*env_);
        again.ShowAsLastTime(next);
        // With a saved geometry the frame opens normal, at the same place and size.
        QVERIFY(!again.isMaximized());
        QTRY_COMPARE(again.geometry(), was);
        // A settings value that is not Qt's record falls back to the first run's.
        next.WriteString("Frame", "Geometry", "not a geometry");
        MainFrame spoilt(*env_);
        spoilt.ShowAsLastTime(next);
        QVERIFY(spoilt.isMaximized());
    }

    void helpTopics()
    {
        HelpViewer help(QStringLiteral(TERMIKA_SOURCE_DATA_DIR "/help"));
        // Each topic number opens the page of that number followed by ".html"; topic 0 opens
        // index.html.
        for (int topic : { kHelpWelcome, kHelpElementSelection, kHelpCalculator }) {
            help.ShowTopic(topic);
            QCOMPARE(help.CurrentPage(), QString::number(topic) + QStringLiteral(".html"));
        }
        help.ShowTopic(0);
        QCOMPARE(help.CurrentPage(), QStringLiteral("index.html"));
        // The comparison is a part of the import page: the page opens at its heading.
        help.ShowTopic(kHelpComparison);
        QCOMPARE(help.CurrentPage(), QStringLiteral("3700.html"));
        QCOMPARE(help.findChild<QTextBrowser*>()->source().fragment(), QStringLiteral("compare"));
        // Esc and Ctrl+W close it.
        for (const QKeySequence& key : { QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close) }) {
            help.ShowTopic(0);
            QVERIFY(help.isVisible());
            QTest::keySequence(&help, key);
            QVERIFY2(!help.isVisible(), qPrintable(key.toString()));
        }
    }

    void closingAWindowReturnsToTheOneActiveBeforeIt()
    {
        MakeFrame();
        frame_->show();
        SearchThroughTheWindow({ 1, 8 });
        QMdiArea* mdi = frame_->Mdi;
        QMdiSubWindow* calculator = qobject_cast<QMdiSubWindow*>(frame_->OpenCalculator()->parentWidget());
        QMdiSubWindow* vapour = qobject_cast<QMdiSubWindow*>(frame_->OpenVapour()->parentWidget());
        QMdiSubWindow* reaction = qobject_cast<QMdiSubWindow*>(frame_->OpenReaction()->parentWidget());
        // Calculator activated and then reaction, so calculator was the active window before
        // reaction.
        mdi->setActiveSubWindow(calculator);
        mdi->setActiveSubWindow(reaction);
        QCOMPARE(mdi->activeSubWindow(), reaction);
        // Closing reaction returns to calculator, the one active before it; vapour was opened
        // later but never activated, and it stays open.
        frame_->ActClose->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(mdi->activeSubWindow(), calculator); // not the results window, not the vapour window
        QVERIFY(vapour->isVisible());
    }

    void helpOverAModalDialogAndQuittingWithHelpOpen()
    {
        MakeFrame();
        frame_->show();
        // F1 in a modal dialog: the help comes in front, modal itself, so that it takes input.
        bool modalHelp = false, visible = false;
        // A modal dialog over the frame; the queued lambda runs inside its exec loop.
        QDialog dialog(frame_.get());
        QTimer::singleShot(0, &dialog, [&] {
            // Help asked for while a modal dialog is open becomes application-modal so that it can
            // take input, and is closed before the dialog is rejected.
            frame_->ShowHelpTopic(kHelpElementSelection);
            modalHelp = frame_->Help->windowModality() == Qt::ApplicationModal;
            visible = frame_->Help->isVisible();
            frame_->Help->close();
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(modalHelp && visible);
        // Without a modal dialog it is an ordinary window again.
        frame_->ShowHelpTopic(0);
        // Outside a modal dialog the help is non-modal again.
        QCOMPARE(frame_->Help->windowModality(), Qt::NonModal);
        QVERIFY(frame_->Help->isVisible());
        // Closing the help never counts as the last window closing, so it cannot keep the program
        // running.
        QVERIFY(!frame_->Help->testAttribute(Qt::WA_QuitOnClose)); // never keeps the program alive
        frame_->Help->close();
        // The welcome window goes when another window is chosen, but not for its own help.
        frame_->Welcome->show();
        frame_->Welcome->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_->Welcome));
        // Opening help from the welcome window must not close it, even though the help becomes the
        // active window.
        QTest::mouseClick(frame_->Welcome->HelpButton, Qt::LeftButton);
        QTRY_VERIFY(frame_->Help->isActiveWindow());
        QVERIFY(frame_->Welcome->isVisible());
        // Activating the frame, another window, closes the welcome window.
        frame_->activateWindow();
        QTRY_VERIFY(!frame_->Welcome->isVisible());
        // "Выход" closes the help with the frame.
        frame_->ShowHelpTopic(0);
        // Closing the frame hides the help too.
        frame_->close();
        QVERIFY(!frame_->Help->isVisible());
    }

    void markupRuns()
    {
        // Four runs: "1,5x10", the superscript "20", " H" and the subscript "2"; the closing tags
        // stand in the order written.
        const auto runs = ParseMarkup(QStringLiteral(
            "1,5x10<SUP><FONT height=\"7\" color=\"clred\">20</FONT></SUP> H<SUB><FONT color=\"clblue\">2</SUB></FONT>"));
        QCOMPARE(runs.size(), std::size_t(4));
        QCOMPARE(runs[1].text, QStringLiteral("20"));
        // Superscripts shift up by 1 and subscripts down by 1; height="7" gives point size 7, and
        // clred and clblue give pure red and pure blue.
        QCOMPARE(runs[1].shift, 1);
        QCOMPARE(runs[1].pointSize, 7);
        QCOMPARE(runs[1].color, QColor(255, 0, 0));
        QCOMPARE(runs[3].text, QStringLiteral("2"));
        QCOMPARE(runs[3].shift, -1);
        QCOMPARE(runs[3].color, QColor(0, 0, 255));
        // Plain text drops every tag and keeps the characters.
        QCOMPARE(MarkupToPlain(QStringLiteral("H<SUB><FONT color=\"clblue\">2</SUB></FONT>O")), QStringLiteral("H2O"));
    }
};

// Creates the application, runs every private slot with init and cleanup around it, and exits with
// the number of failures; the moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
