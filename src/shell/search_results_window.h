#pragma once
// The search results window: the substances of the substance list and a row for a new one, and
// the buttons that start work with them.

#include <QWidget>
#include <functional>

class QGroupBox;
class QPushButton;
class QTableWidget;

namespace termika {

class Substance;

class SearchResultsWindow : public QWidget {
public:
    //! `openInfo` opens the information window of a substance.
    explicit SearchResultsWindow(std::function<void(const Substance&)> openInfo = {}, QWidget* parent = nullptr);

    static constexpr int kWidth = 645;
    static constexpr int kHeight = 300;
    static constexpr int kMinHeight = 232;

    QTableWidget* SubstanceTable;
    QGroupBox* ButtonsGroup;
    QPushButton* StandardValuesButton; //!< "Стандартные величины"
    QPushButton* VapourButton; //!< "Давление насыщенных паров"
    QPushButton* CalculatorButton; //!< "Термодинамический калькулятор"
    QPushButton* ReactionButton; //!< "Реакция"
    QPushButton* EquilibriumButton; //!< "Равновесный состав"
    QPushButton* EditDataButton; //!< "Редактирование данных"
    //! What "Давление насыщенных паров" and "Термодинамический калькулятор" open (set by the frame).
    std::function<void()> OpenVapour, OpenCalculator, OpenReaction, OpenEquilibrium;
    //! What "Редактирование данных" opens for a substance of the user's database (set by the frame).
    std::function<void(Substance&)> EditSubstance;
    //! What "Редактирование данных" opens on the row "НОВОЕ В-ВО" (set by the frame).
    std::function<void()> NewSubstance;

    //! Rows for the substance list, then "НОВОЕ В-ВО"; then the click rules.
    void FillList();
    //! The enabling rules for the selected row.
    void OnRowSelected();
    //! "Стандартные величины" and a double click: the information window of the selected row.
    void OpenSelected();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::function<void(const Substance&)> openInfo_;
};

} // namespace termika
