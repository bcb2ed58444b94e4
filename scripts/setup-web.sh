#!/usr/bin/env bash
# Installs the web toolchain on Debian 12 and builds the third-party libraries the WebAssembly build
# of the game links (SDL2, Bullet, SQLite) with emscripten from Debian's own source packages.
#
# The libraries go into a cache folder outside the repository, one sub-folder per emscripten and
# package version, so a second run (or CI on the same machine) reuses them; nothing third-party is
# copied into the repository. The cache is $NOMFARE_WEB_CACHE, by default ~/.cache/nomfare-web.
#
# When it is done it writes <cache>/env.sh, which sets EM_CONFIG (a writable emscripten cache) and
# NOMFARE_WEB_PREFIX (the libraries' install folders, a CMake list); scripts/run-web.sh and .ci/run source it. Prints
# the path of that file as its last line.
set -euo pipefail

PACKAGES=(emscripten chromium tcl dpkg-dev cmake ninja-build ca-certificates fonts-dejavu-core
  nlohmann-json3-dev libglm-dev libfmt-dev libstb-dev libcli11-dev)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=${NOMFARE_JOBS:-$(nproc)}
cache=${NOMFARE_WEB_CACHE:-${HOME}/.cache/nomfare-web}
mkdir -p "$cache"

emver=$(dpkg-query -W -f='${Version}' emscripten)
emdir=$cache/emscripten-${emver}

# Debian's emscripten freezes its cache; ours is writable, seeded with the package's sysroot.
if [ ! -f "$emdir/config" ]; then
  rm -rf "$emdir"
  mkdir -p "$emdir/cache"
  cp -a /usr/share/emscripten/cache/. "$emdir/cache/"
  sed -e "s|^FROZEN_CACHE *=.*|FROZEN_CACHE = False|" -e "/^CACHE *=/d" \
    /usr/share/emscripten/.emscripten >"$emdir/config.tmp"
  printf "\nCACHE = '%s'\n" "$emdir/cache" >>"$emdir/config.tmp"
  grep -q "^FROZEN_CACHE" "$emdir/config.tmp" || echo "FROZEN_CACHE = False" >>"$emdir/config.tmp"
  mv "$emdir/config.tmp" "$emdir/config"
fi
export EM_CONFIG=$emdir/config

# Source packages need a deb-src entry for Debian's main archive, made from the deb entry.
sources=/etc/apt/sources.list.d/debian.sources
srcentry=/etc/apt/sources.list.d/nomfare-web-src.sources
need_source() {
  if [ -n "$(apt-cache showsrc "$1" 2>/dev/null)" ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Add a deb-src entry for Debian's main archive and run apt-get update (as root)" >&2
    exit 1
  fi
  local uri signed
  uri=$(awk '/^URIs:/ {print $2; exit}' "$sources")
  signed=$(awk '/^Signed-By:/ {print $2; exit}' "$sources")
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
    "$uri" "$signed" >"$srcentry"
  apt-get update -qq
}

# The source package's version without the epoch, as the cache key.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1 | sed 's/^[0-9]*://'
}

# fetch <source package>: unpacks it into a scratch folder and prints the source folder.
fetch() {
  local scratch=$1 pkg=$2
  mkdir -p "$scratch"
  (cd "$scratch" && apt-get source -qq "$pkg" >/dev/null 2>&1)
  find "$scratch" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

need_source libsdl2
sdlver=$(source_version libsdl2)
bulletver=$(source_version bullet)
sqlitever=$(source_version sqlite3)
# One folder per library, named by the emscripten version, the source package's version and the
# recipe below (bump NOMFARE_WEB_RECIPE when the build flags change), so a change rebuilds only what
# it touches.
recipe=2
libs=$cache/libs-em${emver}
sdlprefix=$libs/sdl2-${sdlver}-r${recipe}
bulletprefix=$libs/bullet-${bulletver}-r${recipe}
sqliteprefix=$libs/sqlite3-${sqlitever}-r${recipe}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# cmake_package <name> <source package> <install folder> <cmake options...>: builds a source
# package that has a CMake build with emscripten and installs it, unless that is done already.
cmake_package() {
  local name=$1 pkg=$2 prefix=$3 src
  shift 3
  [ -f "$prefix/.done" ] && return 0
  echo "Building $name with emscripten..." >&2
  rm -rf "$prefix"
  src=$(fetch "$scratch/$pkg" "$pkg")
  emcmake cmake -S "$src" -B "$scratch/$pkg/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$scratch/$pkg/build" -j "$jobs" >/dev/null
  cmake --install "$scratch/$pkg/build" >/dev/null
  touch "$prefix/.done"
}

cmake_package "SDL2 $sdlver" libsdl2 "$sdlprefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_package "Bullet $bulletver" bullet "$bulletprefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF \
  -DUSE_GRAPHICAL_BENCHMARK=OFF

if [ ! -f "$sqliteprefix/.done" ]; then
  echo "Building SQLite $sqlitever with emscripten..." >&2
  rm -rf "$sqliteprefix"
  mkdir -p "$sqliteprefix/include" "$sqliteprefix/lib"
  src=$(fetch "$scratch/sqlite3" sqlite3)
  # The full source tree makes its single-file form with the host compiler and tclsh.
  mkdir -p "$scratch/sqlite3/build"
  (cd "$scratch/sqlite3/build" && "$src/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  # One page, one connection: exclusive locking keeps the write-ahead log's index in memory,
  # since the browser's file system has no shared memory to put it in.
  emcc -O2 -c "$scratch/sqlite3/build/sqlite3.c" -o "$scratch/sqlite3/build/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_DEFAULT_LOCKING_MODE=1
  emar rcs "$sqliteprefix/lib/libsqlite3.a" "$scratch/sqlite3/build/sqlite3.o"
  cp "$scratch/sqlite3/build/sqlite3.h" "$sqliteprefix/include/"
  touch "$sqliteprefix/.done"
fi

cat >"$cache/env.sh" <<EOF
# Written by scripts/setup-web.sh: the web build's toolchain settings.
export EM_CONFIG='$EM_CONFIG'
export NOMFARE_WEB_PREFIX='$sdlprefix;$bulletprefix;$sqliteprefix'
# Emscripten's JavaScript tools need Debian's node modules (acorn), which a node from elsewhere
# does not look for.
export NODE_PATH=/usr/share/nodejs\${NODE_PATH:+:\$NODE_PATH}
EOF
echo "$cache/env.sh"
