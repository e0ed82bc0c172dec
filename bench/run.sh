#!/usr/bin/env bash
# Sets up (packages, Release build with the benchmark helpers) and runs the
# benchmarks of e and s; see bench/README.md.
#
#   bench/run.sh [--quick] [--runs N]       (data and results in out/bench)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VEXMOR_EXTRA_PACKAGES="python3 gnuplot-nox time ${VEXMOR_EXTRA_PACKAGES:-}" \
  "$root/scripts/setup.sh" "$root/build" -DVEXMOR_BUILD_BENCH=ON
/usr/bin/python3 "$root/bench/run.py" --build "$root/build" --work "$root/out/bench" "$@"
