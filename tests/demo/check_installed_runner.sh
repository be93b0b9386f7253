#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and runs the installed runner
# on the installed sample sequence and pictures, with no path given but the
# picture: the runner finds its data from its own location.
set -euo pipefail
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work/out"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
runner="$work/prefix/bin/morvane-run"
share="$work/prefix/share/morvane"
for f in Morvane.xml MorvaneSequence.xml images/README.md; do
    test -f "$share/$f" || { echo "not installed: share/morvane/$f"; exit 1; }
done
(cd "$work/out" && "$runner" --quiet "$share/images/coins.bmp")
test -s "$work/out/Dest.bmp" && test -s "$work/out/MorvaneResults.xml" && test -s "$work/out/summary.csv"
"$runner" --quiet --batch "$share/images" --output "$work/batch"
echo "installed runner runs the installed sample"
