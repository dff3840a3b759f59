#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# The bench on simulated phones, without touching a real bench's adb server:
#   scripts/demo.sh [N]   N phones that run their tests (default 4), plus one phone that has
#                         not accepted the PC's key and one without the companion app.
# An isolated adb server (own port, own HOME) connects to the phones of tools/phone-sim;
# everything is stopped when the application closes. The bench's records and results stay
# in the folder printed at start.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
count="${1:-4}"
case "$count" in ''|*[!0-9]*) echo "usage: $0 [number of phones]" >&2; exit 2 ;; esac
app="${DELLIVORN_APP:-$here/build/dellivorn-bench}"
sim="${PHONE_SIM:-$here/build/tools/phone-sim/phone-sim}"
profiles="$here/tools/phone-sim/profiles"
app="$(realpath -m -- "$app")"; sim="$(realpath -m -- "$sim")"
for f in "$app" "$sim"; do
  [ -x "$f" ] || { echo "demo: $f is not built (run ./run.sh --demo)" >&2; exit 1; }
done
command -v adb >/dev/null || { echo "demo: adb is not installed" >&2; exit 1; }

# shellcheck source=scripts/isolated-adb.sh
. "$here/scripts/isolated-adb.sh"
# shellcheck source=scripts/sim-phones.sh
. "$here/scripts/sim-phones.sh"
isolated_adb_env demo
port="$ANDROID_ADB_SERVER_PORT"

sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  adb kill-server >/dev/null 2>&1 || true
  rm -rf "$work/home" "$work/tmp" "$work/state" "$work/profiles"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The phones that run their tests; beyond the four profiles, copies with their own names
# and IMEIs, so that every phone gets a record of its own. Every demo phone reports the name
# adb knows it by as its serial number, as a phone on USB does, so that a stored record finds
# the phone's results file and its report shows the checks.
runners=(pixel7 galaxy-s21 oneplus-11 nokia-g20)
demo_profile() { # source, name, IMEI suffix (may be empty)
  sim_profile "$1" "$2" "$3" "$work/profiles/$2.json"
  phones+=("$work/profiles/$2.json")
}
phones=()
for ((i = 0; i < count; i++)); do
  base="${runners[i % 4]}"
  if ((i < 4)); then
    demo_profile "$profiles/$base.json" "$base" ""
  else
    demo_profile "$profiles/$base.json" "$base-$i" "$(printf '%03d' "$i")"
  fi
done
demo_profile "$profiles/moto-g54.json" moto-g54 ""
demo_profile "$profiles/redmi-note12.json" redmi-note12 ""

adb start-server >/dev/null 2>&1
# Every phone logs DEMO_CHATTER (default 200) lines a second from other apps, as a real one does.
"$sim" --state-dir "$work/state" --connect --chatter "${DEMO_CHATTER:-200}" "${phones[@]}" > "$work/phone-sim.log" 2>&1 < /dev/null &
sim_pid=$!

# Wait until the server has been asked to connect every phone.
deadline=$((SECONDS + 60))
while (( $(grep -cE '^(connected|connect-failed) ' "$work/phone-sim.log" || true) < ${#phones[@]} )); do
  if ! kill -0 "$sim_pid" 2>/dev/null || ((SECONDS > deadline)); then
    echo "demo: the simulated phones did not come up:" >&2
    cat "$work/phone-sim.log" >&2
    exit 1
  fi
  sleep 0.2
done
echo "demo: ${#phones[@]} simulated phones on adb server port $port; the bench works in $work/bench" >&2
adb devices >&2

cd "$work/bench"
set +e
"$app"
status=$?
set -e
exit "$status"
