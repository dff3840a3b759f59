#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Benchmark, run on demand: how soon the bench serves a phone that arrives, on simulated phones
# (tools/phone-sim) over Debian's real adb server (its own port and HOME, never a real bench's).
#   bench/arrival/arrival.sh [idle phones] [phones at once]     (defaults: 32 and 64)
# A phone's card shows when its own probe has ended; the bench then reads the phone's clock
# and writes "Launching <id>". Every figure is the time from the plug (the simulator asked to
# connect the phone) to that line.
#   1. one phone on an empty bench (median of 3 phones, one after the other);
#   2. the idle phones all tested and idle, then one more phone (median of 3, one at a time);
#   3. one of the idle phones away for 0.1 s, 0.3 s, 1 s and 3 s: each return must be launched;
#   4. a fresh bench, then that many phones plugged at once: the first and the last launch,
#      and the bench's CPU time and peak memory over the time they took to complete their runs;
#      twice, on fresh rigs: the phones quiet, then logging other apps' lines.
# Every phone logs ARRIVAL_CHATTER (default 200) lines a second from other apps, as a real one does,
# but in the first burst of (4). The simulated phones run on the bench's own machine, so with 64 of
# them their traffic (12 800 lines a second) and its shell processes take the cores the bench and
# the adb server need; a real phone logs on its own CPU, and before its launch the bench reads
# nothing of its log. The quiet burst is the bench's figure (its goal is checked); the other shows
# what this rig's phones cost besides.
# Environment: DELLIVORN_APP, PHONE_SIM (default: the binaries under build/); ARRIVAL_BURST_ONLY=1
# runs (4) alone; ARRIVAL_KEEP=1 keeps the rigs' logs.
# Exits 1 when a goal is missed: (2) within twice (1) plus 1 s, every return in (3) launched,
# the last launch of the quiet burst of (4) within 15 s.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
idle_count="${1:-32}"
burst_count="${2:-64}"
for n in "$idle_count" "$burst_count"; do
  case "$n" in ''|*[!0-9]*) echo "usage: $0 [idle phones] [phones at once]" >&2; exit 2 ;; esac
done
app="$(realpath -m -- "${DELLIVORN_APP:-$here/build/dellivorn-bench}")"
sim="$(realpath -m -- "${PHONE_SIM:-$here/build/tools/phone-sim/phone-sim}")"
profiles="$here/tools/phone-sim/profiles"
for f in "$app" "$sim"; do
  [ -x "$f" ] || { echo "arrival: $f is not built (cmake --build build --target dellivorn-bench phone-sim)" >&2; exit 1; }
done
command -v adb >/dev/null || { echo "arrival: adb is not installed" >&2; exit 1; }

# shellcheck source=scripts/isolated-adb.sh
. "$here/scripts/isolated-adb.sh"
# shellcheck source=scripts/sim-phones.sh
. "$here/scripts/sim-phones.sh"
isolated_adb_env arrival

sim_pid=""; app_pid=""
stop_rig() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  exec 3>&- 2>/dev/null || true
  adb kill-server >/dev/null 2>&1 || true
  app_pid=""; sim_pid=""
}
cleanup() {
  stop_rig
  if [ "${ARRIVAL_KEEP:-0}" = 1 ]; then echo "arrival: logs kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now() { date +%s.%N; }
# Seconds between two times, with milliseconds.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A rig: COUNT phones listening but not connected, an adb server, and the bench headless in a
# folder of its own, its console lines stamped with the time they were read.
start_rig() { # name count [chatter: lines a second per phone]
  local name=$1 count=$2 chatter=${3:-${ARRIVAL_CHATTER:-200}} i
  rig="$work/$name"
  mkdir -p "$rig/profiles" "$rig/bench"
  local runners=(pixel7 galaxy-s21 oneplus-11 nokia-g20) files=()
  for ((i = 0; i < count; i++)); do
    sim_profile "$profiles/${runners[i % 4]}.json" "p$i" "$(printf '%03d' "$i")" "$rig/profiles/p$i.json"
    files+=("$rig/profiles/p$i.json")
  done
  simlog="$rig/phone-sim.log"; benchlog="$rig/bench.log"
  adb start-server >/dev/null 2>&1
  mkfifo "$rig/sim.in"
  exec 3<>"$rig/sim.in"
  # Ports below the system's ephemeral range, so no outgoing connection takes an unplugged
  # phone's port before it is plugged again.
  "$sim" --state-dir "$rig/state" --port-base "$(sim_port_base "$count")" --interval-ms 50 --start-delay-ms 100 \
    --chatter "$chatter" "${files[@]}" \
    < "$rig/sim.in" > "$simlog" 2>&1 &
  sim_pid=$!
  wait_until 60 "grep -qs '^ready' '$simlog'" || { echo "arrival: the phones did not come up" >&2; exit 1; }
  (cd "$rig/bench" && exec env QT_QPA_PLATFORM=offscreen "$app") 2> >(perl -MTime::HiRes=time -ne \
    '$| = 1; printf "%.3f %s", time, $_' > "$benchlog") > /dev/null &
  app_pid=$!
  # Tracking runs once its first (empty) report has been read: no adb run but the tracker.
  sleep 3
}

wait_until() { # seconds, condition (a shell snippet); 1 when the time ran out
  local deadline=$((SECONDS + $1))
  until eval "$2"; do
    ((SECONDS < deadline)) || return 1
    [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || { echo "arrival: the bench ended" >&2; exit 1; }
    sleep 0.05
  done
}
serial_of() { awk -v n="$1" '$1 == "listening" && $2 == n { print $3 }' "$simlog"; }
launch_count() { grep -c " Launching $(serial_of "$1")\$" "$benchlog" || true; }
# The time of the bench's n-th "Launching" line for the phone.
launch_time() { grep " Launching $(serial_of "$1")\$" "$benchlog" | sed -n "${2}p" | cut -d' ' -f1; }
completed() { grep -c "^run-complete $1\$" "$simlog" || true; }

# Plugs the phone and gives the seconds until its next launch.
plug_and_time() { # phone command
  local before start
  before=$(launch_count "$1")
  start=$(now)
  echo "$2 $1" >&3
  wait_until 120 "(( \$(launch_count $1) > $before ))" || { echo "arrival: $1 was never launched" >&2; exit 1; }
  elapsed "$start" "$(launch_time "$1" $((before + 1)))"
}
cpu_seconds() { awk '{ printf "%.2f", ($14 + $15) / 100 }' "/proc/$app_pid/stat"; }
peak_mb() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$app_pid/status"; }

failed=0

# 1 and 2 and 3 on one bench.
if [ "${ARRIVAL_BURST_ONLY:-0}" != 1 ]; then
start_rig idle $((idle_count + 6))
singles=()
for i in 0 1 2; do
  singles+=("$(plug_and_time "p$i" connect)")
  wait_until 120 "(( \$(completed p$i) >= 1 ))" || { echo "arrival: p$i did not complete" >&2; exit 1; }
done
single=$(median "${singles[@]}")
echo "1. one phone on an empty bench: ${singles[*]} s (median $single s); load $(cut -d" " -f1-3 /proc/loadavg)"

for ((i = 3; i < idle_count; i++)); do echo "connect p$i" >&3; done
for ((i = 3; i < idle_count; i++)); do
  wait_until 300 "(( \$(completed p$i) >= 1 ))" || { echo "arrival: p$i did not complete" >&2; exit 1; }
done
sleep 3
newcomers=()
for ((i = idle_count; i < idle_count + 3; i++)); do
  newcomers+=("$(plug_and_time "p$i" connect)")
  wait_until 120 "(( \$(completed p$i) >= 1 ))" || { echo "arrival: p$i did not complete" >&2; exit 1; }
  sleep 1
done
newcomer=$(median "${newcomers[@]}")
goal=$(awk -v s="$single" 'BEGIN { printf "%.3f", 2 * s + 1 }')
echo "2. one more phone with $idle_count idle: ${newcomers[*]} s (median $newcomer s, goal $goal s); load $(cut -d" " -f1-3 /proc/loadavg)"
awk -v a="$newcomer" -v b="$goal" 'BEGIN { exit !(a <= b) }' || failed=1

absences=()
for away in 0.1 0.3 1 3; do
  phone=p$((idle_count + 3))
  [ "$away" = 0.1 ] && { echo "connect $phone" >&3; wait_until 60 "(( \$(launch_count $phone) >= 1 ))"; }
  wait_until 120 "(( \$(completed $phone) >= $(launch_count "$phone") ))" || true
  before=$(launch_count "$phone")
  echo "unplug $phone" >&3
  sleep "$away"
  start=$(now)
  echo "plug $phone" >&3
  if wait_until 60 "(( \$(launch_count $phone) > $before ))"; then
    absences+=("${away}s:$(elapsed "$start" "$(launch_time "$phone" $((before + 1)))")")
  else
    absences+=("${away}s:missed"); failed=1
  fi
done
echo "3. a phone away, then back (away: plug to launch, s): ${absences[*]}"
stop_rig
fi

# 4 on a fresh bench, quiet phones first (the bench's figure), then chattering ones.
burst() { # name chatter label
  start_rig "$1" "$burst_count" "$2"
  local cpu0 start i firsts first last done_at cpu
  cpu0=$(cpu_seconds)
  start=$(now)
  for ((i = 0; i < burst_count; i++)); do echo "connect p$i" >&3; done
  for ((i = 0; i < burst_count; i++)); do
    wait_until 300 "(( \$(launch_count p$i) >= 1 ))" || { echo "arrival: p$i was never launched" >&2; exit 1; }
  done
  firsts=(); for ((i = 0; i < burst_count; i++)); do firsts+=("$(launch_time "p$i" 1)"); done
  first=$(elapsed "$start" "$(printf '%s\n' "${firsts[@]}" | sort -g | head -1)")
  last=$(elapsed "$start" "$(printf '%s\n' "${firsts[@]}" | sort -g | tail -1)")
  for ((i = 0; i < burst_count; i++)); do
    wait_until 600 "(( \$(completed p$i) >= 1 ))" || { echo "arrival: p$i did not complete" >&2; exit 1; }
  done
  wait_until 120 "(( \$(grep -c ' JSON file updated: ' '$benchlog' || true) >= $burst_count ))" || true
  done_at=$(elapsed "$start" "$(now)")
  cpu=$(awk -v a="$cpu0" -v b="$(cpu_seconds)" -v t="$done_at" 'BEGIN { printf "%.2f s, %.0f %% of a core", b - a, 100 * (b - a) / t }')
  echo "4$3. $burst_count phones at once, $2 lines/s of chatter each: first launch $first s, last $last s;" \
    "all stored after $done_at s; bench CPU $cpu; peak RSS $(peak_mb) MB; load $(cut -d' ' -f1-3 /proc/loadavg)"
  burst_last=$last
  stop_rig
}
burst burst-quiet 0 a
echo "   (the bench's figure: goal, the last launch within 15 s)"
awk -v a="$burst_last" 'BEGIN { exit !(a <= 15) }' || failed=1
burst burst-chatter "${ARRIVAL_CHATTER:-200}" b
echo "   (the rig's phones compete with the bench for the machine's cores: no goal)"
exit "$failed"
