#!/usr/bin/env bash
# Single entry point: ./build.sh test | run [args] | bench | soak [minutes] | package | fuzz [seconds] | cleanroom
# Installs whatever Debian packages are missing, configures and builds into build/.
# The lists below are complete for a bare Debian 12 installing with
# --no-install-recommends (checked by ./build.sh cleanroom).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD_DIR="$ROOT/build"
JOBS=${JOBS:-$(nproc)}

# libqt6opengl6-dev is only recommended by qt6-base-dev, yet the UiTools
# package config needs Qt6OpenGLWidgets, which needs Qt6OpenGL. Qt6Gui also
# looks for XKB (libxkbcommon-dev): optional, and only Qt6::GuiPrivate links
# it, which nothing here uses, so it stays out.
# dpkg-dev and file: cpack's Debian dependency scan (dpkg-shlibdeps); the
# install test validates with desktop-file-utils, appstream, shared-mime-info
# and groff-base.
PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-tools-dev qt6-svg-dev libqt6svg6
  libhidapi-dev libudev-dev libcjson-dev libzip-dev zlib1g-dev zip
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-wqy-microhei librsvg2-bin python3
  dpkg-dev file desktop-file-utils appstream shared-mime-info groff-base
)
BENCH_PACKAGES=(python3 python3-numpy python3-scipy)
# The fuzz tree (fuzz/): clang, its libFuzzer and sanitizer runtimes (only
# recommended by clang, hence listed), and llvm-symbolizer for readable traces.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)

usage() {
  echo "usage: ./build.sh test | run [panel arguments] | bench | soak [minutes] | package | fuzz [seconds per target] | cleanroom" >&2
  exit 2
}

missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

install_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "== installing:" $missing
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

configure_and_build() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  fi
  cmake --build "$dir" -j "$JOBS"
}

# The libFuzzer targets, in a clang tree of their own (fuzz/CMakeLists.txt).
FUZZ_DIR="$ROOT/build-fuzz"
build_fuzzers() {
  install_packages "${FUZZ_PACKAGES[@]}"
  if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
    cmake -S "$ROOT/fuzz" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14
  fi
  cmake --build "$FUZZ_DIR" -j "$JOBS"
}

cmd=${1:-}
[ -n "$cmd" ] || usage
shift || true

# A bare Debian 12 in build-cleanroom/ builds and tests a clean clone of HEAD
# (needs root and takes long, hence not part of "test").
if [ "$cmd" = cleanroom ]; then
  exec "$ROOT/tools/cleanroom.sh" "$@"
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$BUILD_DIR/xdg-runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

case "$cmd" in
  test)
    install_packages "${PACKAGES[@]}"
    configure_and_build "$BUILD_DIR"
    status=0
    (cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS") || status=1
    # The device link's threads run again under ThreadSanitizer, in a tree of their own.
    echo "== ThreadSanitizer pass (tests labelled tsan)"
    configure_and_build "$ROOT/build-tsan" -DKX_SANITIZE=thread -DKX_LINK_TESTS_ONLY=ON -DKX_BUILD_BENCH=OFF
    (cd "$ROOT/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
       ctest --output-on-failure -L tsan -j "$JOBS") || status=1
    # The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
    # (leaks included), in a tree of its own.
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer pass (whole suite)"
    configure_and_build "$ROOT/build-asan" -DKX_SANITIZE=address -DKX_BUILD_BENCH=OFF
    (cd "$ROOT/build-asan" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=1" \
       UBSAN_OPTIONS="print_stacktrace=1" ctest --output-on-failure -j "$JOBS") || status=1
    # Every parser once more under libFuzzer, a few seconds each, from the seeds alone.
    echo "== libFuzzer pass (3 s per target)"
    build_fuzzers
    "$ROOT/fuzz/run.sh" "$FUZZ_DIR" 3 --scratch || status=1
    if [ $status -ne 0 ]; then echo "== tests FAILED"; else echo "== all tests passed"; fi
    exit $status
    ;;
  run)
    install_packages "${PACKAGES[@]}"
    configure_and_build "$BUILD_DIR"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "No display found: run it under a virtual one, e.g. 'xvfb-run -a ./build.sh run'." >&2
      exit 1
    fi
    exec "$BUILD_DIR/kx-dsp-audio" --demo "$@"
    ;;
  bench)
    install_packages "${PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    configure_and_build "$BUILD_DIR"
    cmake --build "$BUILD_DIR" --target benchmarks -j "$JOBS"
    for b in "$BUILD_DIR"/bench/*/bench_*; do
      [ -f "$b" ] && [ -x "$b" ] || continue  # skips the *_autogen folders
      echo "== $(basename "$b")"
      "$b" "$@"
    done
    for s in "$ROOT"/bench/*/*.py; do
      [ -f "$s" ] || continue
      echo "== $(basename "$s")"
      python3 "$s" "$BUILD_DIR"
    done
    ;;
  package)
    # A tree of its own, configured for /usr as Debian packages are, without
    # the tests and benchmarks the package does not carry.
    install_packages "${PACKAGES[@]}"
    configure_and_build "$ROOT/build-package" -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DKX_BUILD_BENCH=OFF
    (cd "$ROOT/build-package" && cpack -G DEB)
    ;;
  fuzz)
    # Each target in turn for [seconds] (default 60), growing its corpus in
    # build-fuzz/corpus/; FUZZ_JOBS=2 runs two at once.
    install_packages "${PACKAGES[@]}"
    build_fuzzers
    exec "$ROOT/fuzz/run.sh" "$FUZZ_DIR" "${1:-60}"
    ;;
  soak)
    # Random edits against the simulated amplifier with faults switched on,
    # for [minutes] (30); not part of "test". Fails on a setting lost unsaid.
    install_packages "${PACKAGES[@]}"
    [ -f "$BUILD_DIR/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$BUILD_DIR" --target kx_soak -j "$JOBS"
    cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen KX_SOAK_MINUTES="${1:-30}" exec ./tests/soak/kx_soak
    ;;
  *)
    usage
    ;;
esac
