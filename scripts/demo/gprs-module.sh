#!/usr/bin/env bash
# The demo's GPRS module (scripts/try.sh): tools/gprs-sim driven as a module
# that stays connected.
#
#   scripts/demo/gprs-module.sh <viewer's GPRS port> <IMEI> <log> [gprs-sim options]
#
# Until the viewer welcomes it, the module calls in again every few seconds,
# as a module woken by SMS does (CONEX=1): connecting it in the viewer sends
# the wake-up through the test SMS plug-in, and a call comes within seconds.
# Once welcomed it keeps its link: the viewer drops a link that has been
# silent for two minutes, so the module sends a KeepAlive whenever its link
# has been quiet for half a minute (only then, so that it never answers for
# a step of the viewer's). When the link ends (Desconectar, a drop) it calls
# again. The simulator's events go to the log, which is also how the module
# learns what became of its calls. It runs until it is stopped, and waits
# for the viewer's port whenever it is closed.
set -uo pipefail
port=$1 imei=$2 log=$3
shift 3
sim=$(cd "$(dirname "$0")/../.." && pwd)/tools/gprs-sim/gprs_sim.py
# In milliseconds; the tests shorten them.
recall_ms=${DEMO_MODULE_RECALL_MS:-5000}
quiet_ms=${DEMO_MODULE_QUIET_MS:-30000}

now_ms() {
  local us=${EPOCHREALTIME/[.,]/}
  echo $((us / 1000))
}

# The link as the simulator's events tell it: none (closed, or never
# opened), calling (open, not welcomed) or welcomed; last_event is when the
# simulator last told anything (every package read or sent is an event).
link=none
last_event=0
seen=0
read_events() {
  local total line
  # Whole lines only: the simulator may be writing the last one.
  total=$(wc -l <"$log")
  ((total > seen)) || return 0
  while IFS= read -r line; do
    case $line in
      CONNECTED) link=calling ;;
      CLOSED) link=none ;;
      # The viewer's AuthOK or SetCfgMode "WELCOME".
      "RECV "*" 57454c434f4d45 ok") [[ $link == calling ]] && link=welcomed ;;
    esac
  done < <(sed -n "$((seen + 1)),${total}p" "$log")
  seen=$total
  last_event=$(now_ms)
}

# The commands for the simulator, on its standard input.
module_loop() {
  local last_call now
  last_call=$(now_ms) # the simulator calls in as it starts
  last_event=$last_call
  while sleep 0.25; do
    read_events
    now=$(now_ms)
    case $link in
      welcomed)
        if ((now - last_event >= quiet_ms)); then
          echo keepalive
          last_event=$now
        fi
        ;;
      calling)
        # Not welcomed: this call was refused. The old connection's end is
        # awaited before the new call, so that its CLOSED is not taken for
        # the new one's.
        if ((now - last_call >= recall_ms)); then
          echo close
          for _ in $(seq 40); do
            read_events
            [[ $link == none ]] && break
            sleep 0.05
          done
          echo connect
          last_call=$(now_ms)
        fi
        ;;
      none)
        if ((now - last_call >= recall_ms)); then
          echo connect
          last_call=$now
        fi
        ;;
    esac
  done
}

: >>"$log"
while :; do
  until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1).close()" 2>/dev/null; do
    sleep 1
  done
  # A simulator that ends (a call to a port that was closed meanwhile) is
  # started again once the port is open; its events follow in the log.
  seen=$(wc -l <"$log")
  link=none
  module_loop | python3 -u "$sim" --port "$port" --imei "$imei" --conex 1 "$@" >>"$log" 2>&1
  sleep 1
done
