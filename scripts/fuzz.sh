#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan,
# and runs them:
#   ./scripts/fuzz.sh NAME SECONDS    one target (NAME without "fuzz_")
#   ./scripts/fuzz.sh all SECONDS     every target in turn, SECONDS each
#   ./scripts/fuzz.sh merge NAME|all  adds what the runs found and what adds
#                                     coverage to fuzz/corpus/NAME
#   ./scripts/fuzz.sh list            the targets
# The build (in build-fuzz/, or $PAVIK_FUZZ_BUILD_DIR) runs only when a file
# it depends on changed since the last one. A run works on a corpus kept in
# the build folder, seeded by fuzz/corpus/NAME, with the target's dictionary
# where it has one; undefined behaviour, a crash, a leak (but those
# fuzz/lsan.supp names, inside Qt), an input that runs
# over 10 s or over 2 GiB stops it and leaves the reproducer in
# build-fuzz/fuzz-findings/NAME/. A run goes in chunks of at most five
# minutes without the per-input leak check, then one short run with it (a
# tenth of the time, at most a minute).
# Prints per target the executions, coverage (edges) at the start and the
# end, and the findings; exits non-zero when there is any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PAVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}
chunk=${PAVIK_FUZZ_CHUNK:-300}

usage() {
    sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

# Builds when a source, build file or package list is newer than the last build.
build_targets() {
    local stamp=$build/.fuzz-built
    if [ -f "$stamp" ] && [ -d "$build/fuzz" ] && [ -z "$(find "$root/CMakeLists.txt" "$root/cmake" "$root/sources" "$root/fuzz" \
            "$root/resources" "$root/scripts/packages.txt" -newer "$stamp" -type f -not -path "$root/fuzz/corpus/*" \
            -print -quit)" ]; then
        return
    fi
    "$root/scripts/install-deps.sh"
    local started
    started=$(date +%s)
    PAVIK_BUILD_DIR=$build PAVIK_BUILD_TYPE=RelWithDebInfo PAVIK_BUILD_TARGET=pavik_fuzz \
        "$root/scripts/build.sh" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DPAVIK_FUZZ=ON -DPAVIK_TESTS=OFF -DPAVIK_BENCH=OFF
    touch -d "@$started" "$stamp"
}

targets() {
    find "$build/fuzz" -name 'fuzz_*' -type f -perm -u+x -printf '%f\n' | sed 's/^fuzz_//' | sort
}

binary_of() {
    local found
    found=$(find "$build/fuzz" -name "fuzz_$1" -type f -perm -u+x | head -n 1)
    [ -n "$found" ] || { echo "no fuzz target named $1 (./scripts/fuzz.sh list)" >&2; exit 2; }
    echo "$found"
}

export QT_QPA_PLATFORM=offscreen
# Reports inside Qt that are not leaks of ours (see the file) do not stop a run.
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0
# Every report stops the run, with a stack.
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
report=()
failed=0
executions=0

# One libFuzzer run: target, seconds, leak checks (0 or 1), log file.
run_once() {
    local name=$1 seconds=$2 leaks=$3 log=$4 binary dict=()
    binary=$(binary_of "$name")
    local work=$build/fuzz-corpus/$name findings=$build/fuzz-findings/$name
    mkdir -p "$work" "$findings"
    python3 "$root/fuzz/dictionary.py" "$root" "$name" >"$build/fuzz-$name.dict"
    [ -s "$build/fuzz-$name.dict" ] && dict=(-dict="$build/fuzz-$name.dict")
    local seeds=()
    [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
    local part=$log.part status=0 asan=detect_leaks=$leaks
    # Qt is built without frame pointers: only the slow unwinder takes a
    # leak's stack through Qt to the frame fuzz/lsan.supp names.
    [ "$leaks" = 1 ] && asan+=:fast_unwind_on_malloc=0
    ASAN_OPTIONS=$asan "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -detect_leaks="$leaks" -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" \
        "$work" "${seeds[@]}" >"$part" 2>&1 || status=$?
    cat "$part" >>"$log"
    # Executions: the final statistics, or the last progress line of a run that stopped.
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$part" | awk '{print $2}' | tail -n 1 || true)
    [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$part" | tail -n 1 | tr -d '#' || true)
    executions=$(( executions + ${runs:-0} ))
    rm -f "$part"
    return $status
}

# Runs a target for the given seconds and adds its line to the report.
fuzz_target() {
    local name=$1 seconds=$2
    local log=$build/fuzz-logs/$name.log findings=$build/fuzz-findings/$name
    mkdir -p "$build/fuzz-logs" "$findings"
    : >"$log"
    local before
    before=$(find "$findings" -type f | wc -l)
    local status=0 left=$seconds
    executions=0
    # A tenth (at most a minute) with the per-input leak check at the end;
    # the rest in chunks without it.
    local checked=$(( seconds / 10 < 60 ? seconds / 10 : 60 ))
    [ "$checked" -gt 0 ] || checked=$seconds
    left=$(( seconds - checked ))
    while [ "$left" -gt 0 ] && [ "$status" -eq 0 ]; do
        local part=$(( left < chunk ? left : chunk ))
        echo "== $name: $part s without leak checks" >>"$log"
        run_once "$name" "$part" 0 "$log" || status=$?
        left=$(( left - part ))
    done
    if [ "$status" -eq 0 ]; then
        echo "== $name: $checked s with leak checks" >>"$log"
        run_once "$name" "$checked" 1 "$log" || status=$?
    fi

    local start end found
    start=$(grep -m 1 -o 'INITED cov: [0-9]*' "$log" | awk '{print $3}' || true)
    # The most reached: a restarted run reads its corpus again and can land a few edges lower.
    end=$(grep -o 'cov: [0-9]*' "$log" | awk '$2 > max {max = $2} END {if (max) print max}' || true)
    found=$(( $(find "$findings" -type f | wc -l) - before ))
    local result="none"
    if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
        failed=1
        local newest
        newest=$(ls -t "$findings" | head -n 1)
        result="exit $status${newest:+, reproducer $findings/$newest}"
        grep -m 1 -E 'runtime error|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|^==[0-9]+== ?ERROR' "$log" >&2 || true
    fi
    report+=("$(printf '%-20s %12s %10s %10s  %s' "$name" "$executions" "${start:-?}" "${end:-?}" "$result")")
}

print_report() {
    printf '%-20s %12s %10s %10s  %s\n' target executions cov-start cov-end findings
    printf '%s\n' "${report[@]}"
    echo "logs: $build/fuzz-logs/"
}

# Adds the inputs of the run corpus that add edges to the kept corpus
# (hand-made seeds stay as they are).
merge_target() {
    local name=$1 binary
    binary=$(binary_of "$name")
    local kept=$root/fuzz/corpus/$name work=$build/fuzz-corpus/$name
    [ -d "$work" ] || { echo "$name: nothing to merge"; return; }
    mkdir -p "$kept"
    local count
    count=$(find "$kept" -type f | wc -l)
    # Edges only (no hit counts), so the kept corpus stays small.
    ASAN_OPTIONS=detect_leaks=0 "$binary" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 "$kept" "$work" \
        >"$build/fuzz-logs/$name.merge.log" 2>&1
    echo "$name: $(( $(find "$kept" -type f | wc -l) - count )) inputs added to fuzz/corpus/$name"
}

case "${1:-}" in
list)
    build_targets
    targets
    ;;
merge)
    [ -n "${2:-}" ] || usage
    build_targets
    mkdir -p "$build/fuzz-logs"
    if [ "$2" = all ]; then
        for name in $(targets); do merge_target "$name"; done
    else
        merge_target "$2"
    fi
    ;;
"" | -h | --help)
    usage
    ;;
*)
    name=$1
    seconds=${2:-60}
    [[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
    build_targets
    if [ "$name" = all ]; then
        for target in $(targets); do fuzz_target "$target" "$seconds"; done
    else
        binary_of "$name" >/dev/null
        fuzz_target "$name" "$seconds"
    fi
    print_report
    exit $failed
    ;;
esac
