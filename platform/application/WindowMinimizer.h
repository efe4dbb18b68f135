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
    // One more window of the program to look after; the first one is the main form.
    void watch(TForm &form);
    // Forgets every window (they are about to go).
    void forget();

    // Hides the other visible windows and minimises the main form; nothing happens while the main
    // form is minimised or when there is none.
    void minimize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideOtherForms();
    void restoreHiddenForms();

    std::vector<TForm *> m_forms; // in the order of creation
    TForm *m_mainForm = nullptr;
    std::vector<QPointer<TForm>> m_hiddenByMinimize;
};
