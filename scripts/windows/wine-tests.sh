#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Builds the Windows programs (compile-check.sh) and runs the Windows test programs under Wine,
# headless (the page tests on an X server of their own). Fails when any test fails.
#   BENCH_MINGW_QT    prebuilt Windows Qt prefix to unpack (see prefix.sh)
#   BENCH_WINEPREFIX  Wine's prefix (default ~/.cache/dellivorn-bench/wineprefix; created once)
#   BENCH_WIN_BUILD   build folder (default build-mingw/)
#   scripts/windows/wine-tests.sh [name ...]   runs only the tests named
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${BENCH_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/dellivorn-bench}"
build="${BENCH_WIN_BUILD:-$root/build-mingw}"

"$here/compile-check.sh"
prefix="$("$here/prefix.sh" 2>/dev/null | tail -n 1)"

# shellcheck source=wine-env.sh
source "$here/wine-env.sh"
export WINEPREFIX="${BENCH_WINEPREFIX:-$cache/wineprefix}"
# An X server of its own for the page tests, which draw through the windows platform plugin
# (Wine's X11 driver); set before the Wine server starts, so every program of the run has it.
"$root/scripts/install-packages.sh" scripts/windows/packages-app-tests.txt
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"
wine_prefix_ready
# One Wine server for the whole run, not one start per program.
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true; kill $xvfb_pid 2>/dev/null || true' EXIT

# Windows programs see the registry's PATH plus WINEPATH: Qt's and the compiler's DLLs.
runtime_dirs=("$prefix/bin")
# libpq and OpenSSL (the central store), unpacked beside the Qt prefix by prefix.sh.
runtime_dirs+=("$(dirname "$prefix")/libpq-mingw64/bin")
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  runtime_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")
done
winepath=""
for dir in "${runtime_dirs[@]}"; do
  winepath+="Z:${dir//\//\\};"
done
export WINEPATH="$winepath"

mapfile -t tests < "$build/wine-tests.txt"
[ $# -gt 0 ] && tests=("$@")

# Runs one Windows test program in its folder; Qt Test writes its results to <program>.txt
# there, everything else goes to the log. QT_* variables of the Unix environment do not reach
# Windows programs: cmd sets them. Programs that need a console (tst_windows) get a terminal
# (script), as a program started from a console window on a desktop has.
run_windows() { # folder program log [WINEPATH] [test functions...]
  local settings="set QT_QPA_PLATFORM=offscreen&&"
  # The page tests need fonts, which the offscreen platform finds none of under Wine: they run
  # in windows on the X server, drawn by Qt Quick's software renderer (its Direct3D 11 one draws
  # nothing under Wine).
  [ "$2" = tst_qml ] && settings="set QT_QPA_PLATFORM=windows&& set QT_QUICK_BACKEND=software&&"
  local command="$wine cmd /c '$settings $2.exe -o $2.txt,txt ${*:5}'"
  rm -f "$1/$2.txt"
  # Wine starts the program in the Unix working folder (as Z:\...).
  if [ "$2" = tst_windows ]; then
    (cd "$1" && WINEPATH="${4-$WINEPATH}" timeout 900 script -qec "$command" "$3" >/dev/null)
  else
    (cd "$1" && WINEPATH="${4-$WINEPATH}" timeout 900 sh -c "$command" >"$3" 2>&1)
  fi
}
passed() { # results
  [ -f "$1" ] && grep -q '^Totals: .* 0 failed' "$1"
}

# Cases not run under Wine. (The cases with run limits take them from a run of the fake adb
# measured in the same test program, so a Windows process that starts slowly on a busy machine
# does not fail them: tests/support/AdbTestSupport.h.)
declare -A not_under_wine=(
  # Pages: the card's hover zoom is driven by synthetic mouse moves, which the windows platform
  # under Wine undoes at once (Wine reports the X pointer, outside the window, as the mouse
  # leaving); the 960 x 600 text check measures Wine's stand-in fonts, not Windows' own, in
  # which two check chips of the report page come out wider than on Windows or Linux. The
  # icon buttons' tooltips are shown by hover, driven the same way.
  [tst_qml]="CardF::test_colour_and_hover_zoom Window::test_minimumSize HomePage::test_iconButtonTooltipsOnHover DeviceListPage::test_binTooltipOnHover"
)
functions_except() { # program excluded...
  local program=$1
  shift
  # (Into a file, not a pipe: Wine's service processes, started with the first program of a
  # run, keep the output handles they were given open.)
  (cd "$build/tests" && "$wine" cmd /c "set QT_FORCE_STDERR_LOGGING=1&& set QT_QPA_PLATFORM=offscreen&& $program.exe -functions" \
    >"$program.functions.txt" 2>&1)
  tr -d '\r' <"$build/tests/$program.functions.txt" | grep -E '^[A-Za-z_][A-Za-z_0-9]*(::[A-Za-z_][A-Za-z_0-9]*)?\(\)$' | sed 's/()$//' |
    grep -vx -F -f <(printf '%s\n' "$@")
}

failed=()
start=$SECONDS
for test in "${tests[@]}"; do
  log="$build/tests/$test.log"
  t0=$SECONDS
  status=0
  results="$build/tests/$test.txt"
  only=()
  if [ -n "${not_under_wine[$test]:-}" ]; then
    # shellcheck disable=SC2086
    mapfile -t only < <(functions_except "$test" ${not_under_wine[$test]})
    echo "  $test: not run under Wine: ${not_under_wine[$test]}"
  fi
  run_windows "$build/tests" "$test" "$log" "$WINEPATH" "${only[@]}" || status=$?
  if [ $status -eq 0 ] && passed "$results"; then
    echo "PASS $test ($((SECONDS - t0)) s): $(grep '^Totals:' "$results")"
    grep '^SKIP' "$results" | sed 's/^/  /' || true
  else
    echo "FAIL $test (exit $status, $((SECONDS - t0)) s)"
    grep -E '^(FAIL!|XPASS|   Loc|QWARN|QFATAL|Totals)' "$results" 2>/dev/null | head -40 || true
    tail -5 "$log" | tr -d '\r'
    failed+=("$test")
  fi
done

# The DLL set that the cross-compiled install copies (packaging/windows/DeployDlls.cmake):
# a test program with only those DLLs beside it runs with nothing on WINEPATH.
if [ $# -eq 0 ]; then
  deployed="$build/deployed"
  rm -rf "$deployed"
  mkdir -p "$deployed"
  cp "$build/tests/tst_pdfreportwriter.exe" "$deployed/"
  cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DFILES="$deployed/tst_pdfreportwriter.exe" \
    -DDIRECTORIES="$(IFS=';'; echo "${runtime_dirs[*]}")" -DDESTINATION="$deployed" \
    -P "$root/packaging/windows/DeployDlls.cmake"
  status=0
  run_windows "$deployed" tst_pdfreportwriter "$deployed/run.log" "" || status=$?
  if [ $status -eq 0 ] && passed "$deployed/tst_pdfreportwriter.txt"; then
    echo "PASS deployed tst_pdfreportwriter with only its copied DLLs: $(ls "$deployed" | grep -ci '\.dll$') DLLs"
  else
    echo "FAIL deployed tst_pdfreportwriter (exit $status): a DLL it needs was not copied"
    tail -5 "$deployed/run.log"
    failed+=(deployed)
  fi
fi

echo "Wine tests: ${#tests[@]} programs in $((SECONDS - start)) s, ${#failed[@]} failed ${failed[*]:-}"
[ ${#failed[@]} -eq 0 ]
