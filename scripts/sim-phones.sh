# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Sourced by scripts/demo.sh and the benchmarks under bench/: simulated phones' profiles.
# sim_profile SOURCE NAME SUFFIX DEST writes DEST, a copy of the profile SOURCE named NAME whose
# serial number is the name adb knows it by (as a phone on USB reports), and whose IMEI ends in
# SUFFIX when one is given, so that every phone gets a record and a results file of its own.
sim_profile() {
  # perl (always part of Debian) reads the whole file: a profile may break a pair over lines.
  NAME="$2" SUFFIX="$3" perl -0pe '
    s/"name":\s*"[^"]*"/"name": "$ENV{NAME}"/;
    s/("ro\.serialno",\s*)"[^"]*"/$1"\@adb-serial"/;
    s/"imei":\s*"([0-9]*)[0-9]{3}"/"imei": "$1$ENV{SUFFIX}"/ if length $ENV{SUFFIX};
  ' "$1" > "$4"
}

# sim_port_base COUNT prints the first of COUNT free consecutive ports between 10000 and 19999
# (below the system's ephemeral ports and the isolated adb server's 20000-29999).
sim_port_base() {
  local base port free
  for base in $(shuf -i 10000-$((19999 - $1)) -n 50); do
    free=1
    for ((port = base; port < base + $1; port++)); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then free=0; break; fi
    done
    ((free)) && { echo "$base"; return 0; }
  done
  echo "sim_port_base: no $1 free ports" >&2
  return 1
}
