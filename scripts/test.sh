#!/usr/bin/env bash
# Builds the project and runs every test, from a fresh Debian 12 machine:
#   scripts/test.sh            all stages
#   scripts/test.sh full asan  only the named stages
# Stages:
#   core  the layer check of every include, then the widget-free core libraries alone with their tests
#   full  everything with -Werror, all tests; the server's tests once more on a throwaway PostgreSQL
#         cluster (left out with a message when PostgreSQL is not installed, never under CI=true); then
#         the benchmark smoke run: every benchmark program once, briefly, on small sizes
#   asan  AddressSanitizer + UBSan over all tests (clang)
#   tsan  ThreadSanitizer over the tests labelled "threaded", with and without windows (clang)
#   fuzz  libFuzzer targets: replay the seed corpus, then a short fixed-time run of each target
#   package  the two Debian packages, checked by desktop-file-validate, appstreamcli and lintian
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(core full asan tsan fuzz package)
jobs=$(nproc)
fuzz_seconds=${MORLIX_FUZZ_SECONDS:-30}
# Let compiler-cache entries made in one checkout serve another (CI builds a fresh clone).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

configure() { # dir, cmake options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}

build() { # dir (MORLIX_TARGET narrows the build to one target)
  cmake --build "$1" -j "$jobs" ${MORLIX_TARGET:+--target "$MORLIX_TARGET"}
}

configure_and_build() { # dir, cmake options...
  configure "$@"
  build "$1"
}

run_ctest() { # dir, ctest options...
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

stage_core() {
  echo "== core library alone"
  configure build-core -DCMAKE_BUILD_TYPE=Debug -DMORLIX_CORE_ONLY=ON -DMORLIX_WERROR=ON
  bash scripts/check-layers.sh build-core
  build build-core
  run_ctest build-core
}

# Starts the cluster the tests labelled "postgres" run on; false when PostgreSQL is not installed.
start_postgres() {
  local lines status=0
  lines=$(bash scripts/postgres-cluster.sh start) || status=$?
  if [ $status -eq 3 ]; then
    if [ -n "${CI:-}" ]; then
      echo "PostgreSQL is not installed; CI must run the PostgreSQL tests (scripts/install-deps.sh)" >&2
      exit 1
    fi
    echo "PostgreSQL is not installed: the tests labelled postgres are left out"
    return 1
  fi
  [ $status -eq 0 ] || exit $status
  eval "$lines"
  trap 'bash scripts/postgres-cluster.sh stop "$MORLIX_POSTGRES_CLUSTER"' EXIT
}

# The tests labelled "bench_smoke" (bench/CMakeLists.txt) run every benchmark program once with a minimal
# time: they fail on a crash, a non-zero exit or a benchmark that gave up, never on a figure.
stage_full() {
  echo "== full build and tests"
  configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORLIX_WERROR=ON
  if start_postgres; then
    run_ctest build -LE bench_smoke
    echo "== benchmark smoke run"
    run_ctest build -L bench_smoke
  else
    run_ctest build -LE 'postgres|bench_smoke'
    echo "== benchmark smoke run"
    run_ctest build -L bench_smoke -LE postgres
  fi
}

stage_asan() {
  echo "== AddressSanitizer + UBSan"
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DMORLIX_SANITIZE=address
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp \
    run_ctest build-asan -LE postgres
}

stage_tsan() {
  echo "== ThreadSanitizer"
  MORLIX_TARGET=threaded_tests configure_and_build build-tsan -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DMORLIX_SANITIZE=thread
  TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
    QT_QPA_PLATFORM=offscreen run_ctest build-tsan -L threaded
}

stage_fuzz() {
  echo "== fuzz targets (${fuzz_seconds}s each)"
  MORLIX_TARGET=morlix_fuzzers configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DMORLIX_CORE_ONLY=ON \
    -DMORLIX_FUZZ=ON -DMORLIX_SANITIZE=address
  local target
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    local name
    name=$(basename "$target")
    local corpus=fuzz/corpus/${name#fuzz_}
    local work
    work=$(mktemp -d)
    echo "-- $name"
    "$target" -runs=0 "$corpus"
    ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$fuzz_seconds" -timeout=25 -rss_limit_mb=2560 \
      -artifact_prefix="$work/" "$work" "$corpus" 2>&1 | tail -n 3
    rm -rf "$work"
  done
}

stage_package() {
  echo "== Debian packages"
  # The compiler flags of the full stage, so that its compiler-cache entries serve this build too.
  configure build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORLIX_WERROR=ON -DMORLIX_TESTS=OFF \
    -DMORLIX_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
  rm -f build-package/*.deb
  cmake --build build-package -j "$jobs" --target package
  local tree=build-package/installed
  rm -rf "$tree"
  DESTDIR=$root/$tree cmake --install build-package >/dev/null
  desktop-file-validate "$tree"/usr/share/applications/*.desktop
  appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml
  lintian --fail-on error build-package/*.deb
  env -u DISPLAY -u WAYLAND_DISPLAY "$tree/usr/bin/morlix-client" --version
  "$tree/usr/bin/morlix-contest-server" --help >/dev/null
}

for stage in "${stages[@]}"; do
  "stage_$stage"
done
echo "All stages passed: ${stages[*]}"
