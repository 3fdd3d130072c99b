#include "widgets/CMessageBox.h"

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

namespace {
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
} // namespace

CMessageBox::CMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Cover the parent exactly; without one, cover the screen so the panel still shows.
    if (parent)
        setGeometry(QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size()));
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());

    pFrame = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    pFrame->setObjectName(QStringLiteral("msgboxex_frame"));
    pFrame->installEventFilter(this);
    pFrame->setMinimumWidth(250);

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
    grid->setRowStretch(1, 100);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        m_label->setText(text);
        const bool rich = m_label->textFormat() == Qt::RichText
            || (m_label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        m_label->setWordWrap(rich);
    }

    setModal(true);
    setWindowOpacity(0.5);
    m_iconLabel->setPixmap(standardIcon(icon, this));
}

QPushButton *CMessageBox::addButton(const QString &text)
{
    auto *button = new QPushButton(text);
    customButtonList.append(button);
    m_buttonBox->addButton(button, QDialogButtonBox::ActionRole);
    return button;
}

void CMessageBox::_q_buttonClicked(QAbstractButton *button)
{
    pFrame->hide();
    m_clickedButton = button;
    int result = m_buttonBox->standardButton(button);
    if (result == QDialogButtonBox::NoButton)
        result = int(customButtonList.indexOf(button));
    done(result);
}

bool CMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pFrame) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(pFrame);
            painter.setBrush(QColor(244, 244, 244));
            painter.drawRoundedRect(pFrame->rect().adjusted(0, 0, -1, -1), 5, 5);
        } else if (event->type() == QEvent::Resize) {
            QBitmap mask(pFrame->size());
            mask.fill(Qt::color0);
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::color1);
            painter.setBrush(Qt::color1);
            painter.drawRoundedRect(mask.rect(), 6, 6);
            painter.end();
            pFrame->setMask(mask);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CMessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void CMessageBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centreFrame();
}

void CMessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pFrame->show();
    centreFrame();
}

void CMessageBox::reject()
{
    // Only the buttons end the box: Escape or a close request must not pass for an answer.
}

void CMessageBox::centreFrame()
{
    // The panel is a window of its own: place it in screen coordinates over the box.
    const QRect box = geometry();
    pFrame->adjustSize();
    pFrame->move(box.x() + (box.width() - pFrame->width()) / 2,
                 box.y() + (box.height() - pFrame->height()) / 2);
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
