#include "platform/forms/ColorDialog.h"

#include "platform/drawing/SystemColors.h"
#include "platform/drawing/X11Window.h"
#include "platform/frame/FramedDialog.h"
#include "platform/frame/WaylandDecorations.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace {

// The event that tells of the user turning to one of the program's windows on X11.
QEvent::Type turnedToWindow()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// While the dialog is up, every window of the program but the dialog is blocked. A window manager
// may still take the dialog off the screen (its own minimise command, or minimising the window
// the dialog belongs to, which takes the dialog with it); then nothing of the program would
// answer: Qt hands the focus that a blocked window gets on to the dialog, and a dialog off the
// screen takes it only once it is back. So whenever the user turns to one of the program's
// windows (clicks it, activates it), the dialog and the window it belongs to come back to the
// front, as a blocked owner brings its dialog back on Windows.
class DialogKeeper : public QObject
{
public:
    explicit DialogKeeper(QDialog &dialog)
        : m_dialog(&dialog)
        , m_turns(x11::watchTurnsToWindows(turnedToWindow()))
    {
        qApp->installEventFilter(this);
    }
    ~DialogKeeper() override { qApp->removeEventFilter(this); }
    DialogKeeper(const DialogKeeper &) = delete;
    DialogKeeper &operator=(const DialogKeeper &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == turnedToWindow()) {
            // Qt blocks what the user does there; the dialog comes to the front, back from
            // wherever it went.
            if (watched != m_dialog)
                bringBack();
            return true;
        }
        switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            if (isHidden())
                bringBack();
            break;
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() == Qt::ApplicationActive && isHidden())
                bringBack();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Minimised, by itself or with the window it belongs to.
    bool isHidden() const
    {
        if (!m_dialog || !m_dialog->isVisible())
            return false;
        const QWidget *owner = m_dialog->parentWidget();
        return m_dialog->isMinimized() || (owner && owner->isVisible() && owner->isMinimized());
    }

    void bringBack()
    {
        if (!m_dialog || !m_dialog->isVisible() || m_bringingBack)
            return;
        m_bringingBack = true;
        // An owner hidden by the program (the program is minimised) stays hidden.
        QWidget *owner = m_dialog->parentWidget();
        if (owner && owner->isVisible() && owner->isMinimized()) {
            owner->showNormal();
            owner->raise();
        }
        if (m_dialog->isMinimized())
            m_dialog->showNormal();
        m_dialog->raise();
        m_dialog->activateWindow();
        m_bringingBack = false;
    }

    QPointer<QDialog> m_dialog;
    std::unique_ptr<QObject> m_turns; // null without X11
    bool m_bringingBack = false;
};

// Where the program draws the frames of its windows, the dialog wears the same frame. The keeper
// looks after the window the dialog is shown in.
int runFramedAsTheProgramsWindows(QColorDialog &dialog)
{
    if (!wayland::programDrawsFrames()) {
        const DialogKeeper keeper(dialog);
        return dialog.exec();
    }
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    FramedDialog framed(dialog);
    const DialogKeeper keeper(framed);
    return framed.exec();
}

} // namespace

TColorDialog::TColorDialog(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
}

bool TColorDialog::Execute()
{
    // The dialog belongs to its owner's window (a transient of it for the window manager);
    // without one, to the active window.
    QWidget *ownerWindow = qobject_cast<QWidget *>(parent());
    QColorDialog dialog(toQColor(m_color),
                        ownerWindow ? ownerWindow->window() : QApplication::activeWindow());
    // A title, a system menu and a close box; nothing to minimise or maximise it with.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (runFramedAsTheProgramsWindows(dialog) != QDialog::Accepted)
        return false;
    m_color = fromQColor(dialog.selectedColor());
    return true;
}
