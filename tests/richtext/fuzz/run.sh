#!/usr/bin/env bash
# Builds the RTF reader's libFuzzer target with clang and runs it for the
# given number of seconds (default 60). The seed corpus lives beside this
# script; the growing corpus and any findings go to the build folder.
#   tests/richtext/fuzz/run.sh 600
#   BUILD_DIR=/tmp/fuzz tests/richtext/fuzz/run.sh 30
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${BUILD_DIR:-$root/build-fuzz}"
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts"

cxx="${CXX_FUZZ:-clang++}"
flags=(-std=c++20 -g -O1 -fPIC -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -I"$root" $(pkg-config --cflags Qt6Gui))
sources=(
  "$root/platform/richtext/CodePage.cpp"
  "$root/platform/richtext/Rtf.cpp"
  "$root/platform/richtext/RtfReader.cpp"
  "$root/platform/richtext/RtfWriter.cpp"
  "$here/fuzz_rtf.cpp"
)
objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(basename "${src%.cpp}").o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    # coverage for the reader and writer; the fuzzer's main comes in at link time
    extra=()
    [ "$(basename "$src")" = fuzz_rtf.cpp ] || extra=(-fsanitize=fuzzer-no-link)
    "$cxx" "${flags[@]}" "${extra[@]}" -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done
"$cxx" -fsanitize=fuzzer,address,undefined "${objects[@]}" $(pkg-config --libs Qt6Gui) -o "$out/fuzz_rtf"

export QT_QPA_PLATFORM=offscreen
# Qt's own allocations are not ours to chase here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
exec "$out/fuzz_rtf" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/rtf.dict" -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
  "$out/corpus" "$here/corpus"
