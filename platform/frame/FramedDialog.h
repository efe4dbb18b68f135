#pragma once

#include <QDialog>
#include <QPointer>

class DrawnFrame;

// A dialog of Qt's worn inside the program's drawn frame, like the program's own windows where the
// window system draws no frames: a title bar with the dialog's title and only a close box, no
// minimise, no maximise. The dialog lives in the frame's client area while this window exists and
// goes back to its owner, as it was, when it ends; exec() runs it with the dialog's modality and
// gives the dialog's result (the close box rejects it).
class FramedDialog : public QDialog
{
public:
    explicit FramedDialog(QDialog &dialog);
    ~FramedDialog() override;

    DrawnFrame &frame() const { return *m_frame; }

private:
    QPointer<QDialog> m_dialog;
    QWidget *m_owner;
    Qt::WindowFlags m_flags;
    DrawnFrame *m_frame;
};
