#!/usr/bin/env bash
# The demo's GPRS module (scripts/try.sh): tools/gprs-sim driven as a module
# woken by SMS.
#
#   scripts/demo/gprs-module.sh <viewer's GPRS port> <IMEI> <log> [gprs-sim options]
#
# The module keeps calling in (as a woken module does, CONEX=1) until the
# viewer welcomes it. The simulator's events go to the log.
set -uo pipefail
port=$1 imei=$2 log=$3
shift 3
sim=$(cd "$(dirname "$0")/../.." && pwd)/tools/gprs-sim/gprs_sim.py

until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1).close()" 2>/dev/null; do
  sleep 1
done
while sleep 5; do
  grep -q ' 57454c434f4d45 ok' "$log" 2>/dev/null && continue
  echo close
  echo connect
done | python3 "$sim" --port "$port" --imei "$imei" --conex 1 "$@" >"$log" 2>&1
