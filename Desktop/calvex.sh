#!/bin/sh
# calvex: the installed program, started from the program folder beside bin/.
# "calvex -Install --system" and "calvex -Deinstall --system" register the
# program (its file managers' menus) for all users instead of the one who
# runs it; every other command line goes to the program as it stands.
here="$(dirname "$(readlink -f "$0")")"
program="$here/../lib/calvex/Calvex"
if [ $# -eq 2 ] && [ "$2" = "--system" ] && { [ "$1" = "-Install" ] || [ "$1" = "-Deinstall" ]; }; then
    CALVEX_ALL_USERS=1 exec "$program" "$1"
fi
exec "$program" "$@"
