#!/usr/bin/env bash
# Builds the libFuzzer harness of the document engine with clang (not part of the CMake build).
#   fuzz/build.sh [output-dir]      then: <output-dir>/fuzz_documents <corpus-dir> -max_len=65536
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../build/fuzz}"
mkdir -p "$out"
CXX="${CXX:-$(command -v clang++-14 || command -v clang++)}"
qt_flags="$(pkg-config --cflags --libs Qt6Core)"
# shellcheck disable=SC2086
"$CXX" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -ffp-contract=off -DQT_NO_KEYWORDS -DQT_NO_FOREACH -DQT_NO_CAST_FROM_BYTEARRAY \
    -I"$here/../src/documents" \
    "$here/fuzz_documents.cpp" "$here"/../src/documents/*.cpp \
    $qt_flags -o "$out/fuzz_documents"

# Seed corpus: the test fixtures, each behind a format byte.
mkdir -p "$out/corpus"
i=0
for fixture in "$here"/../tests/documents/fixtures/*.txt; do
    for format in '\x00' '\x01' '\x02' '\x03'; do
        { printf "$format"; cat "$fixture"; } > "$out/corpus/seed-$i"
        i=$((i + 1))
    done
done
echo "built $out/fuzz_documents"
