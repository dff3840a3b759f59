#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# The program for Windows as an operator gets it, checked on Linux:
#  1. builds it (compile-check.sh: dellivorn-bench.exe with its pages, GUI subsystem, icon and
#     version resource) and installs it into a deployment folder (cmake --install: Qt's and
#     MinGW's DLLs, the windows platform plugin, the JPEG plugin, the QML modules the pages
#     import, Qt's Spanish translations), checked for what must and must not be there;
#  2. runs the deployed program under Wine, on an X server of its own (Xvfb) with the windows
#     platform plugin and nothing but the deployment folder and the Windows fake adb on the
#     search path, in an empty working folder: one phone is launched, counted to 100 from the
#     time the phone told, and its results file and record are written; then with no adb at
#     all: the start failure is reported and the program keeps running;
#  3. makes the setup program (cpack -G NSIS: dellivorn-bench-<version>-win64.exe, a 64-bit
#     Windows program, left in the build folder), checks that it is one, installs it silently
#     (/S) with 64-bit Wine into a fresh Wine prefix with a scratch HOME,
#     runs the installed program as the Start-menu shortcut does and checks the same run, then
#     uninstalls it silently.
# Exit status non-zero when anything fails.
#   BENCH_MINGW_QT    prebuilt Windows Qt prefix to unpack (see prefix.sh)
#   BENCH_WINEPREFIX  Wine's prefix for step 2 (default ~/.cache/dellivorn-bench/wineprefix)
#   BENCH_WIN_BUILD   build folder (default build-mingw/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${BENCH_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/dellivorn-bench}"
build="${BENCH_WIN_BUILD:-$root/build-mingw}"
start_all=$SECONDS

"$root/scripts/install-packages.sh" scripts/windows/packages-setup.txt
"$root/scripts/install-packages.sh" scripts/windows/packages-app-tests.txt

"$here/compile-check.sh"
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"

failed=()
pass() { echo "PASS $*"; }
fail() { echo "FAIL $*"; failed+=("$1"); }

work="$(mktemp -d "${TMPDIR:-/tmp}/dellivorn-app-tests.XXXXXX")"
xvfb_pid=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# 1. The deployment folder.
deploy="$build/deploy"
rm -rf "$deploy"
cmake --install "$build" --prefix "$deploy" >"$build/deploy.log"
bin="$deploy/bin"
program="$bin/dellivorn-bench.exe"
missing=()
for file in dellivorn-bench.exe start-from-menu.exe platforms/qwindows.dll imageformats/qjpeg.dll \
    Qt6Core.dll Qt6Gui.dll Qt6Qml.dll Qt6Quick.dll Qt6QuickControls2.dll libhpdf.dll \
    libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
    qml/QtQml/qmldir qml/QtQml/WorkerScript/qmldir qml/QtQuick/qmldir qml/QtQuick/Window/qmldir \
    qml/QtQuick/Controls/qmldir qml/QtQuick/Controls/Material/qmldir qml/QtQuick/Controls/Basic/qmldir \
    qml/QtQuick/Templates/qmldir qml/QtQuick/Dialogs/qmldir qml/QtQuick/Dialogs/quickimpl/qmldir \
    qml/QtQuick/Layouts/qmldir qml/Qt/labs/folderlistmodel/qmldir \
    qml/Qt5Compat/GraphicalEffects/qmldir qml/Qt5Compat/GraphicalEffects/private/qmldir \
    translations/qtbase_es.qm translations/qtdeclarative_es.qm; do
  [ -f "$bin/$file" ] || missing+=("$file")
done
# What the program does not use: the test libraries and modules, other platforms, the styles
# not chosen, tooling, static or import libraries, type descriptions.
unwanted="$(cd "$bin" && find . \( -iname 'Qt6Test.dll' -o -iname 'Qt6QuickTest.dll' -o -path './qml/QtTest*' \
    -o -iname 'qoffscreen.dll' -o -iname 'qminimal.dll' -o -path './qml/QtQuick/tooling*' \
    -o -path './qml/QtQuick/Controls/Fusion*' -o -path './qml/QtQuick/Controls/Universal*' \
    -o -path './tls*' -o -path './generic*' -o -name '*.a' -o -name '*.qmltypes' \) -print)"
subsystem="$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^Subsystem[[:space:]]*//p')"
version="$(strings -el -n 2 "$program" | grep -A1 -x ProductVersion | tail -n 1 || true)"
project_version="$(sed -n 's/^project(dellivorn-bench VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
if [ ${#missing[@]} -eq 0 ] && [ -z "$unwanted" ] && [[ "$subsystem" == *"Windows GUI"* ]] &&
   [ "$version" = "$project_version" ] && x86_64-w64-mingw32-objdump -h "$program" | grep -q '\.rsrc'; then
  pass "deployment folder: $(find "$bin" -type f | wc -l) files, $(du -sh "$bin" | cut -f1); GUI subsystem, version $version"
else
  fail deployment "missing: ${missing[*]:-none}; not wanted: ${unwanted:-none}; subsystem: $subsystem; version: '$version'"
fi

# An X server of its own: the windows platform plugin draws through Wine's X11 driver.
display_file="$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"

# One phone: it answers the model and maker, tells its time, has the companion app, and its log
# holds an earlier run (before the time it tells, not to be counted) and this run's 20 results.
write_scenario() { # folder
  local folder=$1 tab=$'\t' i
  mkdir -p "$folder/logcat"
  printf 'List of devices attached\nWINE0001\tdevice\n\n' >"$folder/devices.txt"
  {
    printf '*%sgetprop ro.product.model%s0%sPixel 7\\n\n' "$tab" "$tab" "$tab"
    printf '*%sgetprop ro.product.manufacturer%s0%sGoogle\\n\n' "$tab" "$tab" "$tab"
    printf "*%sdate +'%%m-%%d %%H:%%M:%%S'%s0%s01-01 10:00:00\\\\n\n" "$tab" "$tab" "$tab"
    printf '*%spm list packages com.orbelquantex.dellivorn%s0%spackage:com.orbelquantex.dellivorn\\n\n' "$tab" "$tab" "$tab"
    printf '*%sam start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest%s0%sStarting\\n\n' "$tab" "$tab" "$tab"
  } >"$folder/shell.tsv"
  {
    echo "01-01 09:00:00.000  1  1 I flutter : dado_hojo"
    for i in $(seq 20); do echo "01-01 09:00:01.000  1  1 I flutter : 0472540764@dellivorn: {\"earlier$i\":1}"; done
    echo "01-01 10:00:00.500  1  1 I flutter : dado_hojo"
    for i in $(seq 20); do echo "01-01 10:00:01.000  1  1 I flutter : 0472540764@dellivorn: {\"check$i\":1}"; done
  } >"$folder/logcat/WINE0001.log"
}

# Starts a Windows program through a .bat (its variables, its search path, stderr into a file)
# and lets it run in the background; echoes the Unix process id of the wine cmd.
start_windows_program() { # label folder-to-run-in program-or-starter adb-folder-or-empty scenario
  local label=$1 folder=$2 exe=$3 adb=$4 scenario=$5 bat="$work/$1.bat" path_line
  path_line="set PATH=%SystemRoot%\\system32;%SystemRoot%"
  [ -n "$adb" ] && path_line="set PATH=$(windows_path "$adb");%SystemRoot%\\system32;%SystemRoot%"
  # Qt Quick's Direct3D 11 renderer draws nothing under Wine: the software one stands in
  # (on Windows itself Direct3D 11 stays the default).
  wine_bat "$bat" "set QT_QUICK_BACKEND=software" "set QT_QPA_PLATFORM=windows" \
    "set FAKE_ADB_SCENARIO=$(windows_path "$scenario")" "$path_line" \
    "\"$(windows_path "$exe")\" 2> \"$(windows_path "$work/$label.console.txt")\""
  (cd "$folder" && exec "$wine" cmd /c "$(windows_path "$bat")" >"$work/$label.wine.txt" 2>&1) &
  echo $!
}

# Asks the program to close as Windows does (WM_CLOSE), then waits for it to end.
close_program() { # cmd-pid
  "$wine" taskkill /im dellivorn-bench.exe >/dev/null 2>&1 || true
  for _ in $(seq 150); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.2
  done
  return 1
}

# Waits up to N seconds for files to exist.
wait_for_files() { # seconds file...
  local limit=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $limit ]; do
    local all=1 file
    for file in "$@"; do [ -s "$file" ] || all=0; done
    [ $all -eq 1 ] && return 0
    sleep 1
  done
  return 1
}

# The results file and the record of one completed run, as the bench writes them.
check_run_output() { # folder scenario console-file -> prints what is wrong
  python3 - "$1" "$2" "$3" <<'PY'
import json, os, sqlite3, sys
folder, scenario, console = sys.argv[1:4]
problems = []
try:
    results = json.load(open(os.path.join(folder, "logcat_results_WINE0001.json"), encoding="utf-8"))
    names = sorted(name for entry in results for name in entry)
    wanted = sorted(f"check{i}" for i in range(1, 21))
    if not all(isinstance(entry, dict) and len(entry) == 1 for entry in results) or names != wanted:
        problems.append(f"results file holds {names}")
except Exception as error:
    problems.append(f"results file: {error}")
try:
    database = sqlite3.connect(f"file:{os.path.join(folder, 'databases', 'new_databasev2.db')}?mode=ro", uri=True)
    rows = database.execute("SELECT manufacturer, model FROM info").fetchall()
    version = database.execute("PRAGMA user_version").fetchone()[0]
    database.close()
    if rows != [("Google", "Pixel 7")] or version != 1:
        problems.append(f"database rows {rows}, user version {version}")
except Exception as error:
    problems.append(f"database: {error}")
invocations = open(os.path.join(scenario, "invocations.log"), encoding="utf-8", errors="replace").read()
for wanted in ("track-devices", "-s WINE0001 shell am start -n", "-s WINE0001 logcat -T 01-01 10:00:00.000"):
    if wanted not in invocations:
        problems.append(f"adb never ran with '{wanted}'")
text = open(console, encoding="utf-8", errors="replace").read() if os.path.exists(console) else ""
for bad in ("qrc:/", "file:///", "is not installed", "plugin cannot be loaded", "QQmlApplicationEngine failed"):
    if bad in text:
        problems.append(f"console reports a load error: {bad}")
print("; ".join(problems))
PY
}

# One whole run of a program against the one-phone scenario, then closed as Windows closes it.
run_one_phone() { # label folder-to-run-in exe output-folder
  local label=$1 folder=$2 exe=$3 out=$4 scenario="$work/$1-scenario" pid problems
  write_scenario "$scenario"
  pid="$(start_windows_program "$label" "$folder" "$exe" "$build/fake-adb" "$scenario")"
  local t0=$SECONDS
  if ! wait_for_files 180 "$out/logcat_results_WINE0001.json" "$out/databases/new_databasev2.db"; then
    fail "$label" "no results file or database in $out after 180 s"
    close_program "$pid" || kill "$pid" 2>/dev/null || true
    touch "$scenario/logcat.stop" "$scenario/track.stop"
    tail -20 "$work/$label.console.txt" 2>/dev/null | tr -d '\r' || true
    return
  fi
  # The record follows the results file within the same completion.
  sleep 3
  local took=$((SECONDS - t0)) closed=1
  close_program "$pid" || closed=0
  touch "$scenario/logcat.stop" "$scenario/track.stop"
  problems="$(check_run_output "$out" "$scenario" "$work/$label.console.txt")"
  [ $closed -eq 1 ] || problems+="; the program did not end within 30 s of being asked to close"
  if [ -z "$problems" ]; then
    pass "$label: launched, counted to 100 and stored in $took s; closed on request"
  else
    fail "$label" "$problems"
    tr -d '\r' <"$work/$label.console.txt" | tail -20 || true
  fi
}

# 2. The deployed program under Wine.
export WINEPREFIX="${BENCH_WINEPREFIX:-$cache/wineprefix}"
wine_prefix_ready
"$wineserver" -p
run_folder="$work/deployed-run"
mkdir -p "$run_folder"
run_one_phone deployed "$run_folder" "$program" "$run_folder"

# The same run with a central store configured: the completion also reaches a PostgreSQL
# server on this machine (through the deployed libpq.dll), once.
pg="$work/central-pg"
pg_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
if "$root/tests/support/pg-server.sh" init "$pg" && "$root/tests/support/pg-server.sh" start "$pg" "$pg_port"; then
  psql -q "host=127.0.0.1 port=$pg_port user=postgres dbname=postgres" -c 'CREATE DATABASE bench'
  central_folder="$work/central-run"
  mkdir -p "$central_folder"
  printf '[central]\nconnection="host=127.0.0.1 port=%s dbname=bench user=postgres sslmode=disable"\nbench=Wine bench\n' \
    "$pg_port" >"$central_folder/dellivorn-bench.ini"
  run_one_phone central "$central_folder" "$program" "$central_folder"
  sent=""
  for _ in $(seq 60); do
    sent="$(psql -At "host=127.0.0.1 port=$pg_port user=postgres dbname=bench" \
      -c "SELECT count(*) || ' ' || min(bench) || ' ' || min(device_id) || ' ' || min(jsonb_array_length(results)) FROM bench_runs" 2>/dev/null || true)"
    [ "${sent%% *}" = 1 ] && break
    sleep 1
  done
  if [ "$sent" = "1 Wine bench WINE0001 20" ]; then
    pass "central: the completion reached the central store once (bench, device, 20 results)"
  else
    fail central "bench_runs holds \"$sent\", not the one run; console: $(grep -m3 '^Central' "$work/central.console.txt" | tr -d '\r')"
  fi
  "$root/tests/support/pg-server.sh" stop "$pg" || true
else
  fail central "no PostgreSQL server could be started"
fi

# No adb anywhere on the search path: the start failure is reported, the program stays up.
no_adb_folder="$work/no-adb"
mkdir -p "$no_adb_folder"
pid="$(start_windows_program no-adb "$no_adb_folder" "$program" "" "$work/no-adb")"
sleep 20
if kill -0 "$pid" 2>/dev/null && grep -q '^Failed to start adb process: ' "$work/no-adb.console.txt" 2>/dev/null; then
  reported="$(grep -m1 '^Failed to start adb process: ' "$work/no-adb.console.txt" | tr -d '\r')"
  if close_program "$pid"; then
    pass "no adb: \"$reported\", still running; closed on request"
  else
    kill "$pid" 2>/dev/null || true
    fail no-adb "\"$reported\", but the program did not end within 30 s of being asked to close"
  fi
else
  close_program "$pid" || kill "$pid" 2>/dev/null || true
  fail no-adb "the start failure was not reported, or the program ended: $(tr -d '\r' <"$work/no-adb.console.txt" 2>/dev/null | tail -5)"
fi
"$wineserver" -k 2>/dev/null || true
# Log-off while a completion is under way, with texts outside ASCII (its own script).
"$here/session-end-test.sh" || failed+=(session-end)

# 3. The setup program, installed silently into a fresh Wine prefix with a scratch HOME.
rm -f "$build"/dellivorn-bench-*-win64.exe
(cd "$build" && cpack -G NSIS >"$build/cpack.log" 2>&1) || { fail setup-program "cpack -G NSIS failed"; tail -20 "$build/cpack.log"; }
setup="$(ls "$build"/dellivorn-bench-"$project_version"-win64.exe 2>/dev/null || true)"
setup_format="$([ -n "$setup" ] && x86_64-w64-mingw32-objdump -f "$setup" 2>/dev/null | sed -n 's/.*file format //p' || true)"
if [ -n "$setup" ] && [ "$setup_format" != pei-x86-64 ]; then
  fail setup-program "$(basename "$setup") is not a 64-bit Windows program (${setup_format:-unknown format})"
  setup=""
fi
if [ -n "$setup" ]; then
  pass "setup program: $(basename "$setup"), 64-bit ($setup_format), $(du -h "$setup" | cut -f1)"
  export HOME="$work/home"
  mkdir -p "$HOME"
  export WINEPREFIX="$work/wineprefix"
  wine_prefix_ready
  "$wineserver" -p
  t0=$SECONDS
  # (wine returns when the setup program has ended.)
  "$wine" "$(windows_path "$setup")" /S >"$work/setup.txt" 2>&1 || true
  installed="$WINEPREFIX/drive_c/Program Files/Dellivorn Bench"
  shortcut="$(find "$WINEPREFIX/drive_c" -ipath '*/Start Menu/Programs/Dellivorn Bench/Dellivorn Bench.lnk' | head -n 1)"
  if [ -f "$installed/Uninstall.exe" ] && [ -n "$shortcut" ] && [ -d "$installed/bin" ] &&
     [ "$(cd "$installed/bin" && find . -type f | sort)" = "$(cd "$bin" && find . -type f | sort)" ]; then
    pass "silent install in $((SECONDS - t0)) s: the deployment folder under Program Files, shortcut $(basename "$shortcut"), uninstaller"
  else
    fail install "installed: $(ls "$installed" 2>&1 | tr '\n' ' '); shortcut: ${shortcut:-none}"
  fi
  # As the Start-menu shortcut: the starter, run from an unrelated folder, starts the program in
  # the user's Documents\Dellivorn Bench, which it makes.
  documents_windows="$("$wine" cmd /c 'echo %USERPROFILE%\Documents' 2>/dev/null | tr -d '\r')"
  documents="$(realpath -m "$("$wine" winepath -u "$documents_windows" 2>/dev/null | tr -d '\r')")"
  elsewhere="$work/elsewhere"
  mkdir -p "$elsewhere"
  if [ -f "$installed/bin/start-from-menu.exe" ]; then
    run_one_phone installed "$elsewhere" "$installed/bin/start-from-menu.exe" "$documents/Dellivorn Bench"
    if [ -n "$(ls -A "$elsewhere")" ]; then
      fail installed-folder "written into the folder the shortcut was started from: $(ls -A "$elsewhere")"
    fi
  fi
  # The uninstaller runs a copy of itself and returns at once: its work is waited for below.
  "$wine" "C:\\Program Files\\Dellivorn Bench\\Uninstall.exe" /S >/dev/null 2>&1 || true
  for _ in $(seq 30); do [ -e "$installed/bin" ] || break; sleep 1; done
  if [ ! -e "$installed/bin" ] && [ ! -e "$shortcut" ] &&
     [ -f "$documents/Dellivorn Bench/logcat_results_WINE0001.json" ]; then
    pass "silent uninstall: program and shortcut removed, the data in Documents kept"
  else
    fail uninstall "left: $(ls "$installed" 2>&1 | tr '\n' ' ') ${shortcut:+shortcut $([ -e "$shortcut" ] && echo kept)}"
  fi
  "$wineserver" -k 2>/dev/null || true
else
  fail setup-program "no dellivorn-bench-$project_version-win64.exe in $build"
fi

echo "App tests: $((SECONDS - start_all)) s, ${#failed[@]} failed ${failed[*]:-}"
[ ${#failed[@]} -eq 0 ]
