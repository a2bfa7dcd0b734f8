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
# learns what became of its calls: every period is timed from them, and no
# call is made while one is open. It runs until it is stopped (its
# simulator stops with it), and waits for the viewer's port whenever it is
# closed; a simulator that ends is started again.
set -uo pipefail
port=$1 imei=$2 log=$3
shift 3
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/sim-python.sh"
sim=$root/tools/gprs-sim/gprs_sim.py
# In milliseconds; the tests shorten them.
recall_ms=${DEMO_MODULE_RECALL_MS:-5000}
quiet_ms=${DEMO_MODULE_QUIET_MS:-30000}

# A command to a simulator that has ended fails here (EPIPE) rather than
# ending the script, whether or not SIGPIPE came ignored.
trap '' PIPE
sim_pid=
to_sim=
end_simulator() {
  [[ -n $to_sim ]] && exec {to_sim}>&-
  to_sim=
  if [[ -n $sim_pid ]]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  sim_pid=
}
trap end_simulator EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

now=0
clock() {
  now=${EPOCHREALTIME/[.,]/}
  now=$((now / 1000))
}

# The link as the simulator's events tell it: none (closed, or never
# opened), calling (open, not welcomed) or welcomed; since is when it became
# so, last_event when the simulator last told anything (every package read
# or sent is an event). awaited is the command sent whose event has not come
# yet (connect: CONNECTED, close: CLOSED); nothing else is sent meanwhile.
link=none since=0 last_event=0 awaited=
: >>"$log"
exec {events}<"$log"
partial=
event() {
  case $1 in
    CONNECTED)
      link=calling since=$now
      [[ $awaited == connect ]] && awaited=
      ;;
    CLOSED)
      link=none since=$now
      [[ $awaited == close ]] && awaited=
      ;;
    # The viewer's AuthOK or SetCfgMode "WELCOME".
    "RECV "*" 57454c434f4d45 ok") [[ $link == calling ]] && link=welcomed ;;
  esac
  last_event=$now
}
# The log's whole lines since the last look; the simulator may be writing
# the last one.
read_events() {
  local line
  while IFS= read -r -u "$events" line; do
    event "$partial$line"
    partial=
  done
  partial+=$line
}
skip_events() {
  while IFS= read -r -u "$events" _; do :; done
  partial=
}

send() {
  printf '%s\n' "$1" >&"$to_sim" 2>/dev/null
}

# Runs one simulator until it ends. It calls in as it starts.
run_simulator() {
  skip_events
  exec {to_sim}> >(exec "$sim_python" -u "$sim" --port "$port" --imei "$imei" --conex 1 "$@" >>"$log" 2>&1)
  sim_pid=$!
  link=none awaited=connect redial=
  while sleep 0.25; do
    kill -0 "$sim_pid" 2>/dev/null || break
    clock
    read_events
    [[ -n $awaited ]] && continue
    case $link in
      welcomed)
        if ((now - last_event >= quiet_ms)); then
          send keepalive || break
          last_event=$now
        fi
        ;;
      calling)
        # Not welcomed: this call was refused. It ends before the next one
        # is made, at once.
        if ((now - since >= recall_ms)); then
          send close || break
          awaited=close redial=1
        fi
        ;;
      none)
        if [[ -n $redial ]] || ((now - since >= recall_ms)); then
          send connect || break
          awaited=connect redial=
        fi
        ;;
    esac
  done
  end_simulator
}

while :; do
  until : 2>/dev/null <>"/dev/tcp/127.0.0.1/$port"; do
    sleep 1
  done
  # A simulator that ends (a call to a port that was closed meanwhile) is
  # started again once the port is open; its events follow in the log.
  run_simulator "$@"
  sleep 1
done
