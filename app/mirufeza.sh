#!/bin/sh
# /usr/bin/mirufeza of the Debian package. The program keeps its settings in s/ss.dat beside its
# own executable (the folder /proc/self/exe names, links resolved), and that folder must be
# writable by whoever runs it; /usr/lib/mirufeza is not. So each user runs a copy of the installed
# program from a folder of their own, ${XDG_DATA_HOME:-~/.local/share}/mirufeza, with s/ beside
# it: the same portable layout as the release archive's, one per user. The copy is replaced
# whenever it differs from the installed program (after an upgrade); the settings stay.
set -eu

installed=/usr/lib/mirufeza/mirufeza
case ${XDG_DATA_HOME:-} in
/*) data=$XDG_DATA_HOME ;;
*) data=${HOME:?HOME is not set}/.local/share ;;
esac
folder=$data/mirufeza

mkdir -p -- "$folder/s"
if ! cmp -s -- "$installed" "$folder/mirufeza"; then
    copy=$(mktemp -- "$folder/.mirufeza.XXXXXX")
    if ! { cp -- "$installed" "$copy" && chmod 755 -- "$copy" && mv -f -- "$copy" "$folder/mirufeza"; }; then
        rm -f -- "$copy"
        echo "mirufeza: cannot copy $installed into $folder" >&2
        exit 1
    fi
fi
exec "$folder/mirufeza" "$@"
