#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

// Keeps a modal box of the program (the error box, the colour dialog) from being lost while it is
// up. Every other window of the program is blocked then; a window manager may still take the box
// off the screen (its own minimise, minimising the window it belongs to, 'show desktop'), and then
// nothing of the program would answer. So whenever the user turns to one of the program's
// windows, the box and the window it belongs to come back to the front, as a blocked owner
// brings its box back on Windows. On X11 a turn is a button pressed in one of the windows or the
// focus given to one (the window manager's taskbar, Alt+Tab); Qt passes neither on for a blocked
// window, so they are watched on the X connection. On Wayland nobody tells a client that its
// window was minimised: there any window of the program activated, or the program activated as
// a whole, brings the box back by asking for its activation.
// One keeper for each box, for as long as it is shown (it lives beside the box's exec()).
class ModalKeeper : public QObject
{
public:
    explicit ModalKeeper(QWidget &box);
    ~ModalKeeper() override;
    ModalKeeper(const ModalKeeper &) = delete;
    ModalKeeper &operator=(const ModalKeeper &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOffScreen() const;
    void bringBack();

    QPointer<QWidget> m_box;
    std::unique_ptr<QObject> m_turns; // null without X11
    bool m_bringingBack = false;
};
