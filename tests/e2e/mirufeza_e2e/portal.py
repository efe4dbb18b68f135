"""A stand-in for the desktop portal's settings on the test's private session bus: it owns
org.freedesktop.portal.Desktop and answers Read and ReadAll with the settings it holds; a line
on its standard input, "namespace key value" (a number is sent as a uint32, anything else as a
string), changes one and announces it with SettingChanged, as the portal does when the user
changes it. Run as a script inside the session: portal.py [namespace key value]..."""
import subprocess
import sys

SERVICE = "org.freedesktop.portal.Desktop"
SETTINGS = ("org.freedesktop.appearance", "org.gnome.desktop.wm.preferences")


class Portal:
    """The stand-in, started in its own process; `set` changes a setting while the program runs."""

    def __init__(self, environment, settings):
        arguments = [part for setting in settings for part in setting]
        self.process = subprocess.Popen(["/usr/bin/python3", __file__] + [str(a) for a in arguments],
                                        env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.up = self.process.stdout.readline().strip() == "ready"

    def set(self, namespace, key, value):
        self.process.stdin.write(f"{namespace} {key} {value}\n")
        self.process.stdin.flush()
        self.process.stdout.readline()  # "changed"

    def stop(self):
        from mirufeza_e2e import wayland  # here, not at the top: this file also runs as a script
        wayland.stop(self.process)


def serve(arguments):
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    def typed(value):
        return dbus.UInt32(int(value)) if value.isdigit() else dbus.String(value)

    settings = {}
    for i in range(0, len(arguments) - 2, 3):
        settings.setdefault(arguments[i], {})[arguments[i + 1]] = typed(arguments[i + 2])

    class Settings(dbus.service.Object):
        @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
        def Read(self, namespace, key):
            if key not in settings.get(namespace, {}):
                raise dbus.exceptions.DBusException("Requested setting not found",
                                                    name="org.freedesktop.portal.Error.NotFound")
            value = settings[namespace][key]
            return type(value)(value, variant_level=2)  # the portal wraps it twice

        @dbus.service.method("org.freedesktop.portal.Settings", in_signature="as", out_signature="a{sa{sv}}")
        def ReadAll(self, namespaces):
            return {n: dbus.Dictionary(values, signature="sv") for n, values in settings.items()
                    if not namespaces or n in namespaces}

        @dbus.service.signal("org.freedesktop.portal.Settings", signature="ssv")
        def SettingChanged(self, namespace, key, value):
            pass

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)  # noqa: F841 (held while serving)
    portal = Settings(bus, "/org/freedesktop/portal/desktop")

    def line_arrived(channel, _condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        namespace, key, value = line.strip().split(" ", 2)
        settings.setdefault(namespace, {})[key] = typed(value)
        portal.SettingChanged(namespace, key, settings[namespace][key])
        print("changed", flush=True)
        return True

    loop = GLib.MainLoop()
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, line_arrived)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    serve(sys.argv[1:])
