# Shared by scripts/run and scripts/test: installs the Debian packages it is given that are missing.
# Runs apt-get update only when something is missing, and sudo only when not root.
# shellcheck shell=bash disable=SC2034  # the lists are used by the scripts that source this file

RUN_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-wayland libgl-dev libwayland-dev wayland-protocols libxcb1-dev
    qt6-translations-l10n
    fonts-ipafont-gothic fonts-ipafont-mincho fonts-aoyagi-kouzan-t
)

TEST_PACKAGES=(
    # Versionless names: each release's default clang, its sanitizer runtime and llvm-symbolizer
    # (for symbolised sanitizer stacks); pinned versions would name a package one release lacks.
    clang libclang-rt-dev llvm
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox kwin-x11 kwin-style-breeze xdotool wmctrl x11-apps x11-utils x11-xserver-utils imagemagick
    appstream desktop-file-utils
    at-spi2-core python3-pyatspi python3-dbus dbus-daemon
    weston sway grim wtype
    libx11-dev libxdamage-dev libxtst6 strace
    fcitx5 fcitx5-mozc fcitx5-frontend-qt6 ibus ibus-mozc x11-xkb-utils dbus-bin
    clang-format clang-tidy shellcheck flake8
)

say() { printf '==> %s\n' "$*"; }

# The release this machine runs, from /etc/os-release, e.g. "Debian 13 (trixie)".
release_name() (
    NAME='unknown' VERSION_ID='?' VERSION_CODENAME='?'
    # shellcheck disable=SC1091  # present on every Debian
    [ -r /etc/os-release ] && . /etc/os-release
    printf '%s %s (%s)' "${NAME%% *}" "$VERSION_ID" "$VERSION_CODENAME"
)
say "Found $(release_name)."

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        say "All ${#} needed Debian packages are installed."
        return 0
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    say "Installing missing Debian packages: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# scripts/package: dpkg-shlibdeps and dpkg-deb, for the Debian packages.
PACKAGE_PACKAGES=(dpkg-dev)
# scripts/debian-root: debootstrap and ip on the machine, to make and enter the roots of other
# releases; inside the Debian 13 root of the tests, git (scripts/check lists the files with it) and
# ccache, whose cache stays in that root.
ROOT_HOST_PACKAGES=(debootstrap iproute2)
ROOT_PACKAGES=(git ccache)
