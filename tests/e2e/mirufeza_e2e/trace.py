"""The program's own record of what it sent to the compositor (WAYLAND_DEBUG=client on its
standard error): each commit of a window's surface, when it left, and the compositor's frame
callbacks for it, which say when the frame with that commit was shown."""
import re

# One message: "[time] [{queue}] [discarded] [->] interface@id.message(arguments)". libwayland
# 1.23 (Debian 13) names the queue and writes objects "interface#id"; 1.21 (Debian 12) writes
# no queue and "interface@id".
LINE = re.compile(r"^\[\s*(\d+\.\d+)\]\s+(?:\{[^}]*\}\s+)?(discarded\s+)?(->\s+)?(discarded\s+)?"
                  r"(\w+)[@#](\d+)\.(\w+)\((.*)\)\s*$")


def message(line):
    """(time, discarded, interface, object id, message, arguments) of a record line, or None."""
    found = LINE.match(line)
    if not found:
        return None
    when, discarded_before, _, discarded_after, interface, number, name, arguments = found.groups()
    return when, bool(discarded_before or discarded_after), interface, number, name, arguments


def object_ids(interfaces, arguments):
    """The ids of the objects of those interfaces (an alternation) among a message's arguments."""
    return re.findall(r"(?:%s)[@#](\d+)" % interfaces, arguments)


class Commit:
    def __init__(self, sent):
        self.sent = sent  # the program's clock, ms
        self.shown = None  # the compositor's time of the frame that showed it, ms
        self.shown_received = None  # when the program read that answer (its clock, ms)


def surface_of(lines, title):
    """The wl_surface id of the window with that title, or None."""
    toplevel_of, surface_of_xdg, titled = {}, {}, None
    for line in lines:
        found = message(line)
        if not found:
            continue
        _, _, interface, number, request, arguments = found
        if request == "get_xdg_surface":
            ids = object_ids("xdg_surface|wl_surface", arguments)
            if len(ids) == 2:
                surface_of_xdg[ids[0]] = ids[1]
        elif request == "get_toplevel":
            ids = object_ids("xdg_toplevel", arguments)
            if ids:
                toplevel_of[ids[0]] = number
        elif interface == "xdg_toplevel" and request == "set_title" and arguments == f'"{title}"':
            titled = number
    if titled is None:
        return None
    return surface_of_xdg.get(toplevel_of.get(titled))


def commits(text, title, since=0):
    """The commits of the window with that title from the character offset since on, in order,
    each with the answer to the frame callbacks asked for with it (the first that came). An
    answer the program had stopped waiting for is printed "discarded" when its queue is next
    read, maybe after the callback's number was given to a new one: such lines are left out."""
    lines = text.splitlines()
    surface = surface_of(lines, title)
    result, asked, waiting = [], [], {}
    for line in text[since:].splitlines():
        found = message(line)
        if not found:
            continue
        when, discarded, interface, number, request, arguments = found
        if discarded:
            continue
        if interface == "wl_surface" and number == surface:
            if request == "frame":
                asked += object_ids("wl_callback", arguments)
            elif request == "commit":
                commit = Commit(float(when))
                result.append(commit)
                for callback in asked:
                    waiting[callback] = commit
                asked = []
        elif interface == "wl_callback" and request == "done" and number in waiting:
            commit = waiting.pop(number)
            if commit.shown is None:
                commit.shown = int(arguments)
                commit.shown_received = float(when)
    return result


def flashes(commits_, pause_ms=800):
    """Each fast word's commit (the first after a pause of pause_ms or more, covered by the next
    commit before another such pause) and the commit that followed it (the blank), as pairs; the
    window's first paint is no word, nor a tick's blank that stands for its pause (the first one
    after Fast, where the window stayed on the screen since Slow). A commit that no answer
    of its own came for (its callback was given up for a later one) was shown in the frame of the
    first answered commit after it, before the next pause."""
    pairs = []
    for i in range(1, len(commits_) - 1):
        word, blank = commits_[i], commits_[i + 1]
        if word.sent - commits_[i - 1].sent < pause_ms or blank.sent - word.sent >= pause_ms:
            continue
        if blank.shown is None:
            for later, following in zip(commits_[i + 1:], commits_[i + 2:]):
                if following.sent - later.sent >= pause_ms:
                    break
                if following.shown is not None:
                    blank.shown, blank.shown_received = following.shown, following.shown_received
                    break
        pairs.append((word, blank))
    return pairs
