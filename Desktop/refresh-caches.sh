#!/bin/sh
# Brings the desktop caches of a data folder (PREFIX/share) up to date after
# an install or uninstall: the desktop database of its applications folder
# and the icon cache of its hicolor theme. A missing tool or folder is
# skipped; a cache left alone in its folder (nothing else installed there)
# is removed, so that an uninstall leaves nothing behind.
#   refresh-caches.sh SHARE_DIR
share="$1"
refresh() { # TOOL FOLDER CACHE OPTIONS...
  tool="$1" folder="$2" cache="$3"
  shift 3
  [ -d "$folder" ] || return 0
  if [ -z "$(find "$folder" -type f ! -name "$cache" -print -quit)" ]; then
    rm -f "$folder/$cache"
  elif command -v "$tool" > /dev/null 2>&1; then
    "$tool" "$@" "$folder" || echo "$tool could not refresh $folder" >&2
  fi
}
refresh update-desktop-database "$share/applications" mimeinfo.cache -q
# A prefix's hicolor folder often has no index.theme of its own.
refresh gtk-update-icon-cache "$share/icons/hicolor" icon-theme.cache -q -f -t
exit 0
