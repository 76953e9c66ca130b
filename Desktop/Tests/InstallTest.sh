#!/usr/bin/env bash
# The installed program in a scratch DESTDIR: its desktop entry and AppStream
# file validate, its icon is there at every size, "calvex a.pdf b.pdf" of the
# installed tree converts the samples (also run by a user who cannot write
# the program folder, when the test runs as root), and the uninstall leaves
# nothing behind.
#   InstallTest.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source="$1" build="$2"
tmp="$(mktemp -d)"
# The scratch tree goes at the end. A program the test started from it (the
# desktop action's conversion, a server waiting for calls) may still be
# finishing and writing there: it is stopped first, and the removal is tried
# again while its last files close.
cleanup() {
  pkill -f -- "$tmp" 2> /dev/null || true
  for _ in $(seq 20); do
    rm -rf "$tmp" 2> /dev/null && return 0
    sleep 0.25
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
chmod 755 "$tmp"
prefix=/opt/calvex
dest="$tmp/dest"
root="$dest$prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; fail "install"; }

for f in bin/calvex lib/calvex/Calvex lib/calvex/calvex-shell lib/calvex/OxbelObj.so lib/calvex/Engine.so \
         lib/calvex/LA.so lib/calvex/Res.Calvex0.so lib/calvex/Res.Shared.Calvex.so lib/calvex/PDFCVContextMenu.so \
         lib/calvex/PDFCalvex0 lib/calvex/Support/Qinfo share/applications/calvex.desktop share/metainfo/io.github.zentu.calvex.metainfo.xml \
         share/icons/hicolor/scalable/apps/calvex.svg; do
  [ -e "$root/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/calvex.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  file "$png" | grep -q "$size x $size" || fail "the ${size}x${size} icon has another size: $(file "$png")"
done
if find "$root/lib/calvex" -name '*Test*' | grep -q .; then fail "test modules are installed"; fi
grep -qx "Exec=$prefix/bin/calvex %F" "$root/share/applications/calvex.desktop" || fail "the desktop entry's Exec"
desktop-file-validate "$root/share/applications/calvex.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/io.github.zentu.calvex.metainfo.xml" || fail "appstreamcli validate"

# A command in a home of its own: in_home NAME COMMAND... (in $tmp/NAME/work,
# output in $tmp/NAME/out.txt and err.txt).
in_home() {
  local home="$tmp/$1"; shift
  mkdir -p "$home/work" "$home/runtime"
  chmod 700 "$home/runtime"
  (cd "$home/work" && env -u CALVEX_REGISTRY_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" \
     XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen "$@") \
    > "$home/out.txt" 2> "$home/err.txt"
}
# The installed command: calvex_in NAME [RUNNER...] -- ARGUMENTS
calvex_in() {
  local name="$1"; shift
  local runner=()
  while [ "$1" != "--" ]; do runner+=("$1"); shift; done
  shift
  in_home "$name" "${runner[@]}" "$root/bin/calvex" "$@"
}
# The silent run on the samples, word-processor documents in the "docx" mode
# (no office converter needed): convert NAME [RUNNER...]
convert() {
  local name="$1"; shift
  local home="$tmp/$name"
  mkdir -p "$home/config/Zentu" "$home/work"
  printf 'CALVEX-REGISTRY 1\n[Software\\Zentu\\PDFCalvex\\3.00\\Export\\doc]\n"Mode"=sz:"docx"\n' \
    > "$home/config/Zentu/user.reg"
  cp "$source/Samples/scanned.pdf" "$source/Samples/born-digital.pdf" "$home/work/"
  chmod -R a+rwX "$home"
  calvex_in "$name" "$@" -- scanned.pdf born-digital.pdf || { cat "$home/err.txt"; fail "calvex a.pdf b.pdf ($name)"; }
  for doc in scanned.docx born-digital.docx; do
    [ -s "$home/work/$doc" ] || { cat "$home/err.txt"; fail "no $doc ($name)"; }
    grep -q "$doc" "$home/out.txt" || fail "$doc is not printed ($name)"
  done
}
convert owner
# The user's own desktop files (an application of another maker and its
# icon): the registration and its removal refresh their caches, and without
# the tools on PATH they still succeed.
data="$tmp/owner/data"
mkdir -p "$data/applications" "$data/icons/hicolor/16x16/apps"
printf '[Desktop Entry]\nType=Application\nName=Survey viewer\nExec=survey %%f\nMimeType=text/x-survey;\n' \
  > "$data/applications/survey.desktop"
cp "$root/share/icons/hicolor/16x16/apps/calvex.png" "$data/icons/hicolor/16x16/apps/survey.png"
in_home owner env PATH=/nonexistent "$root/lib/calvex/Calvex" -Deinstall || { cat "$tmp/owner/err.txt"; fail "-Deinstall without the tools"; }
[ ! -e "$data/applications/mimeinfo.cache" ] || fail "a desktop database without its tool"
# After the registration, the desktop entry's action "Convert into Searchable
# PDF" on a sample: the searchable PDF appears beside it.
calvex_in owner -- -Install || fail "calvex -Install (owner)"
grep -q "^text/x-survey=survey.desktop;" "$data/applications/mimeinfo.cache" ||
  fail "-Install did not refresh the desktop database"
[ -s "$data/icons/hicolor/icon-theme.cache" ] || fail "-Install did not refresh the icon cache"
rm "$data/applications/mimeinfo.cache" "$data/icons/hicolor/icon-theme.cache"
calvex_in owner -- -Deinstall || fail "calvex -Deinstall (owner)"
[ -f "$data/applications/mimeinfo.cache" ] && [ -f "$data/icons/hicolor/icon-theme.cache" ] ||
  fail "-Deinstall did not refresh the caches"
calvex_in owner -- -Install || fail "calvex -Install (owner, again)"
action="$(sed -n '/^\[Desktop Action SearchablePdf\]/,/^Exec=/s/^Exec=//p' "$root/share/applications/calvex.desktop")"
[ -n "$action" ] || fail "the desktop entry has no searchable-PDF action"
mkdir -p "$tmp/owner/action"
cp "$source/Samples/born-digital.pdf" "$tmp/owner/action/"
# The installed tree sits below DESTDIR: the action's program is taken from there.
command="${action//$prefix/$root}"
command="${command/\%F/$tmp/owner/action/born-digital.pdf}"
in_home owner sh -c "$command" || { cat "$tmp/owner/err.txt"; fail "the desktop action"; }
result="$tmp/owner/action/born-digital(1).pdf"
for _ in $(seq 1800); do [ -f "$result" ] && break; sleep 0.1; done
[ -f "$result" ] || fail "the desktop action made no searchable PDF"
pdftotext "$result" - | grep -q "open day" || fail "the searchable PDF lacks the sample's text"

# A user who cannot write the program folder: the registrations an owner made
# there are seen, and the user's own go into the user's data folder.
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
  grep -q "PDFCalvex3.CalvexIntegration" "$root/lib/calvex/machine.reg" || fail "no registration in the program folder"
  chmod -R a-w "$root/lib/calvex"
  guest=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  install -d -m 700 -o nobody -g nogroup "$tmp/guest/runtime"
  convert guest "${guest[@]}"
  calvex_in guest "${guest[@]}" -- -Install || { cat "$tmp/guest/err.txt"; fail "calvex -Install (guest)"; }
  grep -q "PDFCalvex3.CalvexIntegration" "$tmp/guest/data/Zentu/machine.reg" ||
    fail "the guest's registrations are not in the guest's data folder"
  [ -e "$tmp/guest/data/kio/servicemenus/calvex-1.desktop" ] || fail "no file-manager menus for the guest"
  chmod -R u+w "$root/lib/calvex"
fi

"$source/Desktop/uninstall.sh" "$build" "$prefix" "$dest" > /dev/null || fail "uninstall"
left="$(find "$dest" -mindepth 1 ! -path "$dest/opt" ! -path "$root")"
[ -z "$left" ] || fail "the uninstall left: $left"

# Into a prefix of its own, without DESTDIR, as a user installs: the
# prefix's desktop database lists the program for PDF files and its icon
# cache holds the icon; the uninstall takes both away with the rest.
own="$tmp/prefix"
cmake --install "$build" --prefix "$own" > "$tmp/install-own.log" || { cat "$tmp/install-own.log"; fail "install (prefix)"; }
grep -q "^application/pdf=.*calvex.desktop" "$own/share/applications/mimeinfo.cache" ||
  fail "make install did not refresh the desktop database"
grep -q calvex "$own/share/icons/hicolor/icon-theme.cache" || fail "make install did not refresh the icon cache"
"$source/Desktop/uninstall.sh" "$build" "$own" > /dev/null || fail "uninstall (prefix)"
left="$(find "$own" -mindepth 1)"
[ -z "$left" ] || fail "the uninstall of the prefix left: $left"
echo "installed, converted and uninstalled"
