#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Benchmark, run on demand: the bench on phones whose logs carry other apps' traffic, as real
# phones' do. N simulated phones (tools/phone-sim) over Debian's real adb server (its own port
# and HOME), each logging L lines a second from other apps the whole time, for M minutes:
#   bench/chatter/chatter.sh [phones] [minutes] [lines a second]   (defaults: 16, 10, 300)
# After every phone's first run, one phone after another is unplugged and plugged again (a new
# run each time); every second return also has its log stream ended mid-run while the phone
# stays connected (its log daemon restarted), so the bench must follow that run again itself.
# Then, with every run done, the phones go on logging for QUIET seconds (default 120).
# Reported and checked:
#   - every run the phones completed is stored by the bench (per phone, no more, no fewer);
#   - a run whose log stream was ended completes on the bench within 15 s of its last result;
#   - the bench's log file grows by at most 50 KB per phone-hour of traffic once runs are done;
#   - the bench's CPU time over the whole churn and quiet time is at most a quarter of a core.
# Environment: DELLIVORN_APP, PHONE_SIM (default: the binaries under build/), QUIET;
# CHATTER_KEEP=1 keeps the working folder with the logs.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
count="${1:-16}"
minutes="${2:-10}"
rate="${3:-300}"
quiet_s="${QUIET:-120}"
for n in "$count" "$minutes" "$rate" "$quiet_s"; do
  case "$n" in ''|*[!0-9]*) echo "usage: $0 [phones] [minutes] [lines a second]" >&2; exit 2 ;; esac
done
((count >= 2)) || { echo "chatter: at least two phones" >&2; exit 2; }
app="$(realpath -m -- "${DELLIVORN_APP:-$here/build/dellivorn-bench}")"
sim="$(realpath -m -- "${PHONE_SIM:-$here/build/tools/phone-sim/phone-sim}")"
profiles="$here/tools/phone-sim/profiles"
for f in "$app" "$sim"; do
  [ -x "$f" ] || { echo "chatter: $f is not built (cmake --build build --target dellivorn-bench phone-sim)" >&2; exit 1; }
done
command -v adb >/dev/null || { echo "chatter: adb is not installed" >&2; exit 1; }
if ! command -v sqlite3 >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends sqlite3
fi

# shellcheck source=scripts/isolated-adb.sh
. "$here/scripts/isolated-adb.sh"
# shellcheck source=scripts/sim-phones.sh
. "$here/scripts/sim-phones.sh"
isolated_adb_env chatter
port="$ANDROID_ADB_SERVER_PORT"

sim_pid=""; app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  adb kill-server >/dev/null 2>&1 || true
  if [ "${CHATTER_KEEP:-0}" = 1 ]; then echo "chatter: logs and data kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

runners=(pixel7 galaxy-s21 oneplus-11 nokia-g20)
names=(); phone_files=()
for ((i = 0; i < count; i++)); do
  name="chat-$i"
  sim_profile "$profiles/${runners[i % 4]}.json" "$name" "$(printf '%03d' "$i")" "$work/profiles/$name.json"
  names+=("$name"); phone_files+=("$work/profiles/$name.json")
done

# Both logs stamped with the time each line was read, so the two can be compared.
stamp() { perl -MTime::HiRes=time -ne '$| = 1; printf "%.3f %s", time, $_'; }
simlog="$work/phone-sim.log"; benchlog="$work/bench.log"
adb start-server >/dev/null 2>&1
mkfifo "$work/sim.in"
exec 3<>"$work/sim.in"
# A run of 20 results takes about 10 s.
"$sim" --state-dir "$work/state" --connect --port-base "$(sim_port_base "$count")" --interval-ms 500 \
  --start-delay-ms 300 --chatter "$rate" "${phone_files[@]}" < "$work/sim.in" > >(stamp > "$simlog") 2>&1 &
sim_pid=$!

lines() { local n; n=$(grep -c -E "$1" "$2" 2>/dev/null) || true; echo "${n:-0}"; }
serial_of() { awk -v n="$1" '$2 == "listening" && $3 == n { print $4 }' "$simlog"; }
wait_until() { # seconds, condition (a shell snippet); 1 when the time ran out
  local deadline=$((SECONDS + $1))
  until eval "$2"; do
    ((SECONDS < deadline)) || return 1
    [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || { echo "chatter: the bench ended" >&2; tail -20 "$benchlog" >&2; exit 1; }
    sleep 0.5
  done
}
wait_until 60 '(( $(lines " (connected|connect-failed) " "$simlog") >= count ))' \
  || { echo "chatter: the phones did not come up" >&2; cat "$simlog" >&2; exit 1; }

cd "$work/bench"
(exec env QT_QPA_PLATFORM=offscreen "$app") 2> >(stamp > "$benchlog") > /dev/null &
app_pid=$!
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
log_bytes() { stat -c %s "$work/bench/dellivorn-bench.log" 2>/dev/null || echo 0; }
stored() { lines " my id : " "$benchlog"; }
runs_done() { # every phone's last run event is its completion
  local name last
  for name in "${names[@]}"; do
    last=$(grep -E " (run-started|run-complete|run-requested) $name\$" "$simlog" | tail -1 || true)
    [[ -z "$last" || "$last" == *run-complete* ]] || return 1
  done
}

echo "chatter: $count phones logging $rate lines/s each on adb server port $port, bench pid $app_pid" >&2
wait_until 600 '(( $(stored) >= count ))' \
  || { echo "chatter: only $(stored) of $count phones completed a first run" >&2; exit 1; }
ticks0=$(cpu_ticks); start=$SECONDS

# One phone after another: away for 3 s, back (a new run); every second return loses its
# log stream 3 s into the run.
echo "chatter: re-plugs for $minutes min" >&2
end=$((SECONDS + minutes * 60)); cycle=0; : > "$work/lost"
while ((SECONDS < end)); do
  name=${names[cycle % count]}
  started=$(lines " run-started $name\$" "$simlog")
  echo "unplug $name" >&3; sleep 3; echo "plug $name" >&3
  if wait_until 60 "(( \$(lines ' run-started $name\$' '$simlog') > started ))" && ((cycle % 2 == 1)); then
    sleep 3
    echo "endlog $name" >&3
    echo "$name $(lines " run-complete $name\$" "$simlog")" >> "$work/lost"
  fi
  cycle=$((cycle + 1))
  sleep 2
done
wait_until 300 runs_done || echo "chatter: some runs did not finish" >&2
sleep 20
ticks1=$(cpu_ticks); bytes1=$(log_bytes); quiet_start=$SECONDS
echo "chatter: every run done; $quiet_s s of traffic alone" >&2
sleep "$quiet_s"
ticks2=$(cpu_ticks); bytes2=$(log_bytes); stop=$SECONDS

# Per phone: a completion stored for every run it completed.
mismatched=0
for name in "${names[@]}"; do
  serial=$(serial_of "$name")
  on_phone=$(lines " run-complete $name\$" "$simlog")
  done_here=$(grep -cF " my id : $serial" "$benchlog" || true)
  ((done_here == on_phone)) || { mismatched=$((mismatched + 1)); echo "chatter: $name completed $on_phone runs, the bench stored $done_here" >&2; }
done
# A lost stream's run: from the phone's last result (its run-complete) to the bench's completion.
worst=0; late=0; lost=0
while read -r name before; do
  serial=$(serial_of "$name")
  phone_done=$(grep " run-complete $name\$" "$simlog" | sed -n "$((before + 1))p" | cut -d' ' -f1)
  [ -n "$phone_done" ] || continue
  lost=$((lost + 1))
  bench_done=$(grep -F " my id : $serial" "$benchlog" | cut -d' ' -f1 | awk -v t="$phone_done" '$1 >= t { print; exit }')
  if [ -z "$bench_done" ]; then late=$((late + 1)); continue; fi
  delay=$(awk -v a="$phone_done" -v b="$bench_done" 'BEGIN { printf "%.1f", b - a }')
  worst=$(awk -v a="$worst" -v b="$delay" 'BEGIN { print (b > a) ? b : a }')
  awk -v d="$delay" 'BEGIN { exit !(d > 15) }' && late=$((late + 1))
done < "$work/lost"

runs=$(lines ' run-complete ' "$simlog")
completions=$(stored)
records=$(sqlite3 "$work/bench/databases/new_databasev2.db" 'SELECT count(*) FROM info')
renewals=$(lines ' Log follower ended for device ID: ' "$benchlog")
hz=$(getconf CLK_TCK)
cpu=$(awk -v t="$((ticks2 - ticks0))" -v hz="$hz" -v s="$((stop - start))" 'BEGIN { printf "%.3f", t / hz / s }')
cpu_quiet=$(awk -v t="$((ticks2 - ticks1))" -v hz="$hz" -v s="$((stop - quiet_start))" 'BEGIN { printf "%.3f", t / hz / s }')
growth=$(awk -v b="$((bytes2 - bytes1))" -v n="$count" -v s="$((stop - quiet_start))" 'BEGIN { printf "%.1f", b / 1024 / (n * s / 3600) }')

printf 'chatter: %d phones x %d lines/s, %d min of re-plugs (%d returns, %d log streams ended mid-run)\n' \
  "$count" "$rate" "$minutes" "$cycle" "$lost"
printf 'runs completed on the phones %d, completions stored %d, records %d, phones differing %d\n' \
  "$runs" "$completions" "$records" "$mismatched"
printf 'followers renewed %d; lost-stream runs completed later than 15 s after their last result %d (worst %s s)\n' \
  "$renewals" "$late" "$worst"
printf 'log file %d kB at the end; growth with runs done %d bytes in %d s = %s kB per phone-hour\n' \
  "$((bytes2 / 1024))" "$((bytes2 - bytes1))" "$((stop - quiet_start))" "$growth"
printf 'bench CPU %s of a core over re-plugs and quiet time, %s while quiet; peak RSS %s MB\n' \
  "$cpu" "$cpu_quiet" "$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$app_pid/status")"
if ((mismatched == 0 && late == 0 && runs == completions)) \
   && awk -v g="$growth" -v c="$cpu" 'BEGIN { exit !(g <= 50 && c <= 0.25) }'; then
  echo "chatter: every goal met"
else
  echo "chatter: GOAL MISSED" >&2
  exit 1
fi
