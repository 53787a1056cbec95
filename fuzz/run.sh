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
seed fuzz_spritesheet tests examples -name '*.json'
seed fuzz_config tests examples -name 'config.json'
seed fuzz_levels tests examples -name '*.json' -path '*level*'

# Payloads: a few encrypted answers of different lengths (the service's format, written by the command line).
mkdir -p "$build/corpus/fuzz_payload"
for length in 0 1 15 16 17 100; do
    head -c "$length" /dev/zero | tr '\0' 'a' \
        | openssl enc -aes-256-cbc -md md5 -a -pass pass:secret -S 0102030405060708 \
        > "$build/corpus/fuzz_payload/answer-$length" 2>/dev/null || true
done

# Packages: small archives with a file, a folder, a UTF-8 name and a stored entry.
mkdir -p "$build/corpus/fuzz_package"
python3 - "$build/corpus/fuzz_package" <<'PY' || true
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out + "/deflated.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("levels/one.json", '{"name": "one"}' * 8)
    z.writestr("levels/", "")
    z.writestr("images/\u00e9t\u00e9.png", b"\x89PNG")
with zipfile.ZipFile(out + "/stored.zip", "w", zipfile.ZIP_STORED) as z:
    z.writestr("readme.txt", "hello")
PY

seed fuzz_particles examples -name '*.json' -path '*particle*'

targets="fuzz_json fuzz_spritesheet fuzz_config fuzz_levels fuzz_answers fuzz_payload fuzz_package fuzz_particles"
for target in $targets; do
    echo "fuzzing $target for $seconds s"
    dictionary=()
    case $target in fuzz_levels|fuzz_answers) dictionary=(-dict=fuzz/answers.dict) ;; esac
    mkdir -p "$build/corpus/$target"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/$target" "${dictionary[@]}" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/$target-" "$build/corpus/$target" fuzz/corpus/$target 2>&1 | tail -3
done
