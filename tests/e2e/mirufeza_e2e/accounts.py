"""The unprivileged user that the tests run what refuses root as: mozc's server, sway, KWin."""
import contextlib
import os
import pwd
import shutil
import subprocess
import tempfile

USER = "nobody"


def account():
    return pwd.getpwnam(USER)


def as_user(user, command):
    """The command run as that account (a pwd entry), without the groups of the caller."""
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"] + command


@contextlib.contextmanager
def reachable_copy(program, scripts, prefix):
    """The program and the test scripts copied into a fresh folder that the unprivileged user can
    read (it may not reach the source tree): yields (folder, the program's copy, the scripts' copy);
    the folder goes afterwards."""
    holder = tempfile.mkdtemp(prefix=prefix)
    os.chmod(holder, 0o755)
    try:
        copy = os.path.join(holder, "mirufeza")
        shutil.copy2(os.path.abspath(program), copy)
        scripts_copy = os.path.join(holder, "e2e")
        shutil.copytree(scripts, scripts_copy, ignore=shutil.ignore_patterns("__pycache__"))
        yield holder, copy, scripts_copy
    finally:
        shutil.rmtree(holder, ignore_errors=True)


def run_in_copy(command, holder, log=None):
    """Runs the command (made of paths inside a reachable_copy folder) with that folder as HOME and a
    plain environment, as the unprivileged user when we are root (who then owns the log folder too);
    its exit code."""
    environment = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), LANG="C.UTF-8", TMPDIR="/tmp", HOME=holder)
    if os.getuid() == 0:
        user = account()
        if log:
            os.chown(log, user.pw_uid, user.pw_gid)
        command = as_user(user, command)
    return subprocess.run(command, env=environment).returncode
