# Sourced by the scripts that build: how many jobs a build (and the test
# run of scripts/test.sh) runs at once. The environment's TAVROL_JOBS caps
# them, a whole number from 1; by default one job per processor (nproc).
# A value that is not such a number stops the script, saying so.
jobs=${TAVROL_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "TAVROL_JOBS must be a whole number of jobs from 1, not '$jobs'" >&2
  exit 2
fi
