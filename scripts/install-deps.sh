#!/usr/bin/env bash
# Installs the Debian packages the project builds with; only missing ones are fetched.
# Usage: scripts/install-deps.sh [--bench] [--fuzz]
#   --bench  also the benchmark peers (OpenCV, zxing-cpp)
#   --fuzz   also clang with libFuzzer's runtime
set -euo pipefail

packages=(cmake g++ make pkgconf libgtest-dev libgmock-dev libbenchmark-dev
          libjpeg62-turbo-dev libpng-dev zlib1g-dev libpugixml-dev qt6-base-dev)
# Tests only (never linked by the library): barcode symbols are encoded by
# libzint, glyphs rendered with FreeType from the DejaVu fonts.
packages+=(libzint-dev libfreetype-dev fonts-dejavu-core)
for arg in "$@"; do
    case "$arg" in
        --bench) packages+=(libopencv-dev libzxing-dev) ;;
        --fuzz)  packages+=(clang libclang-rt-14-dev) ;;
        *) echo "unknown option: $arg" >&2; exit 2 ;;
    esac
done

missing=()
for pkg in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
