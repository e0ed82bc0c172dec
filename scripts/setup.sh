#!/usr/bin/env bash
# Installs the Debian packages that building vexmor needs when they are
# missing, then configures and builds it.
#
#   scripts/setup.sh [build-dir] [extra cmake arguments...]
#
# The build directory defaults to ./build. Extra packages can be asked for
# with VEXMOR_EXTRA_PACKAGES="pkg1 pkg2"; VEXMOR_WERROR=ON makes compiler
# warnings errors, as CI does. VEXMOR_TARGETS="t1 t2" builds only those
# targets; with -DVEXMOR_BUILD_TESTS=OFF among the cmake arguments,
# GoogleTest is not needed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build"}
shift || true

packages=(cmake make gcc g++ pkg-config libpcap-dev libsqlite3-dev ${VEXMOR_EXTRA_PACKAGES:-})
case " $* " in
  *" -DVEXMOR_BUILD_TESTS=OFF "*) ;;
  *) packages+=(libgtest-dev) ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "vexmor needs these Debian packages: ${missing[*]}" >&2
    echo "Install them as root:  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DVEXMOR_WERROR="${VEXMOR_WERROR:-OFF}" "$@" >/dev/null
targets=()
for target in ${VEXMOR_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
