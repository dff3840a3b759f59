# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Sourced by scripts/demo.sh and bench/soak/soak.sh: an adb server of our own, never the
# bench's. isolated_adb_env NAME makes $work (with home, tmp, profiles and bench folders),
# points HOME and TMPDIR into it and picks a free port for ANDROID_ADB_SERVER_PORT, well
# away from 5037 and the emulator ports 5555-5585.
isolated_adb_env() {
  work="$(mktemp -d -t "dellivorn-$1.XXXXXX")"
  mkdir -p "$work/home" "$work/tmp" "$work/profiles" "$work/bench"
  export HOME="$work/home" TMPDIR="$work/tmp"
  local candidate port=0
  for candidate in $(shuf -i 20000-29999 -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port="$candidate"; break; fi
  done
  [ "$port" != 0 ] || { echo "$1: no free port for the adb server" >&2; exit 1; }
  export ANDROID_ADB_SERVER_PORT="$port"
}
