/*
 * Puts a top-level Qt window behind property-style setters. The border and icon setters store
 * their value and let applyWindowFlags rebuild the whole flag set, while a colour or font change
 * only asks for a repaint, which paintEvent answers by filling the damaged part. Closing passes
 * through closeEvent, where OnClose can refuse it.
 */
#include "platform/Form.h"

#include "platform/TextCodec.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>

TForm::TForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , Font(new TFont)
    , m_font(Font)
{
    Font->OnChange = [this] { fontChanged(); };
    // Qt no longer clears the background first, so paintEvent has to cover the whole area it is
    // given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    applyWindowFlags();
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setWindowTitle(QString::fromStdString(text::cp932ToUtf8(caption)));
}

void TForm::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    applyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    m_borderIcons = icons;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_borderIcons.SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Minimize without SystemMenu gives no button; maximizing also needs a sizeable border.
    if (m_borderIcons.SystemMenu && m_borderIcons.Minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (m_borderIcons.SystemMenu && m_borderIcons.Maximize && m_borderStyle == bsSizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    // Minimum and maximum size both become the current size, so the user cannot resize the window.
    if (m_borderStyle == bsSingle || m_borderStyle == bsDialog)
        setFixedSize(size());
    if (wasVisible)
        show(); // changing the flags of a top-level hides it
}

void TForm::SetPosition(int left, int top)
{
    move(left, top);
}

void TForm::SetClientSize(int width, int height)
{
    if (m_borderStyle == bsSingle || m_borderStyle == bsDialog)
        setFixedSize(width, height);
    else
        resize(width, height);
}

TRect TForm::ClientRect() const
{
    return {0, 0, width(), height()};
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::Close()
{
    close();
}

void TForm::closeEvent(QCloseEvent *event)
{
    // Without a handler the form closes; a handler refuses by setting caNone, and any other action
    // is accepted.
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(action);
    if (action == caNone) {
        event->ignore();
        return;
    }
    event->accept(); // hides the window
    if (m_isMainForm)
        QCoreApplication::exit(0);
}

void TForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ColorToQColor(m_color));
}

void TForm::fontChanged()
{
    update();
}
