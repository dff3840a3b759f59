#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# The deployed program under Wine, ended as Windows ends it at log-off (wineboot --end-session:
# WM_QUERYENDSESSION, WM_ENDSESSION, then the process is ended at once), with a phone whose
# model, maker and checks hold characters outside ASCII, answered by the Windows fake adb:
#  1. a whole run: the record (model and maker whole) is in the database, the results file
#     (its name and content whole) is written; the log starts with the version line (code page
#     65001: the manifest's UTF-8) and its last line, whole on disk, is the stop line;
#  2. the database cannot be opened (a file named "databases" in its way), so the completion
#     is still under way when the session ends: the log names the record with its JSON (the
#     text whole) before the stop line, and the stop line is the last line on disk.
# Needs the deployment folder (app-tests.sh step 1, or cmake --install build-mingw --prefix
# build-mingw/deploy). Exit status non-zero when anything fails.
#   BENCH_WINEPREFIX  Wine's prefix (default ~/.cache/dellivorn-bench/wineprefix)
#   BENCH_WIN_BUILD   build folder (default build-mingw/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${BENCH_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/dellivorn-bench}"
build="${BENCH_WIN_BUILD:-$root/build-mingw}"
program="$build/deploy/bin/dellivorn-bench.exe"
[ -f "$program" ] || { echo "FAIL session-end: no deployed program at $program"; exit 1; }

# shellcheck source=wine-env.sh
source "$here/wine-env.sh"
export WINEPREFIX="${BENCH_WINEPREFIX:-$cache/wineprefix}"
work="$(mktemp -d "${TMPDIR:-/tmp}/dellivorn-session-end.XXXXXX")"
xvfb_pid=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
display_file="$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"
wine_prefix_ready
"$wineserver" -p

failed=0
phone="CAFÉ-01"

# The phone: model and maker outside ASCII, the app installed, 20 results named outside ASCII.
write_scenario() { # folder
  local folder=$1 tab=$'\t' i
  mkdir -p "$folder/logcat"
  printf 'List of devices attached\n%s\tdevice\n\n' "$phone" >"$folder/devices.txt"
  {
    printf '*%sgetprop ro.product.model%s0%sMotorola edge³\\n\n' "$tab" "$tab" "$tab"
    printf '*%sgetprop ro.product.manufacturer%s0%sCafé Móviles\\n\n' "$tab" "$tab" "$tab"
    printf '*%spm list packages com.orbelquantex.dellivorn%s0%spackage:com.orbelquantex.dellivorn\\n\n' "$tab" "$tab" "$tab"
    printf '*%sam start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest%s0%sStarting\\n\n' "$tab" "$tab" "$tab"
  } >"$folder/shell.tsv"
  {
    echo "01-01 10:00:00.500  1  1 I flutter : dado_hojo"
    for i in $(seq 20); do echo "01-01 10:00:01.000  1  1 I flutter : 0472540764@dellivorn: {\"cámara_ñ$i\":1}"; done
  } >"$folder/logcat/$phone.log"
}

# Runs the program in `folder` until `ready` (a Python expression over the log's text, `log`,
# and the number of records stored, `rows()`) holds, then ends the session as Windows does at
# log-off; fails on a timeout.
run_until_then_log_off() { # label folder ready-expression
  local label=$1 folder=$2 ready=$3 scenario="$work/$1-scenario" bat="$work/$1.bat" pid
  write_scenario "$scenario"
  wine_bat "$bat" "set QT_QUICK_BACKEND=software" "set QT_QPA_PLATFORM=windows" \
    "set FAKE_ADB_SCENARIO=$(windows_path "$scenario")" \
    "set PATH=$(windows_path "$build/fake-adb");%SystemRoot%\\system32;%SystemRoot%" \
    "\"$(windows_path "$program")\" 2> \"$(windows_path "$work/$label.console.txt")\""
  (cd "$folder" && exec "$wine" cmd /c "$(windows_path "$bat")" >"$work/$label.wine.txt" 2>&1) &
  pid=$!
  local limit=$((SECONDS + 180))
  until python3 - "$folder" "$ready" 2>/dev/null <<'PY'
import os, sqlite3, sys
folder, ready = sys.argv[1], sys.argv[2]
log = open(os.path.join(folder, "dellivorn-bench.log"), encoding="utf-8", errors="replace").read()
def rows():
    database = sqlite3.connect(f"file:{os.path.join(folder, 'databases', 'new_databasev2.db')}?mode=ro", uri=True)
    try:
        return database.execute("SELECT COUNT(*) FROM info").fetchone()[0]
    finally:
        database.close()
sys.exit(0 if eval(ready) else 1)
PY
  do
    if [ $SECONDS -ge $limit ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "FAIL session-end $label: not ready after $((SECONDS - limit + 180)) s; the log's end:"
      tail -5 "$folder/dellivorn-bench.log" 2>/dev/null | tr -d '\r' || true
      kill "$pid" 2>/dev/null || true
      touch "$scenario/logcat.stop" "$scenario/track.stop"
      return 1
    fi
    sleep 1
  done
  "$wine" wineboot --end-session >"$work/$label.wineboot.txt" 2>&1 || true
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  touch "$scenario/logcat.stop" "$scenario/track.stop"
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL session-end $label: the program still runs 30 s after the session ended"
    kill "$pid" 2>/dev/null || true
    return 1
  fi
}

# What a run left: prints the problems, nothing when all is well.
check_folder() { # folder stored(1|0)
  python3 - "$1" "$2" "$phone" <<'PY'
import json, os, re, sqlite3, sys
folder, stored, phone = sys.argv[1], sys.argv[2] == "1", sys.argv[3]
problems = []
model, maker = "Motorola edge³", "Café Móviles"
checks = [f"cámara_ñ{i}" for i in range(1, 21)]
raw = open(os.path.join(folder, "dellivorn-bench.log"), "rb").read()
text = raw.decode("utf-8", errors="replace")
if not raw.endswith(b"\n"):
    problems.append("the log's last line is not whole")
stamp = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d (.*)$")
lines = [stamp.match(line).group(1) if stamp.match(line) else "<no time> " + line for line in text.rstrip("\n").split("\n")]
if not re.match(r"^Dellivorn Bench \S+ started: .*, Qt 6\.\S+, code page 65001$", lines[0]):
    problems.append(f"first line: {lines[0]!r}")
if lines[-1] not in ("Dellivorn Bench stopped: Windows is logging off", "Dellivorn Bench stopped: Windows is shutting down"):
    problems.append(f"last line: {lines[-1]!r}")
# A line about a phone carries the phone's id before it in the log file.
if not any(line.startswith(f"[{phone}] Launching {phone}") for line in lines):
    problems.append(f"no '[{phone}] Launching {phone}' line")
results = os.path.join(folder, f"logcat_results_{phone}.json")
try:
    names = [name for entry in json.load(open(results, encoding="utf-8")) for name in entry]
    if names != checks:
        problems.append(f"results file holds {names}")
except Exception as error:
    problems.append(f"results file {os.listdir(folder)}: {error}")
if stored:
    try:
        database = sqlite3.connect(f"file:{os.path.join(folder, 'databases', 'new_databasev2.db')}?mode=ro", uri=True)
        rows = database.execute("SELECT manufacturer, model FROM info").fetchall()
        database.close()
        if rows != [(maker, model)]:
            problems.append(f"database rows {rows}")
    except Exception as error:
        problems.append(f"database: {error}")
else:
    named = [line for line in lines if line.startswith("Record not stored at exit: ")]
    if len(named) != 1:
        problems.append(f"{len(named)} records named as not stored")
    else:
        record = json.loads(named[0][len("Record not stored at exit: "):])
        if record.get("model") != model or record.get("manufacturer") != maker:
            problems.append(f"record named: {named[0]!r}")
        if lines.index(named[0]) > len(lines) - 2:
            problems.append("the record is not named before the stop line")
print("; ".join(problems))
PY
}

for label in stored under-way; do
  folder="$work/$label"
  mkdir -p "$folder"
  if [ "$label" = stored ]; then
    stored=1
    ready="'JSON file updated: logcat_results_$phone.json' in log and rows() == 1"
  else
    stored=0
    # In the database's way: the record waits for a store that never opens.
    touch "$folder/databases"
    ready="'JSON file updated: logcat_results_$phone.json' in log and 'Error creating item: ' in log"
  fi
  t0=$SECONDS
  if run_until_then_log_off "$label" "$folder" "$ready"; then
    problems="$(check_folder "$folder" "$stored")"
    if [ -z "$problems" ]; then
      echo "PASS session-end $label: ended by the session's end after $((SECONDS - t0)) s; stop line last on disk, texts whole"
      grep -E 'Dellivorn Bench [^ ]* ?started: |Dellivorn Bench stopped: |Record not stored at exit: ' "$folder/dellivorn-bench.log" |
        cut -c1-200 | sed 's/^/  /'
    else
      echo "FAIL session-end $label: $problems"
      tail -8 "$folder/dellivorn-bench.log" | tr -d '\r'
      failed=1
    fi
  else
    failed=1
  fi
done
exit $failed
