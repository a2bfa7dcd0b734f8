#!/usr/bin/env bash
# Tries the viewer without any real equipment: starts the monitoring-server
# and GPRS-module simulators with a demo scenario, writes a demo data file
# that points at them and starts the viewer on it. Connect with
# "Servidor > Conectar em todos": the panels update every second and an
# alarm arrives in the alarm list (with its sound, once one is chosen in
# the preferences). Everything runs on 127.0.0.1 and stops with the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/sim-python.sh
source scripts/jobs.sh
build=${TAVROL_BUILD:-build/release}
if [[ ! -x $build/bin/tavrolviewer || ! -x $build/bin/demo_datafile ]]; then
  scripts/setup.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVROL_TESTS=OFF >/dev/null
  cmake --build "$build" --target tavrolviewer demo_datafile -j "$jobs"
elif [[ ! -d $build/bin/help ]]; then
  # A build from before the help pages: they go beside the program.
  cmake --build "$build" --target tavrol_help -j "$jobs"
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/tavrol-try.XXXXXX")
# The demo keeps its own settings, apart from the user's.
export XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data
mkdir -p "$XDG_DATA_HOME/Quorvel/TavrolViewer"
# Each simulator runs as a job of its own process group (job control on), so
# that the whole job, its pipes and sleeps included, stops with the viewer.
set -m
groups=()
cleanup() {
  for group in "${groups[@]}"; do kill -- "-$group" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

free_port() { "$sim_python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
gprs_port=$(free_port)

# The monitoring server; the scenario file is watched, so editing it while
# the viewer polls makes readings change and alarms come and go.
cp scripts/demo/scenario.json "$demo/scenario.json"
"$sim_python" tools/monitor-sim/monitor_sim.py --user demo --password demo --scenario "$demo/scenario.json" --watch \
  >"$demo/monitor-sim.log" 2>&1 &
groups+=($!)
for _ in $(seq 50); do grep -q '^READY' "$demo/monitor-sim.log" 2>/dev/null && break; sleep 0.1; done
monitor_port=$(sed -n 's/^PORT //p' "$demo/monitor-sim.log" | head -1)
[[ -n $monitor_port ]] || { echo "monitor-sim did not start; see $demo/monitor-sim.log" >&2; exit 1; }

"$build/bin/demo_datafile" "$demo/demo.vwr" --local "$monitor_port" --user demo --password demo \
  --gprs "$gprs_port" --imei 356000000000001 \
  --settings "$XDG_DATA_HOME/Quorvel/TavrolViewer/cfViewer.db" --plugin sms.fake_to_test >/dev/null

# The GPRS module (scripts/demo/gprs-module.sh): connecting the "Demo GPRS
# module" in the viewer sends the wake-up through the test SMS plug-in, and
# the module, which calls in every few seconds until the viewer welcomes it,
# is connected within seconds; it then keeps its link with a KeepAlive and
# calls again whenever the link ends.
scripts/demo/gprs-module.sh "$gprs_port" 356000000000001 "$demo/gprs-sim.log" \
  --scenario-json '{"instruments": [[1, 16]]}' &
groups+=($!)

set +m

echo "Demo files in $demo (monitor-sim on port $monitor_port, GPRS port $gprs_port)."
echo "Edit $demo/scenario.json to change readings and alarms while the viewer runs."
"$build/bin/tavrolviewer" "$demo/demo.vwr" "$@"
