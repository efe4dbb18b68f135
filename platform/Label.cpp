/*
 * Draws a one-colour text over the form's background colour and, with AutoSize on, keeps the
 * widget as large as its caption. The font is the form's until the label gets its own. Changes to
 * caption or font run adjust before update, so the repaint covers the new size.
 */
#include "platform/Label.h"

#include "platform/Form.h"
#include "platform/Graphics.h"
#include "platform/TextCodec.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>

TLabel::TLabel(TForm *form, const char *objectName)
    : QWidget(form)
    , m_form(form)
{
    setObjectName(objectName);
    // Nothing is painted behind the label, so paintEvent fills its whole rectangle before the
    // text.
    setAttribute(Qt::WA_OpaquePaintEvent);
    adjust();
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::string &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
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
        // The own font starts as a copy of the form's, so the label looks the same until it is
        // changed; its OnChange then measures and repaints this label.
        m_ownFont = std::make_unique<TFont>(*m_form->Font);
        m_ownFont->OnChange = [this] {
            adjust();
            update();
        };
    }
    adjust();
    update();
}

TFont *TLabel::Font() const
{
    return m_ownFont ? m_ownFont.get() : m_form->Font;
}

void TLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    adjust();
}

void TLabel::SetHint(const std::string &hint)
{
    setToolTip(QString::fromStdString(text::cp932ToUtf8(hint)));
}

void TLabel::parentFontChanged()
{
    adjust();
    update();
}

void TLabel::adjust()
{
    if (!m_autoSize)
        return;
    const QFontMetrics metrics(Font()->toQFont());
    // An empty caption is measured as one blank, so the label keeps a width above zero; paintEvent
    // still draws the empty caption.
    const QString shown = m_caption.empty() ? QStringLiteral(" ")
                                            : QString::fromStdString(text::cp932ToUtf8(m_caption));
    resize(metrics.horizontalAdvance(shown), metrics.height());
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(m_form->Color()));
    painter.setFont(Font()->toQFont());
    painter.setPen(ColorToQColor(Font()->Color()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                     QString::fromStdString(text::cp932ToUtf8(m_caption)));
}
