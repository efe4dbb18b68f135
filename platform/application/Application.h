#pragma once

#include "platform/core/Exceptions.h"
#include "platform/forms/Form.h"

#include <QApplication>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

class WindowMinimizer;

// The program's application object: it starts Qt, creates and owns the windows, runs the event
// loop and shows the errors that escape the program's handlers in the error box.
class TApplication
{
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Starts Qt (unless a QApplication exists already, as in tests) with no arguments of the
    // command line, loads Qt's own Japanese texts for its dialogs and keeps Qt's own settings
    // (the colour dialog's custom colours) in memory, out of every file. From then on nothing
    // but the main form's close ends the event loop.
    void Initialize(const char *programPath = "mirufeza");

    // Code page 932: the error box's caption, and the main form's name while it is minimised
    // (the desktop entry carries it to the taskbar too).
    std::string Title() const { return m_title; }
    void SetTitle(const std::string &title);

    // Stores the new window in `reference` before its constructor runs, builds it, runs its
    // OnCreate (an error escaping that is shown and construction goes on), and makes the first
    // window created the main form. A failed construction resets the reference and passes the
    // error on.
    template<class T> void CreateForm(T *&reference);

    // The first window created; null before it and once the windows are gone.
    TForm *MainForm() const { return m_forms.empty() ? nullptr : m_forms.front(); }

    // Shows the main form and processes events until it is closed; errors escaping a handler
    // are shown and processing goes on.
    void Run();

    // Ends the program once the handler in progress returns (closing the main form does this):
    // no timer of any window ticks again, not even one that fell due meanwhile or one whose
    // firing is handling the input that ended the program, and the event loop and every loop
    // inside it (a dialog's) end.
    void Terminate();

    void ShowException(const Exception &error);

    // The entry point's last error handler around start-up and the event loop: an error that
    // escapes them is shown in the error box (one not of the program's family with no text),
    // then the windows and Qt go. Returns the program's exit code, 0 in every case.
    int runEntryPoint(const std::function<void()> &startUpAndRun) noexcept;

    // Every visible window of the program leaves the screen: the main form is minimised, the
    // others are hidden. Nothing happens while the main form is minimised. However the main form
    // is minimised (its minimise box, the taskbar), the same happens. When the user brings the
    // main form back from the taskbar, the windows this hid come back with it; a window shown
    // while it is minimised stays on screen.
    void Minimize();

    // The windows go, newest first, then Qt; the last step of the entry point (and of tests
    // that create windows through CreateForm).
    void destroyForms();
    void shutdown();

private:
    void adopt(TForm *form);
    void showTitleOnMainForm();
    void runOnCreate(TForm &form) noexcept;
    void showEscaped(const Exception &error) noexcept;

    std::unique_ptr<QApplication> m_qt;
    std::string m_title;
    std::vector<TForm *> m_forms; // in the order of creation; the first is the main form
    std::unique_ptr<WindowMinimizer> m_minimizer; // made with the first window
};

extern TApplication Application;

template<class T> void TApplication::CreateForm(T *&reference)
{
    static_assert(std::is_base_of_v<TForm, T>);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // Allocate, publish, then construct: the window's own code already finds itself through
    // the global reference.
    void *memory = ::operator new(sizeof(T));
    reference = static_cast<T *>(memory);
    try {
        new (memory) T();
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    adopt(reference);
    runOnCreate(*reference);
}
