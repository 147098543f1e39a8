#!/usr/bin/env bash
# Configures and builds Grumvale in Release: the VST3, the tools, the tests and
# the benchmarks. Usage: scripts/build.sh [build-directory]
# GRUMVALE_WERROR=ON in the environment treats warnings in our code as errors.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRUMVALE_WERROR="${GRUMVALE_WERROR:-OFF}"
cmake --build "$build" --parallel "$(nproc)"
