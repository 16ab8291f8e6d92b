#!/bin/bash
# The libraries the game links, built for WebAssembly from Debian's own source packages and
# installed under $DEPS/prefix. Each library is rebuilt only when its source version or its
# recipe below changes (a stamp per library), so a second `make web` skips them all.
set -euo pipefail

DEPS=${1:?usage: deps.sh DEPS_DIR [benchmark] [gtest]}
shift
EXTRA=("$@")  # libraries only some targets need (make web-bench, make web-test)
mkdir -p "$DEPS/src" "$DEPS/build" "$DEPS/prefix"
DEPS=$(cd "$DEPS" && pwd)
PREFIX=$DEPS/prefix
JOBS=${JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

log() { echo "web deps: $*"; }

# Source packages need a deb-src entry beside the machine's Debian deb entries: one is added,
# mirroring those entries (same archives, suites and components), when none is there.
have_deb_src() {
  grep -Eqs '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources
}
add_deb_src() {
  if [ "$(id -u)" != 0 ]; then
    echo "No deb-src entry in the apt sources: add one (as root) or run 'make web' as root." >&2
    exit 1
  fi
  local out=/etc/apt/sources.list.d/vermelo-deb-src.sources list=/etc/apt/sources.list.d/vermelo-deb-src.list
  # Stanzas of .sources files that name a Debian archive, with deb turned into deb-src.
  : > "$out.tmp"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian/ && /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$out.tmp"
  done
  if [ -s "$out.tmp" ]; then
    mv "$out.tmp" "$out"
  else
    rm -f "$out.tmp"
    # One-line sources.list format.
    grep -Eh '^[[:space:]]*deb[[:space:]].*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' > "$list" || true
    if [ ! -s "$list" ]; then
      # Nothing to mirror: the suite from os-release on the main Debian archive.
      . /etc/os-release
      echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME:?no suite in /etc/os-release} main" > "$list"
    fi
  fi
  log "added a deb-src entry; updating the package lists"
  apt-get update -qq
}
have_deb_src || add_deb_src
if ! apt-cache showsrc zlib >/dev/null 2>&1; then
  [ "$(id -u)" = 0 ] && apt-get update -qq
fi

# Downloads and unpacks source package $1 under $DEPS/src (once per version); sets SRC_DIR and
# SRC_VERSION.
fetch_source() {
  local pkg=$1 versions v dir
  versions=$(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }' | sort -Vru)
  [ -n "$versions" ] || { echo "No source package $pkg in the apt sources" >&2; exit 1; }
  # The newest version whose files the archive serves (a mirror may list a security update
  # before it carries it): an unpacked one is used as it is.
  for v in $versions; do
    dir=$DEPS/src/$pkg-${v//:/_}  # an epoch's colon upsets cmake in paths
    if [ ! -f "$dir/.unpacked" ]; then
      log "fetching $pkg $v"
      rm -rf "$dir" && mkdir -p "$dir"
      if ! (cd "$dir" && apt-get source -qq --only-source "$pkg=$v" > ../$pkg.fetch.log 2>&1); then
        rm -rf "$dir"
        log "$pkg $v cannot be fetched; trying an older version"
        continue
      fi
      touch "$dir/.unpacked"
    fi
    SRC_VERSION=$v
    # The unpacked tree is the one directory apt-get source made beside the archives.
    SRC_DIR=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    return
  done
  echo "No version of source package $pkg could be fetched (see $DEPS/src/$pkg.fetch.log)" >&2
  exit 1
}

# Runs recipe function $2 for source package $1 unless its stamp records the same version and
# recipe.
build_dep() {
  fetch_source "$1"
  build_stamped "$1" "$2"
}

# Runs recipe $2 on SRC_DIR (version SRC_VERSION) for library $1 unless its stamp matches.
build_stamped() {
  local pkg=$1 recipe=$2
  local want="$SRC_VERSION $(declare -f "$recipe" | sha256sum | cut -c1-16)"
  local stamp=$DEPS/$pkg.stamp
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    return
  fi
  log "building $pkg $SRC_VERSION"
  local start=$SECONDS
  rm -rf "$DEPS/build/$pkg" && mkdir -p "$DEPS/build/$pkg"
  local rc=0
  set +e
  (set -e; cd "$DEPS/build/$pkg"; "$recipe" "$SRC_DIR") > "$DEPS/build/$pkg.log" 2>&1
  rc=$?
  set -e
  if [ $rc != 0 ]; then
    tail -n 40 "$DEPS/build/$pkg.log"
    echo "building $pkg failed (log: $DEPS/build/$pkg.log)" >&2
    exit 1
  fi
  echo "$want" > "$stamp"
  log "built $pkg in $((SECONDS - start)) s"
}

CMAKE_COMMON=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
  -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2)

# zlib's own CMake file wants Windows resources that Debian's source leaves out: the library is
# its handful of C files.
zlib_recipe() {
  local f objs=()
  cp "$1/zconf.h.in" zconf.h  # the unconfigured header suits a static build
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    emcc -O2 -I. -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$1/$f.c" -o "$f.o"
    objs+=("$f.o")
  done
  emar rcs libz.a "${objs[@]}"
  install -D -m644 libz.a "$PREFIX/lib/libz.a"
  install -D -m644 zconf.h "$PREFIX/include/zconf.h"
  install -D -m644 "$1/zlib.h" "$PREFIX/include/zlib.h"
}

# One C file; its CMake file insists on the shared library.
spng_recipe() {
  emcc -O2 -I"$PREFIX/include" -c "$1/spng/spng.c" -o spng.o
  emar rcs libspng.a spng.o
  install -D -m644 libspng.a "$PREFIX/lib/libspng.a"
  install -D -m644 "$1/spng/spng.h" "$PREFIX/include/spng.h"
}

# With our zlib: its own copy would clash with it at link time.
freetype_recipe() {
  emcmake cmake "$1" "${CMAKE_COMMON[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
  emmake make -j "$JOBS" freetype
  emmake make install >/dev/null
}

bullet_recipe() {
  emcmake cmake "$1" "${CMAKE_COMMON[@]}" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET3=OFF
  emmake make -j "$JOBS" BulletCollision BulletDynamics LinearMath
  for lib in BulletCollision BulletDynamics LinearMath; do
    install -D -m644 "$(find . -name "lib$lib*.a" | head -n 1)" "$PREFIX/lib/lib$lib.a"
  done
  # The headers keep their tree under include/bullet, as the system package has them.
  (cd "$1/src" && find . -name '*.h' -exec install -D -m644 {} "$PREFIX/include/bullet/{}" \;)
}

# Google Benchmark for the benchmarks in the page (make web-bench), as the desktop's.
benchmark_recipe() {
  emcmake cmake "$1" "${CMAKE_COMMON[@]}" -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_ENABLE_LTO=OFF
  emmake make -j "$JOBS" benchmark
  emmake make install >/dev/null
}

# GoogleTest for the paint tests run on the page's code (make web-test), from the source tree
# the googletest package installs (the desktop's tests use the same one).
gtest_recipe() {
  local f objs=()
  for f in gtest-all gtest_main; do
    em++ -O2 -std=c++17 -fwasm-exceptions -I"$1/googletest/include" -I"$1/googletest" -c "$1/googletest/src/$f.cc" -o "$f.o"
    objs+=("$f.o")
  done
  emar rcs libgtest.a "${objs[@]}"
  install -D -m644 libgtest.a "$PREFIX/lib/libgtest.a"
  rm -rf "$PREFIX/include/gtest" && cp -r "$1/googletest/include/gtest" "$PREFIX/include/gtest"
}

# Like build_dep, for a source tree a system package installed.
build_installed_dep() {
  [ -d "$3" ] || { echo "No $3: install the $2 package (make deps)" >&2; exit 1; }
  SRC_VERSION=$(dpkg-query -W -f='${Version}' "$2")
  SRC_DIR=$3
  build_stamped "$1" "$4"
}

build_dep zlib zlib_recipe
build_dep libspng spng_recipe
build_dep freetype freetype_recipe
build_dep bullet bullet_recipe
for extra in "${EXTRA[@]}"; do
  case $extra in
    benchmark) build_dep benchmark benchmark_recipe ;;
    gtest) build_installed_dep gtest googletest /usr/src/googletest gtest_recipe ;;
    *) echo "deps.sh: unknown library $extra" >&2; exit 1 ;;
  esac
done
