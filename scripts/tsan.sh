#!/usr/bin/env bash
# Builds the unit and GUI tests with clang and ThreadSanitizer and runs the
# tests that drive the processor from two threads at once. Any report fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"

bash "$root/scripts/install-deps.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRUMVALE_SANITIZER=thread -DGRUMVALE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target grumvale-unit-tests grumvale-gui-tests --parallel "$(nproc)"

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$build/tests/grumvale-unit-tests" \
    --gtest_filter='Concurrency.*:*QualityToggles*:*OversamplingChangesWhileAudioRuns*:*AutomatedFromTheAudioThread*'

# The window's visualizers reading while the audio thread publishes.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" xvfb-run -a "$build/tests/grumvale-gui-tests" \
    --gtest_filter='*WhileAnotherThreadProcesses*'
