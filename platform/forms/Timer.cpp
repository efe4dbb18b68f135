#include "platform/forms/Timer.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/HandlerDispatch.h"

TTimer::TTimer(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
    m_timer.setParent(this); // a child, so that tools and tests find it
    // The coarse default fires up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_onTimer)
            dispatchHandler(m_onTimer);
    });
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    update();
}

void TTimer::SetOnTimer(std::function<void()> handler)
{
    m_onTimer = std::move(handler);
    update();
}

void TTimer::update()
{
    m_timer.stop();
    if (!m_enabled || m_interval == 0 || !m_onTimer)
        return;
    m_timer.start(static_cast<int>(m_interval));
    if (!m_timer.isActive())
        throw EOutOfResources("タイマーを取得できません");
}
