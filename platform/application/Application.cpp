#include "platform/application/Application.h"

#include "platform/application/ErrorBox.h"
#include "platform/application/GuardedApplication.h"
#include "platform/core/TextCodec.h"
#include "platform/drawing/X11Window.h"
#include "platform/forms/Accessibility.h"
#include "platform/forms/HandlerDispatch.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <utility>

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

} // namespace

// Tells the application when its main form is minimised, by Minimize or from outside (its
// minimise box, the taskbar, a key of the window manager), and when it comes back.
class TApplication::MainFormWatcher : public QObject
{
public:
    explicit MainFormWatcher(TApplication &application)
        : m_application(application)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window the program shows again after Minimize is its own business from then on.
        if (event->type() == QEvent::Show)
            std::erase(m_application.m_hiddenByMinimize, watched);
        if (event->type() == QEvent::WindowStateChange && watched == m_application.m_mainForm) {
            const bool was
                = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
            const bool is = m_application.m_mainForm->windowState() & Qt::WindowMinimized;
            if (!was && is)
                m_application.hideOtherForms();
            else if (was && !is)
                m_application.restoreHiddenForms();
        }
        return false;
    }

private:
    TApplication &m_application;
};

TApplication::TApplication()
{
    setEscapedErrorSink([](const Exception &error) { Application.ShowException(error); });
}

TApplication::~TApplication()
{
    // Qt's own globals may be gone by now; Shutdown() is the orderly way out.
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
    installAccessibility();
    installQtTranslations();
}

void TApplication::SetTitle(const std::string &title)
{
    m_title = title;
    showTitleOnMainForm();
}

// The main form is the program's taskbar entry: minimised, it goes by the application's title.
void TApplication::showTitleOnMainForm()
{
    if (!m_mainForm)
        return;
    const QString title = QString::fromStdString(text::cp932ToUtf8(m_title));
    m_mainForm->setWindowIconText(title);
    if (QWindow *handle = m_mainForm->windowHandle())
        x11::setIconName(*handle, title);
}

void TApplication::adopt(TForm *form)
{
    m_forms.push_back(form);
    if (!m_mainFormWatcher)
        m_mainFormWatcher = std::make_unique<MainFormWatcher>(*this);
    form->installEventFilter(m_mainFormWatcher.get());
    if (!m_mainForm) {
        m_mainForm = form;
        form->SetMainForm(true);
        form->winId(); // the main form's platform window exists from now on
        showTitleOnMainForm();
    }
}

void TApplication::runOnCreate(TForm &form) noexcept
{
    if (form.OnCreate)
        Dispatch(form.OnCreate);
}

void TApplication::Run()
{
    if (m_mainForm)
        m_mainForm->Show();
    QCoreApplication::exec();
}

void TApplication::ShowException(const Exception &error)
{
    ErrorBox::show(QString::fromStdString(text::cp932ToUtf8(m_title)), error.Message());
}

int TApplication::RunEntryPoint(const std::function<void()> &startUpAndRun) noexcept
{
    try {
        startUpAndRun();
    } catch (const Exception &error) {
        showEscaped(error);
    } catch (...) {
        showEscaped(Exception(std::string()));
    }
    Shutdown();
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

void TApplication::Dispatch(const std::function<void()> &handler) noexcept
{
    dispatchHandler(handler);
}

void TApplication::Minimize()
{
    if (!m_mainForm || m_mainForm->isMinimized())
        return;
    // Qt has no minimising of a whole application: the other windows are hidden (they leave the
    // screen even with no window manager) and the main form goes to the taskbar. Its state
    // change then finds nothing more to hide.
    hideOtherForms();
    m_mainForm->showMinimized();
}

void TApplication::hideOtherForms()
{
    for (TForm *form : m_forms) {
        if (form != m_mainForm && form->isVisible()) {
            form->hide();
            m_hiddenByMinimize.push_back(form);
        }
    }
}

void TApplication::restoreHiddenForms()
{
    // Taken out first: each window shown takes itself off the list (see MainFormWatcher).
    const std::vector<QPointer<TForm>> forms = std::exchange(m_hiddenByMinimize, {});
    for (const QPointer<TForm> &form : forms) {
        if (form)
            form->show();
    }
}

void TApplication::DestroyForms()
{
    m_hiddenByMinimize.clear();
    while (!m_forms.empty()) {
        delete m_forms.back();
        m_forms.pop_back();
    }
    m_mainForm = nullptr;
}

void TApplication::Shutdown()
{
    DestroyForms();
    m_qt.reset();
}
