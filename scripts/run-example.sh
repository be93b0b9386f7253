#!/usr/bin/env bash
# The main job: installs what is missing, builds the release preset and runs
# the example program on the bundled sample picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target morvane_example
mkdir -p build/example-output && cd build/example-output
../release/examples/morvane_example ../../data/images/coffee.bmp
