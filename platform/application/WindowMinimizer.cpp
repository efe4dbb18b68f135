#include "platform/application/WindowMinimizer.h"

#include "platform/forms/Form.h"

#include <QEvent>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <utility>

void WindowMinimizer::watch(TForm &form)
{
    m_forms.push_back(&form);
    if (!m_mainForm)
        m_mainForm = &form;
    form.installEventFilter(this);
}

void WindowMinimizer::forget()
{
    m_hiddenByMinimize.clear();
    m_forms.clear();
    m_mainForm = nullptr;
}

void WindowMinimizer::minimize()
{
    if (!m_mainForm || m_mainForm->isMinimized())
        return;
    // Qt has no minimising of a whole application: the other windows are hidden (they leave the
    // screen even with no window manager) and the main form goes to the taskbar. Its state
    // change then finds nothing more to hide.
    hideOtherForms();
    m_mainForm->showMinimized();
}

// Tells when the main form is minimised, by minimize() or from outside, and when it comes back.
bool WindowMinimizer::eventFilter(QObject *watched, QEvent *event)
{
    // A window the program shows again after minimize() is its own business from then on.
    if (event->type() == QEvent::Show)
        std::erase(m_hiddenByMinimize, watched);
    if (event->type() == QEvent::WindowStateChange && watched == m_mainForm) {
        const bool was
            = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
        const bool is = m_mainForm->windowState() & Qt::WindowMinimized;
        if (!was && is)
            hideOtherForms();
        else if (was && !is)
            restoreHiddenForms();
    }
    return false;
}

void WindowMinimizer::hideOtherForms()
{
    for (TForm *form : m_forms) {
        if (form != m_mainForm && form->isVisible()) {
            form->hide();
            m_hiddenByMinimize.push_back(form);
        }
    }
}

void WindowMinimizer::restoreHiddenForms()
{
    // Taken out first: each window shown takes itself off the list (see eventFilter).
    const std::vector<QPointer<TForm>> forms = std::exchange(m_hiddenByMinimize, {});
    for (const QPointer<TForm> &form : forms) {
        if (form)
            form->show();
    }
}
