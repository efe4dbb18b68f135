#include "platform/forms/Label.h"

#include "platform/drawing/SystemColors.h"
#include "platform/forms/Form.h"
#include "platform/text/TextToQString.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

TLabel::TLabel(TForm *form, const char *objectName)
    : QWidget(form->clientArea())
    , m_form(form)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_OpaquePaintEvent);
    adjust();
}

bool TLabel::event(QEvent *event)
{
    // Sent before the window reaches the screen: a label takes its size when it is first shown.
    if (event->type() == QEvent::Show && m_sizeStale)
        measure();
    return QWidget::event(event);
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::string &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_shown = text::toQString(caption);
    m_sizeStale = true;
    // The old rectangle is repainted by the form when the label shrinks or moves off it, the
    // new one by the label itself.
    adjust();
    update();
    // A screen reader follows the text (the status line changes every tick).
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TLabel::SetParentFont(bool parentFont)
{
    if (parentFont == ParentFont())
        return;
    if (parentFont) {
        m_ownFont.reset();
    } else {
        m_ownFont = std::make_unique<TFont>(*m_form->Font());
        m_ownFont->OnChange = [this] { fontChanged(); };
    }
    fontChanged();
}

TFont *TLabel::Font() const
{
    return m_ownFont ? m_ownFont.get() : m_form->Font();
}

void TLabel::SetAutoSize(bool autoSize)
{
    if (autoSize && !m_autoSize)
        m_sizeStale = true;
    m_autoSize = autoSize;
    adjust();
}

void TLabel::SetHint(const std::string &hint)
{
    setToolTip(text::toQString(hint));
}

void TLabel::parentFontChanged()
{
    fontChanged();
}

void TLabel::fontChanged()
{
    // A new colour or character set leaves the size as it is; only the face, its height and its
    // style are measured again.
    if (Font()->toQFont() != m_measuredFont)
        m_sizeStale = true;
    adjust();
    update();
}

void TLabel::adjust()
{
    // A label of a hidden window is measured when it is shown: until then nothing of it is on
    // screen, and its face need not be looked up at all.
    if (m_sizeStale && isVisible())
        measure();
}

void TLabel::measure()
{
    m_sizeStale = false;
    if (!m_autoSize)
        return;
    m_measuredFont = Font()->toQFont();
    const QFontMetrics metrics(m_measuredFont);
    resize(metrics.horizontalAdvance(m_caption.empty() ? QStringLiteral(" ") : m_shown),
           metrics.height());
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(m_form->Color()));
    painter.setFont(Font()->toQFont());
    painter.setPen(toQColor(Font()->Color()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, m_shown);
}

void forEachLabel(QWidget &window, const std::function<void(TLabel &)> &visit)
{
    // Inside the client area, which is the window itself or a child of it inside a drawn frame.
    for (TLabel *label : window.findChildren<TLabel *>())
        visit(*label);
}
