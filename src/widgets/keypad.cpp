/*
 * Connects numeric edit fields to one shared popup calculator. Each KeypadField filters its
 * field's key presses, recolours the text on every change, and on a double click hands itself to
 * the single Keypad, found through a process-wide QPointer. The keypad takes the owner's text,
 * passes it with the pressed key to the owner's KeypadState, writes the returned text back into
 * the field, and re-enables its keys from the state. Text reaches the model in the program's code
 * page through FieldText.
 */
#include "widgets/keypad.h"

#include "widgets/qtext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace termika {
namespace {

QPointer<Keypad>& TheKeypad()
{
    // A QPointer clears itself when the keypad is deleted with its parent window, and Instance
    // then builds a new one.
    static QPointer<Keypad> keypad;
    return keypad;
}

// A field's text in the program's code page, character for character, so that "<" removes one
// character; a character the code page cannot hold (never part of a number) becomes "?".
std::string FieldText(const QString& text)
{
    // FromQ throws for text the code page cannot hold; the fallback converts each character on its
    // own, so one unconvertible character between 1 and 2 gives "1?2", still three characters
    // long.
    try {
        return FromQ(text);
    } catch (const std::exception&) {
        std::string out;
        for (const QChar c : text) {
            try {
                out += FromQ(QString(c));
            } catch (const std::exception&) {
                out += '?';
            }
        }
        return out;
    }
}
std::string FieldText(const QLineEdit* edit)
{
    return FieldText(edit->text());
}

} // namespace

// ---- the attachment ----

KeypadField::KeypadField(QLineEdit* edit, Validator validator)
    : QObject(edit)
    , Edit(edit)
    , Valid(std::move(validator))
{
    // Connected in the constructor, before any handler the caller adds, so the colouring runs
    // first; with the attachment as context, the connection ends with it.
    connect(Edit, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    Edit->installEventFilter(this);
    // Colours the initial text, which textChanged has not reported.
    OnTextChanged();
}

KeypadField::~KeypadField()
{
    // Only a keypad serving this field is hidden; one serving another field stays open.
    if (Keypad* k = TheKeypad(); k && k->Owner == this) {
        k->Owner = nullptr;
        k->hide();
    }
}

void KeypadField::OnTextChanged()
{
    QPalette p = Edit->palette();
    switch (ClassifyField(FieldText(Edit), Valid)) {
    case FieldColour::Invalid:
        p.setColor(QPalette::Text, QColor(255, 0, 0));
        break;
    case FieldColour::Refused:
        p.setColor(QPalette::Text, QColor(0, 0, 255));
        break;
    case FieldColour::Normal:
        // Normal restores the application's text colour for this widget instead of a fixed black.
        p.setColor(QPalette::Text, QApplication::palette(Edit).color(QPalette::Text));
        break;
    }
    Edit->setPalette(p);
}

void KeypadField::OnDoubleClick()
{
    Keypad::Instance()->ShowFor(this);
}

bool KeypadField::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != Edit)
        return false;
    if (e->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(e)->text();
        // Only single ASCII characters are filtered; other text, and keys with no text such as
        // arrows, pass to the field unchanged.
        if (typed.size() == 1 && typed[0].unicode() < 128) {
            const char key = typed[0].toLatin1();
            // An empty result swallows the key; a different character is inserted in its place and
            // the original press swallowed; the same character lets the press through.
            const auto filtered = FilterTypedKey(key, DecimalSeparator());
            if (!filtered)
                return true; // swallowed
            if (*filtered != key) {
                Edit->insert(QString(QLatin1Char(*filtered)));
                return true;
            }
        }
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        // The double click also goes on to the field, so its own double-click handling still
        // happens.
        OnDoubleClick();
    }
    return false; // the field handles the event as well
}

// ---- the keypad ----

Keypad::Keypad(QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    setFixedSize(kWidth, kHeight);
    // Each entry gives the key's index in Keys, its caption and its row and column in a 5 × 4
    // grid; index 19 has no entry.
    const struct {
        int number;
        const char* caption;
        int row, column;
    } keys[] = {
        { 8, "7", 0, 0 },
        { 9, "8", 0, 1 },
        { 10, "9", 0, 2 },
        { 14, "/", 0, 3 },
        { 5, "4", 1, 0 },
        { 6, "5", 1, 1 },
        { 7, "6", 1, 2 },
        { 13, "*", 1, 3 },
        { 2, "1", 2, 0 },
        { 3, "2", 2, 1 },
        { 4, "3", 2, 2 },
        { 12, "-", 2, 3 },
        { 1, "0", 3, 0 },
        { 16, ",", 3, 1 },
        { 15, "E", 3, 2 },
        { 11, "+", 3, 3 },
        { 18, "C", 4, 0 },
        { 20, "<", 4, 1 },
        { 21, "/-/", 4, 2 },
        { 17, "=", 4, 3 },
    };
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setBold(true);
    const char sep = DecimalSeparator();
    for (const auto& k : keys) {
        QString caption = QString::fromLatin1(k.caption);
        if (k.number == 16)
            caption = QString(QLatin1Char(sep)); // the key types the separator the numbers use
        auto* b = new QPushButton(caption, this);
        // Cells are 27 × 25 px with a 1 px gap; "=" at row 4, column 3 lands at x = 82, y = 102
        // and ends at 108 × 126, inside the 110 × 129 keypad.
        b->setGeometry(1 + 27 * k.column, 2 + 25 * k.row, 26, 24);
        // NoFocus keeps a click on a key from taking the keyboard focus.
        b->setFocusPolicy(Qt::NoFocus);
        if (k.number != 21)
            b->setFont(mono);
        Keys[k.number] = b;
        const char key = caption.at(0).toLatin1();
        // Digits, E and the separator all go to OnDigitKey and 11..14 to OnOperatorKey; 17, 18, 20
        // and 21 are connected below.
        if (k.number <= 10 || k.number == 15 || k.number == 16)
            connect(b, &QPushButton::clicked, this, [this, key] { OnDigitKey(key); });
        else if (k.number <= 14)
            connect(b, &QPushButton::clicked, this, [this, key] { OnOperatorKey(key); });
    }
    connect(Keys[17], &QPushButton::clicked, this, [this] { OnEqualsKey(); });
    connect(Keys[18], &QPushButton::clicked, this, [this] { OnClearKey(); });
    connect(Keys[20], &QPushButton::clicked, this, [this] { OnBackspaceKey(); });
    connect(Keys[21], &QPushButton::clicked, this, [this] { OnSignKey(); });
    // The newest keypad replaces any earlier one as the program's keypad.
    TheKeypad() = this;
}

Keypad::~Keypad() = default;

Keypad* Keypad::Instance()
{
    // The active window becomes the parent and owns the keypad; with no active window it has no
    // parent.
    if (!TheKeypad())
        new Keypad(QApplication::activeWindow()); // registers itself; owned by that window
    return TheKeypad();
}

QString Keypad::Text() const
{
    return Owner ? Owner->Edit->text() : QString();
}

void Keypad::SetText(const std::string& text)
{
    if (Owner)
        Owner->Edit->setText(ToQ(text)); // runs the field's change handlers, as typing does
}

void Keypad::OnDigitKey(char key)
{
    if (!Owner)
        return;
    // Each handler starts from the field's current text, so anything typed into the field between
    // key presses is taken into account.
    SetText(Owner->State.Digit(FieldText(Text()), key));
    UpdateButtons();
}

void Keypad::OnOperatorKey(char op)
{
    if (!Owner)
        return;
    SetText(Owner->State.Operator(FieldText(Text()), op, DecimalSeparator()));
    UpdateButtons();
}

void Keypad::OnEqualsKey()
{
    if (!Owner)
        return;
    SetText(Owner->State.Equals(FieldText(Text()), DecimalSeparator()));
    UpdateButtons();
}

void Keypad::OnClearKey()
{
    if (!Owner)
        return;
    SetText(Owner->State.Clear());
    UpdateButtons();
}

void Keypad::OnBackspaceKey()
{
    if (!Owner)
        return;
    SetText(Owner->State.Backspace(FieldText(Text())));
    UpdateButtons();
}

void Keypad::OnSignKey()
{
    if (!Owner)
        return;
    SetText(Owner->State.ToggleSign(FieldText(Text())));
    UpdateButtons(); // the keys follow the new text here too
}

void Keypad::UpdateButtons()
{
    if (!Owner)
        return;
    // Each key's enabled state follows the state's answer for the current text; the digit keys and
    // C are never disabled here.
    const KeypadKeys k = Owner->State.Keys(FieldText(Text()));
    Keys[16]->setEnabled(k.Separator);
    Keys[15]->setEnabled(k.Exponent);
    for (int n = 11; n <= 14; ++n)
        Keys[n]->setEnabled(k.Operators);
    Keys[17]->setEnabled(k.Equals);
    Keys[20]->setEnabled(k.Backspace);
    Keys[21]->setEnabled(k.Sign);
}

QPoint Keypad::Placement(const QRect& field, const QSize& size, const QRect& screen)
{
    // E.g. a field with top 1000 and height 20 on a 1080 px screen: below it the keypad would span
    // 1020 to 1149, past 1080, so it goes to 1000 − 129 = 871. Only the vertical position is
    // adjusted.
    QPoint p = field.bottomLeft() + QPoint(0, 1);
    if (p.y() + size.height() > screen.bottom() + 1)
        p.setY(field.top() - size.height());
    return p;
}

void Keypad::ShowFor(KeypadField* owner)
{
    Owner = owner;
    // The keys are updated before show, so they match the new owner's text from the first frame.
    UpdateButtons();
    const QRect field(owner->Edit->mapToGlobal(QPoint(0, 0)), owner->Edit->size());
    const QScreen* screen = owner->Edit->screen();
    // With no screen the bound is 65536 px, so the keypad stays under the field.
    move(Placement(field, size(), screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16)));
    show();
}

void Keypad::keyPressEvent(QKeyEvent* e)
{
    // The keyboard works the keypad while it is open.
    const QString t = e->text();
    const auto press = [](QPushButton* b) {
        if (b->isEnabled())
            b->click();
    };
    // Keyboard presses go through the buttons' click, so a disabled key stays inert from the
    // keyboard too.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || t == QStringLiteral("="))
        press(Keys[17]);
    else if (e->key() == Qt::Key_Backspace)
        press(Keys[20]);
    else if (e->key() == Qt::Key_Escape)
        hide();
    else if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9'))
        press(Keys[1 + (t[0].toLatin1() - '0')]);
    else if (t == QStringLiteral(",") || t == QStringLiteral("."))
        press(Keys[16]);
    else if (t == QStringLiteral("e") || t == QStringLiteral("E"))
        press(Keys[15]);
    else if (t.size() == 1 && QStringLiteral("+-*/").contains(t))
        press(Keys[11 + QStringLiteral("+-*/").indexOf(t)]);
    else
        QWidget::keyPressEvent(e);
}

} // namespace termika
