#include "platform/forms/ScreenReaderQuestions.h"

#include "platform/core/SystemClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The answering ends this long before the pause does; the rest is a plain sleep.
constexpr milliseconds quietEnd {20};
// How long the pause sleeps between two looks for questions.
constexpr milliseconds slice {5};

// Qt's accessibility bridge serves the reader's questions from one object registered on the bus as
// a virtual object (it handles every path below the tree itself); a question reaches it as a meta
// call posted from the bus's thread. That object is noted as the first question goes to it.
class QuestionWatcher : public QObject
{
public:
    QuestionWatcher()
        : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    void answerWaiting()
    {
        std::erase_if(m_receivers, [](const QPointer<QObject> &r) { return r.isNull(); });
        for (const QPointer<QObject> &receiver : m_receivers)
            QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall && watched->inherits("QDBusVirtualObject")
            && std::find(m_receivers.begin(), m_receivers.end(), watched) == m_receivers.end())
            m_receivers.emplace_back(watched);
        return false;
    }

private:
    std::vector<QPointer<QObject>> m_receivers;
};

QPointer<QuestionWatcher> watcher;
bool answering = false;

} // namespace

void watchScreenReaderQuestions()
{
    if (!watcher && QCoreApplication::instance())
        watcher = new QuestionWatcher; // goes with the application object
}

bool answeringScreenReaderInPause()
{
    return answering;
}

void sleepAnsweringScreenReader(std::uint32_t milliseconds)
{
    const auto end = steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (watcher) {
        for (auto now = steady_clock::now(); now + quietEnd < end; now = steady_clock::now()) {
            answering = true;
            watcher->answerWaiting();
            answering = false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - quietEnd - steady_clock::now());
            if (left.count() > 0)
                Sleep(static_cast<std::uint32_t>(std::min(left, slice).count()));
        }
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - steady_clock::now());
    if (left.count() > 0)
        Sleep(static_cast<std::uint32_t>(left.count()));
}
