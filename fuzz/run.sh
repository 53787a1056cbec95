#!/usr/bin/env bash
# Builds the fuzz targets and runs each for FUZZ_SECONDS (default 60) on a corpus seeded from the test
# fixtures; the corpus of fixed cases (crashes once found) lives in fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-6}"

seed() { # seed <target> <find arguments...>
    local dir="$build/corpus/$1"
    mkdir -p "$dir"
    shift
    find "$@" -type f -size -64k -exec cp -n {} "$dir"/ \; 2>/dev/null || true
}

seed fuzz_json tests examples -name '*.json'
for target in fuzz_json; do
    echo "fuzzing $target for $seconds s"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/$target-" "$build/corpus/$target" fuzz/corpus/$target 2>&1 | tail -3
done
