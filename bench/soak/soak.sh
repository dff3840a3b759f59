#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Soak test, run on demand: N simulated phones on an isolated adb server (own port, own HOME),
# unplugged and plugged again one after the other for M minutes while the real bench runs
# headless in a temporary working folder. Then it reports what was stored and how the bench's
# resources moved between the start of the loop and its end.
#   bench/soak/soak.sh [phones] [minutes]      (defaults: 8 phones, 5 minutes)
# Environment: DELLIVORN_APP, PHONE_SIM (default: the binaries under build/); SOAK_KEEP=1
# keeps the working folder with the logs.
# Exits 1 when records, results files and tested phones do not match.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
count="${1:-8}"
minutes="${2:-5}"
for n in "$count" "$minutes"; do
  case "$n" in ''|*[!0-9]*) echo "usage: $0 [phones] [minutes]" >&2; exit 2 ;; esac
done
((count >= 1)) || { echo "soak: at least one phone" >&2; exit 2; }
app="$(realpath -m -- "${DELLIVORN_APP:-$here/build/dellivorn-bench}")"
sim="$(realpath -m -- "${PHONE_SIM:-$here/build/tools/phone-sim/phone-sim}")"
profiles="$here/tools/phone-sim/profiles"
for f in "$app" "$sim"; do
  [ -x "$f" ] || { echo "soak: $f is not built (cmake --build build --target dellivorn-bench phone-sim)" >&2; exit 1; }
done
command -v adb >/dev/null || { echo "soak: adb is not installed" >&2; exit 1; }
if ! command -v sqlite3 >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends sqlite3
fi

# shellcheck source=scripts/isolated-adb.sh
. "$here/scripts/isolated-adb.sh"
isolated_adb_env soak
port="$ANDROID_ADB_SERVER_PORT"

sim_pid=""; app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  adb kill-server >/dev/null 2>&1 || true
  if [ "${SOAK_KEEP:-0}" = 1 ]; then echo "soak: logs and data kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Phones with names, IMEIs and serial numbers of their own, so each one gets its own record
# and results file (the serial number each reports is the name adb knows it by).
runners=(pixel7 galaxy-s21 oneplus-11 nokia-g20)
names=(); phone_files=()
for ((i = 0; i < count; i++)); do
  name="soak-$i"
  NAME="$name" SUFFIX="$(printf '%03d' "$i")" perl -0pe '
    s/"name":\s*"[^"]*"/"name": "$ENV{NAME}"/;
    s/("ro\.serialno",\s*)"[^"]*"/$1"\@adb-serial"/;
    s/"imei":\s*"([0-9]*)[0-9]{3}"/"imei": "$1$ENV{SUFFIX}"/;
  ' "$profiles/${runners[i % 4]}.json" > "$work/profiles/$name.json"
  names+=("$name"); phone_files+=("$work/profiles/$name.json")
done

simlog="$work/phone-sim.log"; benchlog="$work/bench.log"
adb start-server >/dev/null 2>&1
mkfifo "$work/sim.in"
exec 3<>"$work/sim.in"
"$sim" --state-dir "$work/state" --connect --interval-ms 100 --start-delay-ms 300 "${phone_files[@]}" \
  < "$work/sim.in" > "$simlog" 2>&1 &
sim_pid=$!

lines() { grep -c -E "$1" "$2" 2>/dev/null || true; }
serial_of() { awk -v n="$1" '$1 == "listening" && $2 == n { print $3 }' "$simlog" | sed 's/\./\\./g'; }
wait_until() { # seconds, condition (a shell snippet); 1 when the time ran out
  local deadline=$((SECONDS + $1))
  until eval "$2"; do
    ((SECONDS < deadline)) || return 1
    kill -0 "$sim_pid" 2>/dev/null || { echo "soak: phone-sim ended" >&2; exit 1; }
    [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || { echo "soak: the bench ended" >&2; tail -20 "$benchlog" >&2; exit 1; }
    sleep 0.5
  done
}
wait_until 60 '(( $(lines "^(connected|connect-failed) " "$simlog") >= count ))' \
  || { echo "soak: the phones did not come up" >&2; cat "$simlog" >&2; exit 1; }

cd "$work/bench"
QT_QPA_PLATFORM=offscreen "$app" 2> "$benchlog" > /dev/null &
app_pid=$!

# Phones whose results the bench has written, by device id.
stored_ids() { grep -o '^JSON file updated: logcat_results_.*\.json$' "$benchlog" 2>/dev/null | sort -u | wc -l; }
snapshot() { # -> "rss_kB fds threads adb_children"
  local rss threads fds children
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$app_pid/status")
  fds=$(find "/proc/$app_pid/fd" -mindepth 1 -maxdepth 1 | wc -l)
  children=$(pgrep -P "$app_pid" -x adb | wc -l || true)
  echo "$rss $fds $threads $children"
}

echo "soak: $count phones on adb server port $port, bench pid $app_pid; waiting for every phone's first run" >&2
wait_until 600 '(( $(stored_ids) >= count ))' \
  || { echo "soak: only $(stored_ids) of $count phones completed a first run" >&2; exit 1; }
sleep 5
read -r rss0 fds0 threads0 children0 < <(snapshot)

# Half the phones at a time go away until the bench has finished a refresh without them (it
# is idle: no short adb run of its own for 2 s after they left the listing), come back, and
# wait until the bench has launched them again and their runs have completed.
busy() { pgrep -P "$app_pid" -a adb 2>/dev/null | grep -vqE ' (logcat|track-devices)$'; }
idle() { local i; for ((i = 0; i < 10; i++)); do ! busy || return 1; sleep 0.2; done; }
listed() { adb devices | cut -f1 | grep -qxF "$1"; }
echo "soak: replugging for $minutes min" >&2
group=$(( count > 1 ? count / 2 : 1 ))
events=0; missed=0; round=0
end=$((SECONDS + minutes * 60))
while ((SECONDS < end)); do
  chosen=()
  for ((k = 0; k < group; k++)); do chosen+=("${names[(round * group + k) % count]}"); done
  round=$((round + 1))
  declare -A launched=() completed=()
  for name in "${chosen[@]}"; do
    launched[$name]=$(lines "^Launching $(serial_of "$name")\$" "$benchlog")
    completed[$name]=$(lines "^run-complete $name\$" "$simlog")
    echo "unplug $name" >&3
  done
  for name in "${chosen[@]}"; do
    serial=$(serial_of "$name" | tr -d '\\')
    wait_until 30 '! listed "$serial"' || missed=$((missed + 1))
  done
  wait_until 180 idle || missed=$((missed + 1))
  for name in "${chosen[@]}"; do echo "plug $name" >&3; done
  events=$((events + ${#chosen[@]}))
  for name in "${chosen[@]}"; do
    wait_until 180 '(( $(lines "^Launching $(serial_of "$name")\$" "$benchlog") > launched[$name] ))' \
      || { missed=$((missed + 1)); continue; }
    wait_until 120 '(( $(lines "^run-complete $name\$" "$simlog") > completed[$name] ))' || missed=$((missed + 1))
  done
  unset launched completed
done

# Let the runs started by the last plugs finish and the bench settle.
echo "soak: $events replug events; letting the last runs finish" >&2
quiet() {
  local name last
  for name in "${names[@]}"; do
    last=$(grep -E "^(run-started|run-complete|run-requested) $name\$" "$simlog" | tail -1 || true)
    [[ -z "$last" || "$last" == run-complete* ]] || return 1
  done
}
wait_until 300 quiet || echo "soak: some runs did not finish" >&2
sleep 15
read -r rss1 fds1 threads1 children1 < <(snapshot)

records=$(sqlite3 "$work/bench/databases/new_databasev2.db" 'SELECT count(*) FROM info')
files=$(find "$work/bench" -maxdepth 1 -name 'logcat_results_*.json' | wc -l)
tested=$(stored_ids)
runs=$(lines '^run-complete ' "$simlog")
completions=$(lines '^JSON file updated: ' "$benchlog")
store_errors=$(lines '^Error creating' "$benchlog")

printf 'soak: %d phones, %d min, %d replug events (%d waits ran out)\n' "$count" "$minutes" "$events" "$missed"
printf 'runs completed on the phones %d, completions stored by the bench %d, store errors %d\n' \
  "$runs" "$completions" "$store_errors"
printf 'phones tested %d, records %d, results files %d\n' "$tested" "$records" "$files"
printf '%-14s %10s %10s %10s\n' '' start end change
awk -v a="$rss0" -v b="$rss1" 'BEGIN { printf "%-14s %10.1f %10.1f %+10.1f\n", "RSS (MB)", a / 1024, b / 1024, (b - a) / 1024 }'
printf '%-14s %10d %10d %+10d\n' descriptors "$fds0" "$fds1" $((fds1 - fds0))
printf '%-14s %10d %10d %+10d\n' threads "$threads0" "$threads1" $((threads1 - threads0))
printf '%-14s %10d %10d %+10d\n' 'adb children' "$children0" "$children1" $((children1 - children0))
if ((records == files && files == tested && tested == count)); then
  echo "soak: records, results files and tested phones match"
else
  echo "soak: MISMATCH between records, results files and tested phones" >&2
  exit 1
fi
