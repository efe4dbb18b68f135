#include "platform/application/WindowMinimizer.h"

#include "platform/drawing/X11Window.h"
#include "platform/forms/Form.h"
#include "platform/frame/WaylandDecorations.h"

#include <QEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <optional>
#include <utility>

WindowMinimizer::WindowMinimizer(const std::vector<TForm *> &forms)
    : m_forms(forms)
{
}

TForm *WindowMinimizer::mainForm() const
{
    return m_forms.empty() ? nullptr : m_forms.front();
}

void WindowMinimizer::watch(TForm &form)
{
    form.installEventFilter(this);
}

namespace {

// Whether the form is on the screen. Qt's state follows what the window manager wrote last, and a
// window manager may write it late or never: a window brought back from the taskbar is clicked
// while Qt still takes it for minimised, and a window minimised again may still be reported back
// on the screen. On X11 the server has the answer; elsewhere Qt's state is all there is.
bool onScreen(const TForm &form)
{
    if (!form.isVisible())
        return false;
    const QWindow *window = form.windowHandle();
    const std::optional<bool> shown = window ? x11::isOnScreen(*window) : std::nullopt;
    return shown.value_or(!form.isMinimized());
}

} // namespace

void WindowMinimizer::minimize()
{
    TForm *main = mainForm();
    if (!main || !onScreen(*main))
        return;
    // Where the desktop has no task bar and its window switcher passes over minimised windows
    // (Weston), a minimised main window, and 設定 and 終了 with it, could never be reached again:
    // it stays among the windows, behind those shown after it, one Super+Tab or click away.
    if (wayland::minimizedWindowsOutOfReach())
        return;
    // Qt has no minimising of a whole application: the other windows are hidden (they leave the
    // screen even with no window manager) and the main form goes to the taskbar. Its state
    // change then finds nothing more to hide, nor does a late report of this minimise.
    hideOtherForms();
    m_minimizedByProgram = true;
    if (main->isMinimized())
        x11::iconify(*main->windowHandle()); // Qt asks only when its state changes
    else
        main->showMinimized();
}

// Tells when the main form is minimised, by minimize() or from outside, and when it comes back.
bool WindowMinimizer::eventFilter(QObject *watched, QEvent *event)
{
    // A window the program shows again after minimize() is its own business from then on.
    if (event->type() == QEvent::Show)
        std::erase(m_hiddenByMinimize, watched);
    TForm *main = mainForm();
    if (event->type() == QEvent::WindowStateChange && watched == main) {
        const bool was
            = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
        const bool is = main->windowState() & Qt::WindowMinimized;
        if (!was && is) {
            // Minimised from outside (its minimise box, the taskbar): the others go with it. A
            // late report of the program's own minimise finds them already hidden, and the
            // windows it showed since are their own business.
            if (!m_minimizedByProgram)
                hideOtherForms();
        } else if (was && !is && onScreen(*main)) {
            // Back on the screen: not a late report of a restore that a minimise has followed.
            m_minimizedByProgram = false;
            restoreHiddenForms();
        }
    }
    return false;
}

void WindowMinimizer::hideOtherForms()
{
    TForm *main = mainForm();
    for (TForm *form : m_forms) {
        if (form != main && form->isVisible()) {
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
