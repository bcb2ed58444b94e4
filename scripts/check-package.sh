#!/usr/bin/env bash
# The libraries as a package: installs the given preset's build (debug by default, already built)
# to a temporary prefix, configures and builds the template game against that prefix alone, runs
# its own tests (steering, then the game booted headless against the local service) and checks
# that asking the package for a component it does not have fails at configure time with CMake's
# error naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build --preset "$preset" -j"${NOMFARE_JOBS:-$(nproc)}" >/dev/null
cmake --install "build/$preset" --prefix "$work/prefix" >/dev/null
# Only the prefix: the source tree and the main build are not on the consumer's search path.
cmake -S examples/template-game -B "$work/game" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/game" -j"${NOMFARE_JOBS:-$(nproc)}" >/dev/null
ctest --test-dir "$work/game" --output-on-failure

# A consumer asking for a component the package does not have gets CMake's "not found" error.
mkdir -p "$work/missing"
cat >"$work/missing/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(missing_component LANGUAGES C CXX)
find_package(Nomfare 0.2 REQUIRED COMPONENTS navigation no_such_library)
CMAKE
if cmake -S "$work/missing" -B "$work/missing/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  >"$work/missing.log" 2>&1; then
  echo "A missing component was accepted" >&2
  exit 1
fi
# CMake's own refusal at the find_package call, with the package's reason naming the component
# (CMake wraps its messages, so the lines are joined first).
said=$(tr -s ' \n' '  ' <"$work/missing.log")
if [[ "$said" != *"CMake Error at CMakeLists.txt:3 (find_package)"* ||
  "$said" != *'package "Nomfare" is considered to be NOT FOUND'* ||
  "$said" != *"has no component no_such_library."* ]]; then
  echo "A missing component failed without naming it:" >&2
  cat "$work/missing.log" >&2
  exit 1
fi
echo "Package check passed"
