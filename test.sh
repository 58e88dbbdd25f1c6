#!/usr/bin/env bash
# Sets up, builds and runs the tests. --sanitize builds with AddressSanitizer
# and UndefinedBehaviorSanitizer, --clang with clang++, each in a build folder
# of its own. VD_WERROR=ON makes the project's warnings errors.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
build=build
flags=(-DVD_WERROR="${VD_WERROR:-OFF}")
case "${1:-}" in
  --sanitize)
    build=build-sanitize
    flags+=(-DVD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
  --clang)
    build=build-clang
    export CC=clang CXX=clang++
    ;;
esac
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
