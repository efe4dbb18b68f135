"""The unprivileged user that the tests run what refuses root as: mozc's server, sway, KWin."""
import pwd

USER = "nobody"


def account():
    return pwd.getpwnam(USER)


def as_user(user, command):
    """The command run as that account (a pwd entry), without the groups of the caller."""
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"] + command
