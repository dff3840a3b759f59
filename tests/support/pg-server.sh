#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# A throwaway PostgreSQL server for the central store's tests and benchmark, from Debian's
# postgresql package, listening on 127.0.0.1 only:
#   pg-server.sh init <folder>           a new cluster in <folder>/data (superuser "postgres",
#                                         trusted; every other role logs in with its password)
#   pg-server.sh start <folder> <port>
#   pg-server.sh stop <folder>
# PostgreSQL refuses to run as root: as root the cluster belongs to the "postgres" user the
# package made, and its programs run as that user.
set -euo pipefail
command="$1"
folder="$2"
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bindir" ]; then
  echo "pg-server.sh: no PostgreSQL server installed (Debian package postgresql)" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}
case "$command" in
init)
  mkdir -p "$folder"
  if [ "$(id -u)" = 0 ]; then
    # The test's own temporary folder is root's; the server's user must reach its files.
    chmod o+x "$(dirname "$folder")"
    chmod 755 "$folder"
    chown postgres: "$folder"
  fi
  as_owner "$bindir/initdb" -D "$folder/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
    > "$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
  as_owner sh -c "cat > '$folder/data/pg_hba.conf'" <<'HBA'
host all postgres 127.0.0.1/32 trust
host all all 127.0.0.1/32 scram-sha-256
HBA
  ;;
start)
  port="$3"
  as_owner "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories='' -c fsync=${BENCH_PG_FSYNC:-off}" \
    start > /dev/null || { cat "$folder/server.log" >&2; exit 1; }
  ;;
stop)
  as_owner "$bindir/pg_ctl" -D "$folder/data" -m fast -w -t 60 stop > /dev/null
  ;;
*)
  echo "pg-server.sh: unknown command $command" >&2
  exit 2
  ;;
esac
