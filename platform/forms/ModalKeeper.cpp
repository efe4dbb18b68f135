#include "platform/forms/ModalKeeper.h"

#include "platform/drawing/X11Window.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The event that tells of the user turning to one of the program's windows on X11.
QEvent::Type turnedToWindow()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

ModalKeeper::ModalKeeper(QWidget &box)
    : m_box(&box)
    , m_turns(x11::watchTurnsToWindows(turnedToWindow()))
{
    qApp->installEventFilter(this);
}

ModalKeeper::~ModalKeeper()
{
    qApp->removeEventFilter(this);
}

bool ModalKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == turnedToWindow()) {
        // Qt blocks what the user does there; the box comes to the front, back from wherever it
        // went.
        if (watched != m_box)
            bringBack();
        return true;
    }
    switch (event->type()) {
    case QEvent::WindowActivate: {
        // Qt sends this event to every widget of the window: the window's own counts. Where no
        // turn is watched, any other window of the program activated is the user's turn to it.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow() && ((!m_turns && widget != m_box) || isOffScreen()))
            bringBack();
        break;
    }
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (isOffScreen())
            bringBack();
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() == Qt::ApplicationActive
            && (!m_turns || isOffScreen()))
            bringBack();
        break;
    default:
        break;
    }
    return false;
}

// Minimised, by itself or with the window it belongs to, or otherwise off the screen where the X
// server can tell ('show desktop' hides windows without minimising them).
bool ModalKeeper::isOffScreen() const
{
    if (!m_box || !m_box->isVisible())
        return false;
    const QWidget *owner = m_box->parentWidget();
    if (m_box->isMinimized() || (owner && owner->isVisible() && owner->isMinimized()))
        return true;
    const QWindow *window = m_box->windowHandle();
    return window && !x11::isOnScreen(*window).value_or(true);
}

void ModalKeeper::bringBack()
{
    if (!m_box || !m_box->isVisible() || m_bringingBack
        || (m_box->isActiveWindow() && !isOffScreen()))
        return;
    m_bringingBack = true;
    // An owner hidden by the program (the program is minimised) stays hidden.
    QWidget *owner = m_box->parentWidget();
    if (owner && owner->isVisible() && owner->isMinimized()) {
        owner->showNormal();
        owner->raise();
    }
    if (m_box->isMinimized())
        m_box->showNormal();
    m_box->raise();
    m_box->activateWindow();
    m_bringingBack = false;
}
