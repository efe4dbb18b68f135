#pragma once

// Closes the modal boxes and dialogs that the code under test opens, as a person would, and
// records what each error box said. Modal boxes run their own event loop, which runs our timer.
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>

struct SeenErrorBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    int boxesOnScreen; // message boxes visible at that moment
};

class ModalCloser
{
public:
    // Runs while an error box is open, before it is closed.
    std::function<void(QMessageBox &)> whileBoxOpen;
    // Must accept or reject the dialog; without it the dialog is cancelled.
    std::function<void(QColorDialog &)> answerColorDialog;

    std::vector<SeenErrorBox> boxes;
    int colorDialogs = 0;

    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    static int boxesOnScreen()
    {
        int count = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            count += qobject_cast<QMessageBox *>(window) && window->isVisible() ? 1 : 0;
        return count;
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (m_busy)
                return;
            m_busy = true;
            boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                             boxesOnScreen()});
            if (whileBoxOpen)
                whileBoxOpen(*box);
            box->button(QMessageBox::Ok)->click();
            m_busy = false;
        } else if (auto *dialog = qobject_cast<QColorDialog *>(modal)) {
            ++colorDialogs;
            if (answerColorDialog)
                answerColorDialog(*dialog);
            else
                dialog->reject();
        }
    }

    QTimer m_timer;
    bool m_busy = false;
};
