#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# CPU and memory of the bench while it sits idle on screen, under Xvfb (software OpenGL,
# as on a remote desktop or a virtual machine):
#   idle_cpu.sh [path/to/dellivorn-bench]
# Two runs at 1280x800: the waiting view (no phone), then a grid of 8 cards (8 phones of
# the test fake adb that answer no probe and write no log). Each run lets the window
# settle (IDLE_SETTLE, 15 s), then counts the bench's CPU ticks (user + system) over 10 s and
# reads its resident memory. One core fully busy is 1000 ticks at 100 ticks a second.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
app="$(realpath -m -- "${1:-$here/build/dellivorn-bench}")"
[ -x "$app" ] || { echo "idle_cpu: $app is not built" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "idle_cpu: Xvfb is not installed" >&2; exit 1; }

# Long enough for the fake adb to list and probe the 8 phones on a busy machine.
settle=${IDLE_SETTLE:-15}
span=${IDLE_SPAN:-10}
work="$(mktemp -d -t dellivorn-idle.XXXXXX)"
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "idle_cpu: no free display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

hz=$(getconf CLK_TCK)
ticks() { # pid -> utime + stime; counted from after "(name) ", which may hold blanks
  local fields
  read -r -a fields <<<"$(sed 's/^.*) //' "/proc/$1/stat")"
  echo $((fields[11] + fields[12]))
}
rss_mb() { awk '/^VmRSS/ { printf "%d", $2 / 1024 }' "/proc/$1/status"; }

run() { # label, devices.txt content
  local label=$1 listing=$2 scenario="$work/$1"
  mkdir -p "$scenario/cwd"
  printf '%b' "$listing" >"$scenario/devices.txt"
  (cd "$scenario/cwd" && DISPLAY=":$display" QT_QPA_PLATFORM=xcb FAKE_ADB_SCENARIO="$scenario" \
     PATH="$here/tests/fixtures/fake-adb:$PATH" exec "$app" >"$scenario/console.txt" 2>&1) &
  app_pid=$!
  sleep "$settle"
  kill -0 "$app_pid" 2>/dev/null || { echo "idle_cpu: the bench ended early" >&2; cat "$scenario/console.txt" >&2; exit 1; }
  local before after
  before=$(ticks "$app_pid")
  sleep "$span"
  after=$(ticks "$app_pid")
  printf '%-14s %5d ticks in %d s (%3d %% of one core), %4d MB resident, %d phones launched\n' \
    "$label" $((after - before)) "$span" $(((after - before) * 100 / (span * hz))) "$(rss_mb "$app_pid")" \
    "$(grep -c '^Launching ' "$scenario/console.txt" || true)"
  touch "$scenario/track.stop" "$scenario/logcat.stop"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

run waiting-view 'List of devices attached\n\n'
cards='List of devices attached\n'
for i in 1 2 3 4 5 6 7 8; do cards+="IDLE000$i\\tdevice\\n"; done
run grid-8-cards "$cards\\n"
