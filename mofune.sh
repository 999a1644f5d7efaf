#!/usr/bin/env bash
# Set-up, build and test script.
#   ./mofune.sh run    install what is missing, build ./build (Release), install the program for
#                      the user into ~/.local (MOFUNE_PREFIX) and start the installed program
#   ./mofune.sh test   install what is missing, build ./build-test (Debug), run every test and
#                      the fuzzers
# Works unattended as root (no sudo needed) or as a user with sudo.
set -euo pipefail

cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
export DEBIAN_FRONTEND=noninteractive

# What building and running need. qt6-base-dev already pulls in qt6-base-dev-tools (moc, rcc)
# and libgl-dev (Qt6Gui's CMake config looks for OpenGL); both are named so that nothing hangs
# on a dependency chain. The two fonts give the Japanese texts glyphs; xdg-utils opens the
# readme page, and on a system without a desktop environment it tells the page's type with
# `file`, which a minimal install lacks. qt6-translations-l10n puts Qt's own texts (standard
# buttons, context menus) in Japanese on a Japanese desktop.
RUN_PACKAGES=(
    cmake ninja-build g++
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    fonts-vlgothic fonts-ipafont-gothic qt6-translations-l10n
    xdg-utils file
)
# What the tests add: a virtual X server with a window manager and the X tools the desktop
# suite drives the program with, clang and its runtime for the fuzzers, clang-format for the
# format check, ImageMagick for screenshots, appstream to validate the metainfo file, qt6ct for a
# dark colour scheme.
TEST_PACKAGES=(
    xvfb xauth openbox xclip xdotool wmctrl x11-utils
    python3
    clang libclang-rt-14-dev clang-format
    imagemagick appstream qt6ct
)

log() { printf '[mofune] %s\n' "$*" >&2; }

as_root() {
    if [[ ${EUID} -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo --preserve-env=DEBIAN_FRONTEND "$@"
    else
        log "not root and no sudo: cannot run: $*"
        return 1
    fi
}

missing_packages() {
    local p
    for p in "$@"; do
        if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" != "install ok installed" ]]
        then
            printf '%s\n' "$p"
        fi
    done
}

install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if [[ ${#missing[@]} -eq 0 ]]; then
        return 0
    fi
    log "installing: ${missing[*]}"
    as_root apt-get update
    as_root apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}

configure() { # <build dir> <build type> [cmake options...]
    local dir=$1 type=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
}

# The C++ sources of the project, build trees left out (the tree may be an export without .git).
cxx_sources() {
    find core platform ui tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -type f | sort
}

# Fails with the list of C++ files that differ from the checked-in .clang-format.
check_format() {
    local f bad=()
    while IFS= read -r f; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
    done < <(cxx_sources)
    if [[ ${#bad[@]} -ne 0 ]]; then
        log "these files differ from .clang-format (clang-format -i them):"
        printf '  %s\n' "${bad[@]}" >&2
        return 1
    fi
    log "format check passed"
}

cmd_run() {
    install_missing "${RUN_PACKAGES[@]}"
    configure build Release -DMOFUNE_BUILD_TESTS=OFF -DMOFUNE_BUILD_BENCH=OFF
    cmake --build build
    # The user's entries live beside the installed program, outside the build tree, so that
    # removing build/ never takes the collection with it.
    local prefix=${MOFUNE_PREFIX:-${HOME}/.local}
    cmake --install build --prefix "${prefix}"
    log "installed into ${prefix}; the data files are in ${prefix}/lib/mofunekao/"
    exec "${prefix}/bin/mofunekao"
}

# The in-process tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer:
# undefined behaviour stops the test that meets it, so it fails the run. The desktop suites are
# left out (they drive the real program, which the first run covers), and so are the benches.
sanitizer_tests() {
    local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    configure build-asan Debug -DMOFUNE_BUILD_TESTS=ON -DMOFUNE_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="${flags}" -DCMAKE_EXE_LINKER_FLAGS="${flags}" || return 1
    cmake --build build-asan || return 1
    log "running ctest under ASan and UBSan"
    # Leaks are not looked for: Qt's and fontconfig's caches live until the process ends.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" -E '^desktop_'
}

cmd_test() {
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure build-test Debug -DMOFUNE_BUILD_TESTS=ON -DMOFUNE_BUILD_BENCH=ON
    cmake --build build-test

    local failed=0
    check_format || failed=1
    log "running ctest"
    ctest --test-dir build-test --output-on-failure --parallel "$(nproc)" || failed=1
    sanitizer_tests || failed=1

    if [[ -x fuzz/run.sh ]]; then
        log "running the fuzzers (20 s each)"
        fuzz/run.sh 20 || failed=1
    elif [[ -e fuzz/run.sh ]]; then
        log "running the fuzzers (20 s each)"
        bash fuzz/run.sh 20 || failed=1
    fi

    if [[ ${failed} -ne 0 ]]; then
        log "FAILED"
        return 1
    fi
    log "all passed"
}

case "${1:-}" in
run) cmd_run ;;
test) cmd_test ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
