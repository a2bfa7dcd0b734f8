# Sourced by the scripts that start the simulators in tools/: the interpreter
# they run with, Debian's python3, for which scripts/setup.sh installs their
# packages (python3-cryptography, python3-aiosmtpd), whatever python3 comes
# first on PATH. The environment's TAVROL_PYTHON names another one, for the
# tests too (which else take the build's TAVROL_PYTHON, by default the same).
sim_python=${TAVROL_PYTHON:-/usr/bin/python3}
