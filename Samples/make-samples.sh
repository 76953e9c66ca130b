#!/bin/bash
# Draws the sample PDF files again from their texts with the build's
# make-samples tool: Samples/scanned.pdf (two scanned pages) and
# Samples/born-digital.pdf. Run from the top folder after make build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD_DIR:-$here/../build}"
cmake --build "$build" --target make-samples
"$build/tools/make-samples" "$here/scanned.txt" "$here/scanned.pdf" "$here/born-digital.txt" "$here/born-digital.pdf"
echo "Samples drawn: $here/scanned.pdf $here/born-digital.pdf"
