#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Fuzzes one parser of outside input with clang's libFuzzer (on demand; .ci/run builds every
# target and runs each for a few seconds, so none stops building unnoticed):
#   scripts/fuzz.sh <target> <seconds> [libFuzzer options...]
#   scripts/fuzz.sh all <seconds>        each target in turn, <seconds> each (0: build only)
# Targets: loglines, trackdevices, probe, resultsfile, adbmessage (tests/fuzz/fuzz_<target>.cpp).
# Builds into build-fuzz/ with clang (installed with apt-get when missing), seeds from the test
# fixtures and tests/fuzz/corpus/<target>/, and keeps what it learns in build-fuzz/corpus/<target>/.
# A crash or a failed check leaves its input in build-fuzz/artifacts/<target>/ and exits non-zero.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
targets=(loglines trackdevices probe resultsfile adbmessage)
usage() { echo "usage: $0 <$(IFS='|'; echo "${targets[*]}")|all> <seconds> [libFuzzer options...]" >&2; exit 2; }
[ $# -ge 2 ] || usage
target="${1#fuzz_}"; seconds="$2"; shift 2
case "$seconds" in ''|*[!0-9]*) usage ;; esac

if [ "$target" = all ]; then
  status=0
  for t in "${targets[@]}"; do "$0" "$t" "$seconds" "$@" || status=1; done
  exit "$status"
fi
printf '%s\n' "${targets[@]}" | grep -qx -- "$target" || usage

"$here/scripts/install-packages.sh"
if ! command -v clang++ >/dev/null \
   || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

# shellcheck source=ccache-env.sh
source "$here/scripts/ccache-env.sh"
build="$here/build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja "${ccache_launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBENCH_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target "fuzz_$target"
# 0 seconds only builds (libFuzzer would take 0 as no limit).
[ "$seconds" -gt 0 ] || exit 0

seeds=()
case "$target" in
  loglines) seeds+=("$here/tests/fixtures/logcat") ;;
  resultsfile) seeds+=("$here/tests/fixtures/records") ;;
esac
[ -d "$here/tests/fuzz/corpus/$target" ] && seeds+=("$here/tests/fuzz/corpus/$target")
mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/")
# The tracker writes a console line for every malformed stream it drops: keep them out of the
# fuzzer's report (libFuzzer and the sanitizers still write theirs).
[ "$target" = trackdevices ] && options+=(-close_fd_mask=2)
cd "$build"
exec "$build/tests/fuzz/fuzz_$target" "${options[@]}" "$@" "$build/corpus/$target" "${seeds[@]}"
