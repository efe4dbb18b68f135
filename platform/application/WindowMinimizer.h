#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class TForm;

// Minimising the program as a whole, which Qt does not know: the main form goes to the taskbar
// and the program's other visible windows are hidden with it; when the user brings the main form
// back, the windows hidden with it come back too. The main form may be minimised by the program
// or from outside (its minimise box, the taskbar, a key of the window manager): the same happens.
// A window shown again while the main form is minimised is its own business from then on.
class WindowMinimizer : public QObject
{
public:
    // The application object's windows, in the order of creation: the first is the main form.
    // The list is read, never kept; the minimiser must go before the windows it names.
    explicit WindowMinimizer(const std::vector<TForm *> &forms);

    // Starts watching one more window of the list.
    void watch(TForm &form);

    // Hides the other visible windows and minimises the main form; nothing happens while the main
    // form is off the screen (minimised) or when there is none. A main form that the window
    // manager has brought back is minimised even before the window manager has said so.
    void minimize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm *mainForm() const;
    void hideOtherForms();
    void restoreHiddenForms();

    const std::vector<TForm *> &m_forms;
    std::vector<QPointer<TForm>> m_hiddenByMinimize;
    bool m_minimizedByProgram = false; // by minimize(), since the main form was last back
};
