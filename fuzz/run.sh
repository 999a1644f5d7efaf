#!/bin/sh
# Builds the libFuzzer targets with clang and AddressSanitizer in a build directory of their own
# and runs each for a bounded time. Exits non-zero when a target finds a crash or a broken
# property.
#
#   fuzz/run.sh [seconds per target, default 30]
#   MOFUNE_FUZZ_BUILD=dir   build directory (default: build-fuzz beside the sources)
set -eu

seconds=${1:-30}
src=$(cd "$(dirname "$0")/.." && pwd)
build=${MOFUNE_FUZZ_BUILD:-$src/build-fuzz}

# AddressSanitizer everywhere; libFuzzer's coverage on our code. "fuzzer" itself is only linked
# into the fuzz targets (fuzz/CMakeLists.txt): it brings a main() of its own.
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DMOFUNE_BUILD_FUZZ=ON -DMOFUNE_BUILD_TESTS=OFF -DMOFUNE_BUILD_BENCH=OFF
cmake --build "$build" --target fuzz_datafile fuzz_settings

seed() { # seed <corpus dir> <name> <printf format>
  [ -e "$1/$2" ] || printf "$3" > "$1/$2"
}

sep='-----asdfghj\343\203\207\343\203\274\343\202\277\345\214\272\345\210\207\343\202\212\343\201\247\343\201\231\343\200\202\347\267\250\351\233\206\343\201\227\343\201\252\343\201\204\343\201\247\343\201\217\343\201\240\343\201\225\343\201\204qweert-----'
sepsjis='-----asdfghj\203f\201[\203^\213\346\220\330\202\350\202\305\202\267\201B\225\322\217W\202\265\202\310\202\242\202\305\202\255\202\276\202\263\202\242qweert-----'

status=0
for target in datafile settings; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  if [ "$target" = datafile ]; then
    seed "$corpus" utf8 "a\r\n$sep\r\nb\r\nc\r\n$sep\r\n\r\n$sep\r\n"
    seed "$corpus" cp932 "\202\240\r\n$sepsjis\r\n\201\140\\\\\r\n$sepsjis\r\n"
    seed "$corpus" crlf "\r\n\r\nx\r\r$sep\n$sep"
  else
    seed "$corpus" number "2.5"
    seed "$corpus" truth "True"
  fi
  echo "== fuzz_$target for ${seconds}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -dict="$src/fuzz/$target.dict" -artifact_prefix="$artifacts" "$corpus" || status=1
done
exit $status
