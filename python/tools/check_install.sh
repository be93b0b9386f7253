#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and imports the package from
# there: the binding finds the installed libraries, the batch runner finds the
# installed data and runs a step on an installed picture.
# Usage: check_install.sh BUILD_DIR PREFIX PYTHON PACKAGE_DIR
set -euo pipefail
build=$1 prefix=$2 python=$3 package_dir=$4
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
PYTHONPATH="$prefix/$package_dir" "$python" - "$prefix" <<'PY'
import os, sys
import morvane
from morvane import batch
prefix = sys.argv[1]
assert morvane.__file__.startswith(prefix), morvane.__file__
assert batch.data_folder() == os.path.join(prefix, 'share', 'morvane'), batch.data_folder()
img = morvane.Image.load(os.path.join(prefix, 'share', 'morvane', 'images', 'coins.bmp'))
assert morvane.negate_image(img).to_array()[0, 0] == 255 - img.to_array()[0, 0]
batch.check_options(step='Binarise', pictures=[os.path.join(prefix, 'share', 'morvane', 'images', 'coins.bmp')],
                    output=os.path.join(prefix, 'out'))
status, rows = batch.run_picture(os.path.join(prefix, 'share', 'morvane', 'images', 'coins.bmp'),
                                 os.path.join(prefix, 'out'), batch._options(None, 'Binarise', None, None))
assert status == 0 and rows[0]['step'] == 'Binarise', rows
print('installed package imports and runs')
PY
