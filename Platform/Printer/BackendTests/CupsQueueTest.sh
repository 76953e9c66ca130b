#!/usr/bin/env bash
# The printer queue "PDF-Calvex-3.0" on a cupsd of the test's own (its own
# configuration, spool and log folders, listening on 127.0.0.1 only, on a
# free port), its device the program folder of the build: a text file
# printed with lp comes out of the calvex backend as a PDF file whose text
# is the file's, saved when no program of the user waits for it and no
# desktop session of the user is known; a printer of a program that waits
# for a job (a stand-in) takes the job and raises its events there; on a
# known session the program's automation server (a stand-in) is started
# and asked to open its Create window with the printed document.
#   CupsQueueTest.sh BACKEND FILTER JOB_PROGRAM WAITING_PRINTER CREATE_STANDIN PPD CUPSD SAMPLE_PDF SAMPLE_WORDS
set -euo pipefail
backend="$1" filter="$2" jobprogram="$3" waiting="$4" standin="$5" ppd="$6" cupsd="$7" sample="$8" words="$9"
fail() { echo "FAIL: $*" >&2; [ -f "$tmp/log/error_log" ] && tail -30 "$tmp/log/error_log" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "cupsd runs its backends as root only for root: nothing to test"; exit 0; }

tmp="$(mktemp -d)"
pid=""
holder=""
# cupsd ends before its folders go.
cleanup() {
  local status=$?
  if [ -n "$pid" ]; then kill "$pid" 2> /dev/null || true; wait "$pid" 2> /dev/null || true; fi
  if [ -n "$holder" ]; then kill "$holder" 2> /dev/null || true; wait "$holder" 2> /dev/null || true; fi
  rm -rf "$tmp" || true
  exit $status
}
trap cleanup EXIT
chmod 755 "$tmp"
mkdir -p "$tmp/runtime" && chmod 700 "$tmp/runtime"
mkdir -p "$tmp/etc/ppd" "$tmp/spool/tmp" "$tmp/cache" "$tmp/run" "$tmp/log" "$tmp/bin/backend" "$tmp/out"
chmod 777 "$tmp/out"
# The system's filters and helpers, and the backend of the test alone (root's
# own and not writable by others, so that cupsd runs it, as root).
for part in daemon cgi-bin notifier monitor; do
  [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$tmp/bin/$part"
done
mkdir -p "$tmp/bin/filter"
for system in /usr/lib/cups/filter/*; do ln -s "$system" "$tmp/bin/filter/"; done
install -m 0755 "$filter" "$tmp/bin/filter/calvex-texttopdf"
install -m 0700 "$backend" "$tmp/bin/backend/calvex"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
cat > "$tmp/etc/cupsd.conf" << CONF
Listen 127.0.0.1:$port
LogLevel debug
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow 127.0.0.1
</Location>
CONF
cat > "$tmp/etc/cups-files.conf" << CONF
ServerRoot $tmp/etc
ServerBin $tmp/bin
DataDir /usr/share/cups
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/run
ErrorLog $tmp/log/error_log
AccessLog $tmp/log/access_log
PageLog $tmp/log/page_log
Printcap $tmp/run/printcap
Sandboxing Relaxed
SetEnv CALVEX_PDF_OUTPUT_DIR $tmp/out
SetEnv XDG_RUNTIME_DIR $tmp/runtime
SetEnv CALVEX_REGISTRY_DIR $tmp/registry
CONF
"$cupsd" -f -c "$tmp/etc/cupsd.conf" -s "$tmp/etc/cups-files.conf" &
pid=$!
export CUPS_SERVER="127.0.0.1:$port"
for _ in $(seq 100); do lpstat -r 2> /dev/null | grep -q "is running" && break; sleep 0.1; done
lpstat -r | grep -q "is running" || fail "the test's cupsd does not answer"

# The backend names its device when asked.
"$backend" | grep -q '^direct calvex:/ ' || fail "the backend lists no device"
lpadmin -p PDF-Calvex-3.0 -E -v "calvex:$(dirname "$jobprogram")" -P "$ppd" || fail "lpadmin"
printf 'Minutes of the river survey\nThe level rose by forty centimetres.\n' > "$tmp/minutes.txt"
chmod 644 "$tmp/minutes.txt"
lp -d PDF-Calvex-3.0 -t minutes.txt "$tmp/minutes.txt" > /dev/null || fail "lp"
result="$tmp/out/minutes.pdf"
for _ in $(seq 1200); do [ -f "$result" ] && break; sleep 0.1; done
[ -f "$result" ] || fail "no PDF from the queue"
text="$(pdftotext "$result" - | tr -s ' \n' ' ')"
case "$text" in
  *"Minutes of the river survey The level rose by forty centimetres."*) ;;
  *) fail "the PDF's text is '$text'" ;;
esac
# A second job of the same title gets a numbered name.
lp -d PDF-Calvex-3.0 -t minutes.txt "$tmp/minutes.txt" > /dev/null || fail "lp (second)"
for _ in $(seq 1200); do [ -f "$tmp/out/minutes(1).pdf" ] && break; sleep 0.1; done
[ -f "$tmp/out/minutes(1).pdf" ] || fail "the second job overwrote the first or made nothing"
# A PDF file, as the desktop's programs print, keeps its text.
cp "$sample" "$tmp/letter.pdf"
chmod 644 "$tmp/letter.pdf"
lp -d PDF-Calvex-3.0 -t letter.pdf "$tmp/letter.pdf" > /dev/null || fail "lp (PDF)"
for _ in $(seq 1200); do [ -f "$tmp/out/letter.pdf" ] && break; sleep 0.1; done
[ -f "$tmp/out/letter.pdf" ] || fail "no PDF from the queue for a PDF job"
pdftotext "$tmp/out/letter.pdf" - | tr -s ' \n' ' ' | grep -q "$words" || fail "the PDF job lost its text"

# A program of the user whose printer waits for a job: the job goes to it,
# and its printer's events reach it; nothing is saved beside.
XDG_RUNTIME_DIR="$tmp/runtime" "$waiting" "$tmp/held.pdf" > "$tmp/waiting.log" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q waiting "$tmp/waiting.log" && break; sleep 0.1; done
grep -q waiting "$tmp/waiting.log" || fail "the waiting printer did not start: $(cat "$tmp/waiting.log")"
lp -d PDF-Calvex-3.0 -t held.txt "$tmp/minutes.txt" > /dev/null || fail "lp (waiting printer)"
wait "$holder" || fail "the waiting printer saved nothing: $(cat "$tmp/waiting.log")"
holder=""
expected="$(printf 'waiting\nStart\nSpooled\nSaved %s\nCompleted 0' "$tmp/held.pdf")"
[ "$(cat "$tmp/waiting.log")" = "$expected" ] || fail "the waiting printer's events: $(cat "$tmp/waiting.log")"
pdftotext "$tmp/held.pdf" - | tr -s ' \n' ' ' | grep -q "Minutes of the river survey" || fail "the held job lost its text"
[ ! -e "$tmp/out/held.pdf" ] || fail "a job the waiting printer took was saved as well"
# Every job went through the job program of the device's program folder.
! grep -q "did not take the job" "$tmp/log/error_log" || fail "the job program failed a job"
# The user's desktop session is known (a program window noted its display)
# and no printer waits: the automation server, started for the job, is asked
# to open the Create window with the printed document, kept privately.
mkdir -p "$tmp/registry" && mkdir -p -m 700 "$tmp/runtime/calvex-session"
printf 'DISPLAY=:42\n' > "$tmp/runtime/calvex-session/display"
clsid='{CB102396-1553-44aa-8F59-4746B11BFA63}'
cat > "$tmp/registry/machine.reg" << REG
CALVEX-REGISTRY 1
[Software\\Classes\\CLSID\\$clsid\\LocalServer32]
@=sz:"$standin $tmp/create.log"
[Software\\Classes\\PDFCalvex3.CalvexIntegration.1\\CLSID]
@=sz:"$clsid"
REG
lp -d PDF-Calvex-3.0 -t survey.txt "$tmp/minutes.txt" > /dev/null || fail "lp (Create window)"
for _ in $(seq 1200); do [ -s "$tmp/create.log" ] && break; sleep 0.1; done
[ "$(cat "$tmp/create.log" 2> /dev/null)" = "Create Create $tmp/runtime/calvex-printed/survey.pdf :42" ] ||
  fail "the Create window was not asked for: $(cat "$tmp/create.log" 2> /dev/null)"
pdftotext "$tmp/runtime/calvex-printed/survey.pdf" - | tr -s ' \n' ' ' | grep -q "Minutes of the river survey" ||
  fail "the document for the Create window lost its text"
[ ! -e "$tmp/out/survey.pdf" ] || fail "a job handed to the Create window was saved as well"
rm "$tmp/runtime/calvex-session/display"

# A program folder that others may change runs nothing: the job is saved.
mkdir -p "$tmp/loose" && chmod 777 "$tmp/loose"
cp "$jobprogram" "$tmp/loose/"
lpadmin -p PDF-Calvex-3.0 -v "calvex:$tmp/loose" || fail "lpadmin (loose folder)"
lp -d PDF-Calvex-3.0 -t loose.txt "$tmp/minutes.txt" > /dev/null || fail "lp (loose folder)"
for _ in $(seq 1200); do [ -f "$tmp/out/loose.pdf" ] && break; sleep 0.1; done
[ -f "$tmp/out/loose.pdf" ] || fail "the job of a loose program folder was not saved"
# The scheduler writes the backend's message to its log on its own time.
for _ in $(seq 100); do grep -q "$tmp/loose/calvex-print-job is not the program" "$tmp/log/error_log" && break; sleep 0.1; done
grep -q "$tmp/loose/calvex-print-job is not the program" "$tmp/log/error_log" ||
  fail "the loose program folder was not refused"
echo "printed through the queue into $result and to a waiting printer"
