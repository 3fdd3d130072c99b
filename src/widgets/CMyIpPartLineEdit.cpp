/*
 * Makes one octet field: a borderless three-character line edit whose validator refuses values
 * above 255, which hands the focus to the next field once the octet can take no more digits and
 * lets "." and the arrow keys cross between fields. The flag set on the next field after a jump
 * links text_edited to keyPressEvent.
 */
#include "widgets/CMyIpPartLineEdit.h"

#include <QIntValidator>
#include <QKeyEvent>

namespace {
// 0 to 255. A plain QIntValidator lets "256" through as intermediate input; an octet field
// must refuse any digits that can only grow beyond 255.
class OctetValidator : public QIntValidator {
public:
    explicit OctetValidator(QObject *parent)
        : QIntValidator(0, 255, parent)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        bool isNumber = false;
        const int value = input.toInt(&isNumber);
        if (state == Intermediate && isNumber && value > 255)
            return Invalid;
        return state;
    }
};
}   // namespace

CMyIpPartLineEdit::CMyIpPartLineEdit(QWidget *parent, int partIndex)
    : QLineEdit(parent), nPartIndex(partIndex)
{
    setMaxLength(3);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setValidator(new OctetValidator(this));

    // The four fields draw as one box: no borders between them.
    switch (nPartIndex) {
    case 0:
        setStyleSheet(QStringLiteral("QLineEdit{border-right:0px;}"));
        break;
    case 3:
        setStyleSheet(QStringLiteral("QLineEdit{border-left:0px;}"));
        break;
    default:
        setStyleSheet(QStringLiteral("QLineEdit{border-left:0px;border-right:0px;}"));
        break;
    }

    connect(this, &QLineEdit::textEdited, this, &CMyIpPartLineEdit::text_edited);
}

void CMyIpPartLineEdit::focusNext()
{
    if (!pNextEdit)
        return;
    pNextEdit->setFocus();
    pNextEdit->selectAll();
}

void CMyIpPartLineEdit::text_edited(const QString &text)
{
    // One digit, or two of 25 or less, may still take a third digit; anything else is complete.
    QString candidate = text;
    int pos = 0;
    // Example: "19" waits for a third digit, "26" jumps because no octet begins 26 and has three
    // digits, "255" jumps as three digits, and a single "3" stays.
    if (validator()->validate(candidate, pos) != QValidator::Acceptable || text.size() < 2)
        return;
    if ((text.size() == 3 || text.toInt() > 25) && pNextEdit) {
        focusNext();
        // Set on the field that now has the focus, so the next "." is swallowed there.
        pNextEdit->m_arrivedByJump = true;
    }
}

void CMyIpPartLineEdit::keyPressEvent(QKeyEvent *event)
{
    // The flag lasts one key press: any key clears it, and only a "." that comes straight after a
    // jump is swallowed.
    const bool arrivedByJump = m_arrivedByJump;
    m_arrivedByJump = false;
    if (event->key() == Qt::Key_Period && arrivedByJump) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Period) {
        focusNext();
    } else if (event->key() == Qt::Key_Left) {
        if (cursorPosition() == 0 && nPartIndex > 0)
            emit keyPressLeftOrRight(Qt::Key_Left, nPartIndex - 1);
    } else if (event->key() == Qt::Key_Right) {
        if (cursorPosition() == text().size() && nPartIndex < 3)
            emit keyPressLeftOrRight(Qt::Key_Right, nPartIndex + 1);
    }
    // Arrow keys also reach QLineEdit, so inside a field they move the cursor as usual.
    QLineEdit::keyPressEvent(event);
}

void CMyIpPartLineEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving a field drops the flag, so a "." typed after coming back moves on as normal.
    m_arrivedByJump = false;
    QLineEdit::focusOutEvent(event);
}

void CMyIpPartLineEdit::focusInEvent(QFocusEvent *event)
{
    // Selecting everything on entry lets the next digits replace the octet.
    selectAll();
    QLineEdit::focusInEvent(event);
}
