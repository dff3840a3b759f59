#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Soak test, run on demand: N simulated phones on an isolated adb server (own port, own HOME),
# each unplugged and plugged again on its own (2 to 5 s away, often mid-run) for M minutes while
# the real bench runs headless in a temporary working folder. Then it reports whether every
# return was launched again, whether the bench stored exactly the runs the phones completed,
# what was stored, and how the bench's resources moved between the start of the churn and its end.
#   bench/soak/soak.sh [phones] [minutes]      (defaults: 8 phones, 5 minutes)
# Every phone logs SOAK_CHATTER (default 200) lines a second from other apps, as a real phone
# does, and about one plugged spell in three ends the phone's log stream mid-way while it
# stays connected (its log daemon restarted): the bench must follow the run again by itself.
# Environment: DELLIVORN_APP, PHONE_SIM (default: the binaries under build/); SOAK_KEEP=1
# keeps the working folder with the logs.
# Exits 1 when a return was not launched, stored completions differ from the phones' runs, or
# records, results files and tested phones do not match.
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
# shellcheck source=scripts/sim-phones.sh
. "$here/scripts/sim-phones.sh"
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
  sim_profile "$profiles/${runners[i % 4]}.json" "$name" "$(printf '%03d' "$i")" "$work/profiles/$name.json"
  names+=("$name"); phone_files+=("$work/profiles/$name.json")
done

simlog="$work/phone-sim.log"; benchlog="$work/bench.log"
adb start-server >/dev/null 2>&1
mkfifo "$work/sim.in"
exec 3<>"$work/sim.in"
# Ports below the system's ephemeral range, so no outgoing connection takes an unplugged
# phone's port before it is plugged again.
"$sim" --state-dir "$work/state" --connect --port-base "$(sim_port_base "$count")" --interval-ms 100 --start-delay-ms 300 \
  --chatter "${SOAK_CHATTER:-200}" "${phone_files[@]}" \
  < "$work/sim.in" > "$simlog" 2>&1 &
sim_pid=$!

lines() { local n; n=$(grep -c -E "$1" "$2" 2>/dev/null) || true; echo "${n:-0}"; }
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

# Every phone comes and goes on its own: plugged for 1 to 12 s (runs take about 2.5 s, so many
# unplugs land mid-run), then away for 2 to 5 s. A phone is not unplugged within a second of a
# completed run, which the bench may not have read yet. Each return must be launched again.
churn() { # name
  local name=$1 before
  while ((SECONDS < end)); do
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 1 + 11 * r / 32767 }')"
    ((SECONDS < end)) || break
    if ((RANDOM % 3 == 0)); then
      echo "endlog $name" >&3
      sleep 1
    fi
    before=$(lines "^run-complete $name\$" "$simlog")
    sleep 1
    (( $(lines "^run-complete $name\$" "$simlog") == before )) || sleep 1
    echo "unplug $name" >&3
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 2 + 3 * r / 32767 }')"
    echo "plug $name" >&3
    echo "$name" >> "$work/returns"
  done
}
echo "soak: phones coming and going for $minutes min" >&2
: > "$work/returns"
end=$((SECONDS + minutes * 60))
churners=()
for name in "${names[@]}"; do churn "$name" & churners+=($!); done
while ((SECONDS < end + 6)); do
  wait_until 1 false || true
done
wait "${churners[@]}"
events=$(wc -l < "$work/returns")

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

# Per phone: a launch for its first plug and one for every return; a completion stored by the
# bench for every run the phone completed, and none more (none on an earlier run).
unlaunched=0; mismatched=0
for name in "${names[@]}"; do
  serial=$(serial_of "$name")
  returns=$(grep -cxF "$name" "$work/returns" || true)
  launched=$(lines "^Launching $serial\$" "$benchlog")
  ((launched == returns + 1)) || { unlaunched=$((unlaunched + 1)); echo "soak: $name returned $returns times, launched $launched times" >&2; }
  on_phone=$(lines "^run-complete $name\$" "$simlog")
  stored=$(lines "^my id : $serial\$" "$benchlog")
  ((stored == on_phone)) || { mismatched=$((mismatched + 1)); echo "soak: $name completed $on_phone runs, the bench stored $stored" >&2; }
done
printf 'soak: %d phones, %d min, %d returns; phones not launched after a return %d, phones whose stored completions differ from their runs %d\n' \
  "$count" "$minutes" "$events" "$unlaunched" "$mismatched"
printf 'runs completed on the phones %d, completions stored by the bench %d, store errors %d\n' \
  "$runs" "$completions" "$store_errors"
printf 'log streams ended mid-way %d, followers renewed by the bench %d, bench log %d kB\n' \
  "$(lines '^log-ended ' "$simlog")" "$(lines '^Log follower ended for device ID: ' "$benchlog")" \
  "$(( $(stat -c %s "$work/bench/dellivorn-bench.log" 2>/dev/null || echo 0) / 1024 ))"
printf 'phones tested %d, records %d, results files %d\n' "$tested" "$records" "$files"
printf '%-14s %10s %10s %10s\n' '' start end change
awk -v a="$rss0" -v b="$rss1" 'BEGIN { printf "%-14s %10.1f %10.1f %+10.1f\n", "RSS (MB)", a / 1024, b / 1024, (b - a) / 1024 }'
printf '%-14s %10d %10d %+10d\n' descriptors "$fds0" "$fds1" $((fds1 - fds0))
printf '%-14s %10d %10d %+10d\n' threads "$threads0" "$threads1" $((threads1 - threads0))
printf '%-14s %10d %10d %+10d\n' 'adb children' "$children0" "$children1" $((children1 - children0))
if ((records == files && files == tested && tested == count && unlaunched == 0 && mismatched == 0)); then
  echo "soak: records, results files and tested phones match"
else
  echo "soak: MISMATCH between returns and launches, runs and completions, or records, results files and tested phones" >&2
  exit 1
fi
