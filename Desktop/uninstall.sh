#!/usr/bin/env bash
# Removes the installed program: what an install of the build puts below
# DESTDIR/PREFIX (listed by installing it into a scratch folder first), the
# program folder with what the program wrote into it (its machine-wide
# registry hives), and the folders that were left empty; then the desktop
# caches of PREFIX/share are refreshed. PREFIX itself stays.
#   uninstall.sh BUILD_DIR PREFIX [DESTDIR]
set -euo pipefail
build="$1" prefix="$2" destdir="${3:-}"
[ -d "$build" ] || { echo "No build in $build: build first, then uninstall" >&2; exit 1; }
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" > /dev/null
root="$destdir$prefix"
(cd "$stage$prefix" && find . \( -type f -o -type l \) -print0) |
  while IFS= read -r -d '' f; do rm -f "$root/${f#./}"; done
rm -rf "$root/lib/calvex"
# The desktop caches no longer list the program (an install into DESTDIR
# made none).
if [ -z "$destdir" ]; then
  "$(dirname "$0")/refresh-caches.sh" "$root/share"
fi
(cd "$stage$prefix" && find . -mindepth 1 -type d -print0 | sort -rz) |
  while IFS= read -r -d '' d; do rmdir "$root/${d#./}" 2> /dev/null || true; done
echo "Removed Calvex from $root"
