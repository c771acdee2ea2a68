#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang 14) and runs every one of them for a
# set time, each in libFuzzer's fork mode, starting from its corpus under testdata/fuzz/. New
# inputs, crashes and logs go to a findings folder; a table of figures per target ends the run.
#
#   scripts/fuzz-all.sh [SECONDS] [--fork N] [--jobs J] [--out DIR] [--only NAME]...
#
#   SECONDS  time per target (default 300)
#   --fork   libFuzzer worker processes per target (default 2)
#   --jobs   targets run at the same time (default: the cores / fork, at least 1)
#   --out    findings folder (default build/fuzz/findings-<UTC time>)
#   --only   run only this target (repeatable)
#
# Cores used: about fork x jobs. The corpora in testdata/ are only read: inputs worth keeping
# (a crash that is mended) are copied there by hand as regression cases, which the replay tests
# run in every build. Exit status 1 when any target crashed, timed out or ran out of memory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=300
fork=2
jobs=""
out=""
only=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --fork) fork="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        --only) only+=("$2"); shift 2 ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        [0-9]*) seconds="$1"; shift ;;
        *) echo "fuzz-all: unknown argument $1" >&2; exit 2 ;;
    esac
done
if [[ -z "$jobs" ]]; then
    jobs=$(( $(nproc) / fork ))
    (( jobs >= 1 )) || jobs=1
fi
out="${out:-$root/build/fuzz/findings-$(date -u +%Y%m%d-%H%M%S)}"

# The fuzz build is not part of CI: its compiler is installed here when it is missing.
if ! command -v clang++-14 >/dev/null || [[ ! -d /usr/lib/llvm-14/lib/clang ]]; then
    echo "fuzz-all: installing clang 14" >&2
    apt-get install -y clang-14 libclang-rt-14-dev >&2
fi

cd "$root"
cmake --preset fuzz >/dev/null

# Every fuzz target and its corpus, from the replay tests that run them: each
# "add_test(<name>_replay <program> <corpus>)" stands beside its fuzzer <name>.
mapfile -t pairs < <(find build/fuzz -name CTestTestfile.cmake -exec cat {} + | /usr/bin/python3 -c '
import re, sys
for m in re.finditer(r"add_test\(\[=\[\S+_replay\]=\] \"([^\"]+)_replay\" \"([^\"]+)\"\)", sys.stdin.read()):
    print(m.group(1) + " " + m.group(2))
' | sort)
targets=()
corpora=()
for p in "${pairs[@]}"; do
    bin="${p%% *}"
    name="$(basename "$bin")"
    if [[ ${#only[@]} -gt 0 ]] && ! printf '%s\n' "${only[@]}" | grep -qx "$name"; then continue; fi
    targets+=("$bin")
    corpora+=("${p#* }")
done
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "fuzz-all: no fuzz targets" >&2
    exit 2
fi

names=()
for bin in "${targets[@]}"; do names+=("$(basename "$bin")"); done
cmake --build --preset fuzz -j "$((fork * jobs))" --target "${names[@]}"

mkdir -p "$out"
echo "fuzz-all: ${#targets[@]} targets, ${seconds} s each, fork ${fork}, ${jobs} at a time; findings in $out"

run_one() {
    local bin="$1" corpus="$2" name
    name="$(basename "$bin")"
    mkdir -p "$out/$name/corpus" "$out/$name/crashes"
    # New inputs go to the findings' corpus (the first folder); testdata's is only read.
    "$bin" -fork="$fork" -max_total_time="$seconds" -ignore_crashes=1 -ignore_timeouts=1 \
        -ignore_ooms=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/$name/crashes/" "$out/$name/corpus" "$corpus" \
        >"$out/$name/log.txt" 2>&1 || true
}

running=0
for i in "${!targets[@]}"; do
    run_one "${targets[$i]}" "${corpora[$i]}" &
    running=$((running + 1))
    if (( running >= jobs )); then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

# The last status line of each run: "#<runs>: cov: <edges> ft: <features> corp: <inputs>
# exec/s: <rate> oom/timeout/crash: <o>/<t>/<c> time: <s>s job: <n> ...".
failed=0
{
    printf '%-20s %12s %8s %8s %8s %8s %16s\n' target runs exec/s cov ft corpus oom/timeout/crash
    for bin in "${targets[@]}"; do
        name="$(basename "$bin")"
        line="$(grep -E '^#[0-9]+: cov: ' "$out/$name/log.txt" | tail -n 1 || true)"
        if [[ -z "$line" ]]; then
            printf '%-20s %12s   (no status line: see %s)\n' "$name" "-" "$out/$name/log.txt"
            failed=1
            continue
        fi
        read -r runs cov ft corp rate oomtc < <(/usr/bin/python3 -c '
import re, sys
l = sys.argv[1]
def f(k):
    m = re.search(k + r":? (\S+)", l)
    return m.group(1) if m else "-"
print(re.match(r"#(\d+)", l).group(1), f("cov"), f("ft"), f("corp"), f("exec/s"), f("oom/timeout/crash"))
' "$line")
        artifacts=$(find "$out/$name/crashes" -type f | wc -l)
        printf '%-20s %12s %8s %8s %8s %8s %16s\n' "$name" "$runs" "$rate" "$cov" "$ft" "$corp" "$oomtc"
        if [[ "$oomtc" != "0/0/0" || "$artifacts" -gt 0 ]]; then failed=1; fi
    done
} >"$out/figures.txt"
cat "$out/figures.txt"
find "$out" -path '*/crashes/*' -type f | sed 's/^/finding: /'
exit "$failed"
