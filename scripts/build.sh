#!/usr/bin/env bash
# Configures and builds into build/ (or $PAVIK_BUILD_DIR) with ccache and Ninja.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PAVIK_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pavik-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Clones in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${PAVIK_BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$build" ${PAVIK_BUILD_TARGET:+--target "$PAVIK_BUILD_TARGET"} -- -j"${PAVIK_JOBS:-$(nproc)}"
