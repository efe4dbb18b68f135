#include "platform/application/Application.h"

#include "platform/application/ErrorBox.h"
#include "platform/application/QtSettings.h"
#include "platform/application/WindowMinimizer.h"
#include "platform/drawing/InputMethodOrder.h"
#include "platform/drawing/X11Window.h"
#include "platform/forms/Accessibility.h"
#include "platform/forms/HandlerDispatch.h"
#include "platform/forms/Timer.h"
#include "platform/text/TextToQString.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWindow>

TApplication Application;

namespace {

// Qt's own dialogs (the colour dialog) speak Japanese with Qt's translations.
void installQtTranslations()
{
    static QTranslator *translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// Qt's application object with the program's last line of defence: an error escaping anything
// Qt delivers (an event, a paint, a handler reached by some other path) is shown in the error box
// and event processing goes on.
class GuardedApplication : public QApplication
{
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    {
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        bool handled = false;
        dispatchHandler([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

TApplication::TApplication()
{
    setEscapedErrorSink([](const Exception &error) { Application.ShowException(error); });
}

TApplication::~TApplication()
{
    // Qt's own globals may be gone by now; shutdown() is the orderly way out.
    (void)m_qt.release();
}

void TApplication::Initialize(const char *programPath)
{
    if (!QCoreApplication::instance()) {
        // The program takes no arguments: Qt sees only the program's path.
        static int argc = 1;
        static char *argv[] = {const_cast<char *>(programPath), nullptr};
        m_qt = std::make_unique<GuardedApplication>(argc, argv);
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.mirufeza.Mirufeza"));
    // The program ends when its main form closes (Terminate), and then only. Qt would also end it
    // whenever the last window on the screen closes: the error box or a dialog closed while the
    // program's own windows are all hidden.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    installAccessibility();
    installQtTranslations();
    keepQtSettingsInMemory();
    keepInputInOrderWithInputMethod();
}

void TApplication::SetTitle(const std::string &title)
{
    m_title = title;
    showTitleOnMainForm();
}

// The main form is the program's taskbar entry: minimised, it goes by the application's title.
void TApplication::showTitleOnMainForm()
{
    TForm *mainForm = MainForm();
    if (!mainForm)
        return;
    const QString title = text::toQString(m_title);
    mainForm->setWindowIconText(title);
    if (QWindow *handle = mainForm->windowHandle())
        x11::setIconName(*handle, title);
}

void TApplication::adopt(TForm *form)
{
    m_forms.push_back(form);
    if (!m_minimizer)
        m_minimizer = std::make_unique<WindowMinimizer>(m_forms);
    m_minimizer->watch(*form);
    if (form == MainForm()) {
        // The program's one taskbar entry, and closing it ends the program.
        form->setTaskbarEntry(true);
        QObject::connect(form, &TForm::closed, [this] { Terminate(); });
        form->winId(); // the main form's platform window exists from now on
        showTitleOnMainForm();
    }
}

void TApplication::runOnCreate(TForm &form) noexcept
{
    if (form.OnCreate)
        dispatchHandler(form.OnCreate);
}

void TApplication::Run()
{
    if (TForm *mainForm = MainForm())
        mainForm->Show();
    QCoreApplication::exec();
}

void TApplication::Terminate()
{
    // Qt's loops end only when control comes back to them: a tick that fell due would still run
    // in the same pass of the loop, and a tick whose firing is handling this input first would
    // go on to run its handler. Stopped timers run neither.
    for (TForm *form : m_forms) {
        for (TTimer *timer : form->findChildren<TTimer *>())
            timer->SetEnabled(false);
    }
    QCoreApplication::exit(0);
}

void TApplication::ShowException(const Exception &error)
{
    ErrorBox::show(text::toQString(m_title), error.Message());
}

int TApplication::runEntryPoint(const std::function<void()> &startUpAndRun) noexcept
{
    try {
        startUpAndRun();
    } catch (const Exception &error) {
        showEscaped(error);
    } catch (...) {
        showEscaped(Exception(std::string()));
    }
    shutdown();
    return 0;
}

void TApplication::showEscaped(const Exception &error) noexcept
{
    try {
        if (!QCoreApplication::instance())
            Initialize(); // failed before Qt was up: the box needs it
        ShowException(error);
    } catch (...) {
        // Nothing is left to show it with; the program still ends as it should.
    }
}

void TApplication::Minimize()
{
    if (m_minimizer)
        m_minimizer->minimize();
}

void TApplication::destroyForms()
{
    m_minimizer.reset(); // it watches the windows and reads their list
    while (!m_forms.empty()) {
        delete m_forms.back();
        m_forms.pop_back();
    }
}

void TApplication::shutdown()
{
    destroyForms();
    m_qt.reset();
}

#include "Application.moc"
