#!/usr/bin/env bash
# The main job: installs what is missing, builds the release preset, runs the
# example program on a bundled picture, then the demo's runner: the sample
# sequence on one bundled picture, and a batch over all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target morvane_example morvane-run
mkdir -p build/example-output && cd build/example-output
../release/examples/morvane_example ../../data/images/coffee.bmp
../release/bin/morvane-run --output sample ../../data/images/coffee.bmp
../release/bin/morvane-run --output batch --batch ../../data/images
echo "Results in build/example-output/sample and build/example-output/batch (summary.csv)"
