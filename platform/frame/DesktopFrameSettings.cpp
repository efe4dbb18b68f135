/*
 * Asks the desktop portal for four settings over D-Bus and keeps the latest usable value of each.
 * startReading subscribes to changes and then sends the questions. Answers and later change
 * signals both end in take, which strips the wrapping, checks the value and edits a copy of the
 * choices. setChoices stores that copy and emits changed only when it differs, so a refused or
 * repeated value causes no repaint.
 */
#include "platform/frame/DesktopFrameSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString windowManager = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString desktopInterface = QStringLiteral("org.gnome.desktop.interface");
// Nothing waits for the answers; a portal that D-Bus is starting for the question may take long.
constexpr int answerTimeoutMs = 30000;

// The portal wraps a value in one variant or, answering Read, in two.
QVariant unwrapped(QVariant value)
{
    // Each pass peels one layer, so 2 inside two variants comes out as 2 after two passes, and a
    // plain value is returned as it is. The limit ends the loop on deeper nesting.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>()
         && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Without a session bus the library would try to launch one; where none is announced, and none
// is at its usual place, there is nobody to ask.
bool sessionBusAnnounced()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // With XDG_RUNTIME_DIR at /run/user/1000 this looks for /run/user/1000/bus. An empty variable
    // must be ruled out first, or the path would be relative to the working directory.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

} // namespace

// Goes with the application object, before the bus connection it listens on.
DesktopFrameSettings &DesktopFrameSettings::instance()
{
    // Becomes null when the application object deletes its child, so a later call makes a new
    // object instead of returning a dangling one.
    static QPointer<DesktopFrameSettings> settings;
    if (!settings) {
        settings = new DesktopFrameSettings;
        settings->setParent(QCoreApplication::instance());
    }
    return *settings;
}

void DesktopFrameSettings::startReading()
{
    if (m_reading)
        return;
    // Set before the bus is tried, so a failed attempt is not repeated by the next window's frame.
    m_reading = true;
    if (!sessionBusAnnounced())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first question, so a change made while the answers are under way is
    // still delivered.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QDBusMessage)));
    read(appearance, QStringLiteral("color-scheme"));
    read(windowManager, QStringLiteral("titlebar-font"));
    read(windowManager, QStringLiteral("button-layout"));
    read(desktopInterface, QStringLiteral("gtk-theme"));
}

void DesktopFrameSettings::read(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << group << key;
    // Owned by this object and deleted once it has answered.
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher *answer) {
                // An error, a timeout included, leaves the current choice in place.
                const QDBusPendingReply<QVariant> reply = *answer;
                if (!reply.isError())
                    take(group, key, reply.value());
                answer->deleteLater();
            });
}

// The namespace, the key and the value in its variant.
void DesktopFrameSettings::settingChanged(const QDBusMessage &change)
{
    const QList<QVariant> arguments = change.arguments();
    if (arguments.size() == 3)
        take(arguments[0].toString(), arguments[1].toString(), arguments[2]);
}

void DesktopFrameSettings::take(const QString &group, const QString &key, const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    frame::DesktopChoices choices = m_choices;
    if (group == appearance && key == QLatin1String("color-scheme")) {
        bool isNumber = false;
        const uint scheme = plain.toUInt(&isNumber);
        // Checked before the cast: a 3 or a text that is no number is dropped.
        if (!isNumber || scheme > 2)
            return;
        choices.scheme = static_cast<frame::DesktopChoices::Scheme>(scheme);
    } else if (group == windowManager && key == QLatin1String("titlebar-font")) {
        if (plain.toString().trimmed().isEmpty())
            return;
        choices.titleFont = plain.toString();
    } else if (group == windowManager && key == QLatin1String("button-layout")) {
        // An empty string passes, unlike for the font: placeBoxes then falls back to its own
        // places.
        if (plain.metaType() != QMetaType::fromType<QString>())
            return;
        choices.buttonLayout = plain.toString();
    } else if (group == desktopInterface && key == QLatin1String("gtk-theme")) {
        choices.gtkTheme = plain.toString();
    } else {
        // The subscription names no key, so changes of unrelated settings end here.
        return;
    }
    setChoices(choices);
}

void DesktopFrameSettings::setChoices(const frame::DesktopChoices &choices)
{
    // The new choices are stored before the signal, because the frames read them back through
    // choices() while handling it.
    if (choices == m_choices)
        return;
    m_choices = choices;
    emit changed();
}
