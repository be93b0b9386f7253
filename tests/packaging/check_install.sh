#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and builds the example against
# it twice: once through find_package(Morvane), once through pkg-config.
set -euo pipefail
build=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -L "$work/prefix/lib/libmorvane.so" || { echo "no libmorvane.so link"; exit 1; }
readelf -d "$work/prefix/lib/libmorvane.so" | grep -q 'SONAME.*libmorvane.so.1' || { echo "wrong SONAME"; exit 1; }

cmake -S "$source/examples" -B "$work/cmake-consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-consumer" >/dev/null
(cd "$work" && LD_LIBRARY_PATH="$work/prefix/lib" "$work/cmake-consumer/morvane_example" >/dev/null)

export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
cc -std=c99 -Wall -Werror "$source/examples/example.c" $(pkg-config --cflags --libs morvane) -o "$work/pc-consumer"
(cd "$work" && LD_LIBRARY_PATH="$work/prefix/lib" "$work/pc-consumer" >/dev/null)
echo "installed package serves find_package and pkg-config"

# The adapter and the stand-in SDK come with the library.
test -L "$work/prefix/lib/libmorvanecv.so" || { echo "no libmorvanecv.so link"; exit 1; }
readelf -d "$work/prefix/lib/libmorvanecv.so" | grep -q 'SONAME.*libmorvanecv.so.1' || { echo "wrong adapter SONAME"; exit 1; }
printf '#include <morvanecv.h>\nint main(void) { MVImage *image = 0; return CVToMV(0, &image) == MV_ERR_PARAMETERS ? 0 : 1; }\n' > "$work/adapter.c"
cc -std=c99 -Wall -Werror "$work/adapter.c" $(pkg-config --cflags --libs morvanecv) -o "$work/adapter-consumer"
LD_LIBRARY_PATH="$work/prefix/lib" "$work/adapter-consumer"
echo "installed adapter serves pkg-config"
