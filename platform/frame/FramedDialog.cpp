/*
 * Moves a caller's dialog into a drawn frame's client area, forwards its result and title changes
 * through signals, and on destruction hands it back with the parent and window flags saved at
 * construction.
 */
#include "platform/frame/FramedDialog.h"

#include "platform/frame/DrawnFrame.h"

#include <QEvent>
#include <QVBoxLayout>

FramedDialog::FramedDialog(QDialog &dialog)
    : QDialog(dialog.parentWidget(), Qt::Dialog | Qt::FramelessWindowHint)
    , m_dialog(&dialog)
    , m_owner(dialog.parentWidget())
    , m_flags(dialog.windowFlags())
    , m_frame(new DrawnFrame(*this))
{
    m_frame->setBoxes(false, true);
    setWindowTitle(dialog.windowTitle());
    setWindowModality(dialog.windowModality() == Qt::NonModal ? Qt::ApplicationModal
                                                              : dialog.windowModality());
    // Qt::Widget replaces the dialog's window flags, so m_flags has to be read before this call.
    dialog.setParent(&m_frame->clientArea(), Qt::Widget);
    dialog.setAutoFillBackground(true); // the frame's window paints nothing under it
    auto *layout = new QVBoxLayout(&m_frame->clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&dialog);
    dialog.show();
    connect(&dialog, &QDialog::finished, this, &QDialog::done);
    connect(&dialog, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    const QMargins frame = m_frame->margins();
    resize(dialog.sizeHint().grownBy(frame));
    setMinimumSize(dialog.minimumSizeHint().grownBy(frame));
}

FramedDialog::~FramedDialog()
{
    // The pointer is null if the dialog was destroyed first; otherwise reparenting keeps it from
    // being deleted with this window's children.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->setParent(m_owner, m_flags);
    }
}
