#pragma once
// The keypad calculator of numeric fields: KeypadField attaches to one edit field, colours its
// text on every change and normalises typed keys; a double click opens the program's one keypad,
// Keypad, under the field. The arithmetic lives in tools/keypad_model.

#include "tools/keypad_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace termika {

class Keypad;

class KeypadField : public QObject {
public:
    using Validator = std::function<bool(long double)>;
    //! Attaches to the field and lives as long as it (the field is its parent). The field's own
    //! handlers keep working: attach before connecting them, and they run after the colouring.
    explicit KeypadField(QLineEdit* edit, Validator validator = nullptr);
    //! The keypad, when it serves this field, is hidden and forgets it.
    ~KeypadField() override;

    QLineEdit* const Edit;
    Validator Valid;
    KeypadState State; //!< the pending calculation of this field

    //! The change handler: the text red when it is no number, blue when the validator refuses it.
    void OnTextChanged();
    //! The double-click handler: the keypad, serving this field, under it (above near the bottom).
    void OnDoubleClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

class Keypad : public QWidget {
public:
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 129;

    //! The last keypad created is the program's keypad (the frame creates one at start-up).
    explicit Keypad(QWidget* parent = nullptr);
    ~Keypad() override;
    //! The program's keypad; one is created when none exists yet.
    static Keypad* Instance();

    QPointer<KeypadField> Owner; //!< the attachment that opened the keypad last
    //! The keys by number: 1..10 "0".."9", 11..14 "+" "-" "*" "/", 15 "E",
    //! 16 the decimal separator, 17 "=", 18 "C", 20 "<", 21 "/-/" (19 unused).
    QPushButton* Keys[22] {};

    void OnDigitKey(char key); //!< a digit, the separator or "E"
    void OnOperatorKey(char op); //!< an operator
    void OnEqualsKey(); //!< "="
    void OnClearKey(); //!< "C"
    void OnBackspaceKey(); //!< "<"
    void OnSignKey(); //!< "/-/"
    void UpdateButtons();
    //! Opens the keypad for an attachment.
    void ShowFor(KeypadField* owner);
    //! Top-left corner of a keypad of `size` for a field at `field` (global): under the field, or
    //! above it when it would leave the screen at the bottom.
    static QPoint Placement(const QRect& field, const QSize& size, const QRect& screen);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString Text() const;
    void SetText(const std::string& text);
};

} // namespace termika
