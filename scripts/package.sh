#!/usr/bin/env bash
# Installs the dependencies, builds what the Debian package holds (Release) and
# makes build/package/grumvale_<version>_amd64.deb with CPack. A build folder
# that already holds a full build is only packaged.
# Usage: scripts/package.sh [build-directory]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" \
    --target Grumvale_VST3 Grumvale_LV2 Grumvale_Standalone grumvale-render grumvale-package-files
cpack --config "$build/CPackConfig.cmake"
