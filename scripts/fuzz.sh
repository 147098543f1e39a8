#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each for the given number
# of seconds (default 60), starting from its corpus in tests/fuzz/corpus/.
# Inputs the fuzzer adds go to build-fuzz/corpus/<target>/, findings to
# build-fuzz/findings/<target>/ (an input that runs over 10 s counts as a
# hang); a finding is fixed, minimised (-minimize_crash=1) and added to the
# target's corpus, where ctest replays it.
# Usage: scripts/fuzz.sh [seconds-per-target] [preset-file|state-blob|render-args]...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-60}"
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(preset-file state-blob render-args)

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRUMVALE_SANITIZER=fuzzer-no-link,address,undefined -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=undefined \
    -DGRUMVALE_FUZZ=ON -DGRUMVALE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/grumvale-fuzz-}"

status=0
for target in "${targets[@]}"; do
    seeds=("$root/tests/fuzz/corpus/$target")
    dict="$root/tests/fuzz/xml.dict"
    case "$target" in
        preset-file) seeds+=("$root/source/resources/presets") ;;
        render-args) dict="$root/tests/fuzz/render-args.dict" ;;
    esac

    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    echo "== $target: $seconds s"
    "$build/tests/fuzz/grumvale-fuzz-$target" "$build/corpus/$target" "${seeds[@]}" \
        -dict="$dict" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target/" || status=1
done
exit $status
