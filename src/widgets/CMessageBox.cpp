/*
 * Builds a frameless modal dialog whose whole content is one panel, given a light rounded
 * background through an event filter, holding an icon, a text label, a separator and a centred row
 * of buttons. The static helpers build a box on the stack, add its buttons, pick the one Escape
 * presses and return exec()'s result, which _q_buttonClicked sets to the pressed button's index.
 * The box also filters its owner window's events, so that a half-transparent cover, a child of
 * that window, keeps the window's size while the box is shown and hides with it.
 */
#include "widgets/CMessageBox.h"

#include "widgets/OwnerPlacement.h"

#include <QApplication>
#include <QBitmap>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The widest a line of the box's text grows before it wraps, in pixels.
constexpr int kWidestLine = 520;

// Picks the style's pixmap for the icon at the style's message-box icon size; Information and
// every other value, NoIcon included, give the information pixmap.
QPixmap standardIcon(QMessageBox::Icon icon, const QWidget *widget)
{
    QStyle *style = widget->style();
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, widget);
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (icon) {
    case QMessageBox::Warning:
        which = QStyle::SP_MessageBoxWarning;
        break;
    case QMessageBox::Critical:
        which = QStyle::SP_MessageBoxCritical;
        break;
    case QMessageBox::Question:
        which = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        break;
    }
    return style->standardIcon(which, nullptr, widget).pixmap(size, size);
}
}   // namespace

namespace {
// Dims the owner's window while a box is open. A child of that window, so it follows it wherever
// the window manager puts it; input is held off by the box's modality, not by the cover.
class DimmingCover : public QWidget {
public:
    explicit DimmingCover(QWidget *owner)
        : QWidget(owner)
    {
        setObjectName(QStringLiteral("msgboxex_cover"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Black at alpha 128 of 255, about half opacity, over the whole cover.
        painter.fillRect(rect(), QColor(0, 0, 0, 128));
    }
};
}   // namespace

CMessageBox::CMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                         QWidget *parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_owner(parent ? parent->window() : nullptr)
{
    if (m_owner) {
        // The cover is a child of the owner, not of the box, so it waits hidden until showEvent,
        // and the owner's resizes are filtered to keep it covering the window.
        m_cover = new DimmingCover(m_owner);
        m_cover->hide();
        m_owner->installEventFilter(this);
    }

    pFrame = new QFrame(this);
    pFrame->setObjectName(QStringLiteral("msgboxex_frame"));
    pFrame->installEventFilter(this);
    pFrame->setMinimumWidth(250);
    auto *boxLayout = new QVBoxLayout(this);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(pFrame);

    m_label = new QLabel(pFrame);
    m_label->setObjectName(QStringLiteral("qt_msgbox_label"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setOpenExternalLinks(true);
    m_label->setContentsMargins(2, 0, 30, 0);
    m_label->setIndent(9);

    m_iconLabel = new QLabel(pFrame);
    m_iconLabel->setObjectName(QStringLiteral("msgboxex_icon_label"));
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_buttonBox = new QDialogButtonBox(pFrame);
    m_buttonBox->setObjectName(QStringLiteral("msgbox_buttonbox"));
    m_buttonBox->setCenterButtons(true);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CMessageBox::_q_buttonClicked);

    auto *line = new QFrame(pFrame);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *grid = new QGridLayout(pFrame);
    grid->addWidget(m_iconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_label, 0, 1);
    // Row 1 stays empty and takes the spare height, keeping the separator and buttons at the
    // bottom of a box taller than its content.
    grid->setRowStretch(1, 100);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);

    // Only when a title or text is given. Example: a plain text whose widest line measures 700 px
    // wraps, with a minimum width of 520 and a maximum of 580; one of 300 px stays unwrapped, with
    // only the 580 maximum.
    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        m_label->setText(text);
        const bool rich = m_label->textFormat() == Qt::RichText
                       || (m_label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        // A plain line wider than the box may grow (a warning of several sentences) wraps too.
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = qMax(widest, m_label->fontMetrics().horizontalAdvance(line));
        const bool wrap = rich || widest > kWidestLine;
        m_label->setWordWrap(wrap);
        if (wrap)
            m_label->setMinimumWidth(qMin(widest, kWidestLine));
        m_label->setMaximumWidth(kWidestLine + 60);
    }

    setModal(true);
    m_iconLabel->setPixmap(standardIcon(icon, this));
}

// The cover is the owner's child, so it stays on the window unless deleted here; the QPointer is
// null if the owner has already deleted it.
CMessageBox::~CMessageBox()
{
    delete m_cover;
}

QPushButton *CMessageBox::addButton(const QString &text)
{
    // All buttons take ActionRole, so none is a standard button; the first one added is the
    // default that Enter presses.
    auto *button = new QPushButton(text);
    customButtonList.append(button);
    m_buttonBox->addButton(button, QDialogButtonBox::ActionRole);
    if (customButtonList.size() == 1)
        button->setDefault(true);
    return button;
}

void CMessageBox::_q_buttonClicked(QAbstractButton *button)
{
    m_clickedButton = button;
    // Buttons from addButton are not standard buttons, so the result is their position in
    // customButtonList, 0 to 2 for run's buttons, and that number is what exec returns.
    int result = m_buttonBox->standardButton(button);
    if (result == QDialogButtonBox::NoButton)
        result = int(customButtonList.indexOf(button));
    done(result);
}

bool CMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    // Draws the rounded background while the frame's own paint event is in progress.
    if (watched == pFrame && event->type() == QEvent::Paint) {
        QPainter painter(pFrame);
        painter.setBrush(QColor(244, 244, 244));
        painter.drawRoundedRect(pFrame->rect().adjusted(0, 0, -1, -1), 5, 5);
    } else if (watched == m_owner && event->type() == QEvent::Resize && m_cover) {
        m_cover->setGeometry(m_owner->rect());
    }
    return QDialog::eventFilter(watched, event);
}

void CMessageBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A 1-bit mask clips the frameless window to a rounded rectangle of radius 6, hiding the
    // square corners; it is rebuilt on every resize to match the new size.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(mask.rect(), 6, 6);
    painter.end();
    setMask(mask);
}

void CMessageBox::showEvent(QShowEvent *event)
{
    // Placed before the window is mapped, so a window manager keeps the position.
    placeOnOwner(this, m_owner);
    QDialog::showEvent(event);
    // The cover takes the owner's current size and is raised above the owner's other children; the
    // box is raised and activated after it, so it sits above the dimmed window with the focus.
    if (m_cover) {
        m_cover->setGeometry(m_owner->rect());
        m_cover->raise();
        m_cover->show();
    }
    raise();
    activateWindow();
}

void CMessageBox::hideEvent(QHideEvent *event)
{
    if (m_cover)
        m_cover->hide();
    QDialog::hideEvent(event);
}

// Replaces QDialog::reject, so Escape never ends the box with QDialog's Rejected code: it clicks
// the button at m_escapeIndex, and when there is none there, value() gives null and the box stays
// open.
void CMessageBox::reject()
{
    // Escape or a close request: the cautious answer.
    if (QAbstractButton *button = customButtonList.value(m_escapeIndex))
        _q_buttonClicked(button);
}

int CMessageBox::run(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                     const QString &text, const QString &button0, const QString &button1,
                     const QString &button2)
{
    CMessageBox box(icon, title, text, parent);
    box.addButton(button0.isEmpty() ? QDialogButtonBox::tr("OK") : button0);
    if (!button1.isEmpty())
        box.addButton(button1);
    if (!button2.isEmpty())
        box.addButton(button2);
    // A question's Escape takes the last button: with "Yes" and "No" the index is 1, with one
    // button 0. Every other kind takes button 0.
    box.m_escapeIndex = icon == QMessageBox::Question ? int(box.customButtonList.size()) - 1 : 0;
    return box.exec();
}

int CMessageBox::information(QWidget *parent, const QString &title, const QString &text,
                             const QString &button0, const QString &button1, const QString &button2)
{
    return run(QMessageBox::Information, parent, title, text, button0, button1, button2);
}

int CMessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                         const QString &button0, const QString &button1, const QString &button2)
{
    return run(QMessageBox::Warning, parent, title, text, button0, button1, button2);
}

int CMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                          const QString &button0, const QString &button1, const QString &button2)
{
    return run(QMessageBox::Critical, parent, title, text, button0, button1, button2);
}

int CMessageBox::question(QWidget *parent, const QString &title, const QString &text,
                          const QString &button0, const QString &button1, const QString &button2)
{
    return run(QMessageBox::Question, parent, title, text, button0, button1, button2);
}
