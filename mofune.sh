#!/usr/bin/env bash
# Set-up, build and test script.
#   ./mofune.sh run    install what is missing, build ./build (Release), install the program for
#                      the user into ~/.local (MOFUNE_PREFIX) and start the installed program
#   ./mofune.sh test   install what is missing, build ./build-test (Debug), run every test and
#                      the fuzzers; the Windows tests too when Qt for Windows is in the cache
#   ./mofune.sh uninstall  remove what `run` installed into ~/.local (MOFUNE_PREFIX); the data
#                      files and the copies kept beside them move to <prefix>/share/mofunekao/
#   ./mofune.sh windows  install what is missing, build Qt for Windows once into the cache,
#                      cross-build ./build-windows, run the Windows tests under Wine and leave
#                      dist/mofunekao-<version>-windows/ and its zip
# Works unattended as root (no sudo needed) or as a user with sudo.
set -euo pipefail

cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
export DEBIAN_FRONTEND=noninteractive

# What building and running need. qt6-base-dev already pulls in qt6-base-dev-tools (moc, rcc)
# and libgl-dev (Qt6Gui's CMake config looks for OpenGL); both are named so that nothing hangs
# on a dependency chain. libfontconfig-dev: the forms' fonts are looked up by every name
# fontconfig has for them. The two fonts give the Japanese texts glyphs; xdg-utils opens the
# readme page, and on a system without a desktop environment it tells the page's type with
# `file`, which a minimal install lacks. qt6-translations-l10n puts Qt's own texts (standard
# buttons, context menus) in Japanese on a Japanese desktop.
RUN_PACKAGES=(
    cmake ninja-build g++
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libfontconfig-dev
    fonts-vlgothic fonts-ipafont-gothic qt6-translations-l10n
    xdg-utils file
)
# What the tests add: a virtual X server with a window manager and the X tools the desktop
# suite drives the program with, clang and its runtime for the fuzzers, clang-format for the
# format check, ImageMagick for screenshots, appstream to validate the metainfo file, qt6ct for a
# dark colour scheme, weston and Qt's Wayland platform for a Wayland session, locales for the
# users' locale (ja_JP.UTF-8) the tests run in, fcitx5 with Mozc and its Qt 6 module for a real
# input method committing what the list filters by.
TEST_PACKAGES=(
    xvfb xauth openbox xclip xdotool wmctrl x11-utils weston qt6-wayland
    python3
    clang libclang-rt-14-dev clang-format
    imagemagick appstream qt6ct locales
    at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
    fcitx5 fcitx5-mozc fcitx5-frontend-qt6
)

# What the Windows program adds: the mingw-w64 cross compiler (posix threads), dpkg-dev for
# unpacking Debian's Qt source, Wine to run the tests, locales for a Japanese locale under Wine.
WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix dpkg-dev
    wine64 wine locales
)

# Qt for Windows is built once into a cache outside the repository (windows/build-qt.sh), named
# after its build options.
QT_WINDOWS_PREFIX="$(windows/build-qt.sh --prefix)"
QT_WINDOWS_CACHE="$(dirname "${QT_WINDOWS_PREFIX}")"
WINE_CACHE="${XDG_CACHE_HOME:-${HOME}/.cache}/mofune/wine"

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

# apt-get that waits while another apt or dpkg holds its locks (an unattended upgrade, a second
# run installing the same packages) instead of failing at once: dpkg's lock through apt's own
# timeout, the package lists' lock (which that timeout leaves out) by trying again.
apt_waiting() {
    local try err rc
    err=$(mktemp)
    for try in $(seq 1 60); do
        rc=0
        as_root apt-get -o DPkg::Lock::Timeout=600 "$@" </dev/null 2>"${err}" || rc=$?
        cat "${err}" >&2
        if [[ ${rc} -eq 0 ]] || ! grep -q 'Could not get lock\|Unable to lock' "${err}"; then
            rm -f "${err}"
            return "${rc}"
        fi
        log "apt is busy; trying again in 10 s (${try}/60)"
        sleep 10
    done
    rm -f "${err}"
    return 1
}

install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if [[ ${#missing[@]} -eq 0 ]]; then
        return 0
    fi
    log "installing: ${missing[*]}"
    apt_waiting update
    apt_waiting install -y --no-install-recommends "${missing[@]}"
}

configure() { # <build dir> <build type> [cmake options...]
    local dir=$1 type=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
}

# The C++ sources of the project, build trees left out (the tree may be an export without .git).
cxx_sources() {
    find core platform storage ui tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -type f | sort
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

# The tests run in the users' locale, ja_JP.UTF-8 (Qt names fonts by their Japanese names there).
ensure_test_locale() {
    if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
        log "making the locale ja_JP.UTF-8"
        # -c: the definition's warnings do not stop it; whether it worked is checked after.
        as_root localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8 || true
        locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' \
            || log "could not make ja_JP.UTF-8; the tests run with Qt's own reading of LANG"
    fi
}

cmd_test() {
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    ensure_test_locale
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

    if windows_qt_ready; then
        install_missing "${WINDOWS_PACKAGES[@]}"
        lock_windows_build
        build_windows
        run_windows_tests || failed=1
    else
        log "skipped the Windows tests: no Qt for Windows in ${QT_WINDOWS_CACHE} (its first build" \
            "takes about 47 minutes on 2 cores, too much beside the rest of CI;" \
            "./mofune.sh windows builds it)"
    fi

    if [[ ${failed} -ne 0 ]]; then
        log "FAILED"
        return 1
    fi
    log "all passed"
}

# -- uninstalling ----------------------------------------------------------------------------

# The user's data in the program directory: the entries, the settings and the copies the program
# keeps beside kao.txt. An uninstall moves these out and never deletes them.
is_data_file() {
    case "$1" in
    kao.txt | mofunekao.ini | kao.backup-*.txt | kao.unreadable-*.txt | kao.changed-*.txt | \
        kao.new-*.txt) return 0 ;;
    esac
    return 1
}

# The program that holds the lock file of its directory (a QLockFile: its pid on the first line).
program_running() { # <program dir>
    local lock="$1/mofunekao.lock" pid
    [[ -f "${lock}" ]] || return 1
    pid=$(head -n 1 "${lock}" 2>/dev/null) || return 1
    [[ "${pid}" =~ ^[0-9]+$ ]] && kill -0 "${pid}" 2>/dev/null || return 1
    [[ "$(basename "$(readlink "/proc/${pid}/exe" 2>/dev/null)")" == mofunekao ]]
}

# A folder for the data that holds nothing yet: <prefix>/share/mofunekao/, or, when an earlier
# uninstall left data there, a new folder in it named after the time.
data_folder() { # <prefix>
    local base="$1/share/mofunekao" stamped dir n=1
    if [[ ! -e "${base}" ]] || [[ -d "${base}" && -z "$(ls -A "${base}")" ]]; then
        printf '%s\n' "${base}"
        return
    fi
    stamped="${base}/uninstalled-$(date +%Y%m%d-%H%M%S)"
    dir=${stamped}
    while [[ -e "${dir}" ]]; do
        dir="${stamped}-${n}"
        n=$((n + 1))
    done
    printf '%s\n' "${dir}"
}

cmd_uninstall() {
    local prefix=${MOFUNE_PREFIX:-${HOME}/.local}
    # The program directory is where the bin link leads (MOFUNE_PROGRAM_DIR may have moved it).
    local program_dir="${prefix}/lib/mofunekao"
    if [[ -L "${prefix}/bin/mofunekao" && -e "${prefix}/bin/mofunekao" ]]; then
        program_dir=$(dirname "$(readlink -f "${prefix}/bin/mofunekao")")
    fi
    local list="${program_dir}/install_manifest.txt"
    if [[ ! -f "${list}" ]]; then
        if [[ -e "${program_dir}" || -e "${prefix}/bin/mofunekao" ]]; then
            log "no list of installed files in ${program_dir} (an install older than this script);" \
                "install this version once (cmake --install build --prefix ${prefix}) and uninstall again"
        else
            log "mofunekao is not installed in ${prefix}"
        fi
        return 1
    fi
    if program_running "${program_dir}"; then
        log "mofunekao is running from ${program_dir}: close it first (it saves its data on closing)"
        return 1
    fi

    # The data first: nothing is removed unless all of it has moved.
    local f name data=()
    for f in "${program_dir}"/*; do
        name=$(basename "${f}")
        if is_data_file "${name}" && [[ -f "${f}" || -L "${f}" ]]; then
            data+=("${f}")
        fi
    done
    local kept=""
    if [[ ${#data[@]} -ne 0 ]]; then
        kept=$(data_folder "${prefix}")
        mkdir -p "${kept}"
        for f in "${data[@]}"; do
            mv -n "${f}" "${kept}/" || true
            if [[ -e "${f}" || -L "${f}" ]]; then
                log "could not move ${f} to ${kept}; nothing was uninstalled"
                return 1
            fi
        done
    fi

    local removed=0 dirs=()
    while IFS= read -r f; do
        [[ "${f}" == /* ]] || continue
        is_data_file "$(basename "${f}")" && continue
        if [[ -f "${f}" || -L "${f}" ]]; then
            rm -f "${f}"
            removed=$((removed + 1))
        fi
        dirs+=("$(dirname "${f}")")
    done <"${list}"
    # The lock of a program that has ended is not data.
    rm -f "${program_dir}/mofunekao.lock"
    dirs+=("${program_dir}")

    # Folders left empty go too, up to the prefix's own bin, lib and share, which stay.
    local d
    for d in "${dirs[@]}"; do
        while [[ "${d}" != "${prefix}" && "${d}" != "${prefix}/bin" && "${d}" != "${prefix}/lib" &&
            "${d}" != "${prefix}/share" && "${d}" != / ]] && rmdir "${d}" 2>/dev/null; do
            d=$(dirname "${d}")
        done
    done

    log "removed the ${removed} installed files of mofunekao from ${prefix}"
    if [[ -d "${program_dir}" ]]; then
        log "left ${program_dir}: it holds files that were not installed: $(ls -A "${program_dir}" | paste -sd " " -)"
    fi
    if [[ -n "${kept}" ]]; then
        log "your data is kept in ${kept}/: $(ls -A "${kept}" | paste -sd " " -)"
        log "to use it again, copy it beside the program after installing it"
    else
        log "there was no data to keep"
    fi
}

# -- the Windows program ---------------------------------------------------------------------

windows_qt_ready() { [[ -e "${QT_WINDOWS_PREFIX}/.complete" ]]; }

# One Windows build and test run at a time in this checkout: a second run waits until the first
# has tested and packaged, instead of reconfiguring build-windows under it. The lock is held
# until the script ends.
lock_windows_build() {
    mkdir -p build-windows
    exec 8>build-windows/.lock
    if ! flock -n 8; then
        log "another Windows build runs in this checkout; waiting for it"
        flock 8
    fi
}

# The cross build of the program and its in-process tests; ctest runs the tests through Wine.
# The checkout's path stays out of the exe (file names of assertions and warnings).
build_windows() {
    local maps="-ffile-prefix-map=${PWD}=."
    cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="${maps}" \
        -DCMAKE_TOOLCHAIN_FILE="${QT_WINDOWS_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="${PWD}/cmake/mingw-w64-x86_64.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="${PWD}/windows/wine-test.sh" \
        -DMOFUNE_BUILD_TESTS=ON -DMOFUNE_BUILD_BENCH=OFF
    cmake --build build-windows
}

# Wine under a Japanese locale (ANSI code page 932), in prefixes of this run's own (the desktop
# suite adds "<prefix>-desktop"), so that runs beside each other neither share a wineserver nor
# end each other's. The locale is compiled into the cache (LOCPATH), so the system's locale set-up
# stays as it is.
wine_environment() { # <run dir>
    mkdir -p "${WINE_CACHE}/locale"
    if [[ ! -e "${WINE_CACHE}/locale/ja_JP.UTF-8/LC_CTYPE" ]]; then
        localedef -i ja_JP -c -f UTF-8 "${WINE_CACHE}/locale/ja_JP.UTF-8" || true
    fi
    export WINEARCH=win64 WINEPREFIX="$1/prefix" WINEDEBUG=-all
    export LOCPATH="${WINE_CACHE}/locale" LANG=ja_JP.UTF-8
    unset LC_ALL
    # The offscreen platform of the in-process tests finds its fonts here (Japanese glyphs).
    export QT_QPA_FONTDIR=/usr/share/fonts/truetype/vlgothic
}

# Ends the wineservers of this run's prefixes (only those) and removes the prefixes.
wine_cleanup() { # <run dir>
    local p
    for p in "$1/prefix" "$1/prefix-desktop"; do
        [[ -d "$p" ]] && WINEPREFIX="$p" wineserver -k >/dev/null 2>&1 || true
    done
    rm -rf "$1"
}

run_windows_tests() {
    log "running the Windows tests under Wine"
    mkdir -p "${WINE_CACHE}"
    local run_dir
    run_dir=$(mktemp -d "${WINE_CACHE}/run.XXXXXX")
    (
        trap 'wine_cleanup "${run_dir}"' EXIT
        wine_environment "${run_dir}"
        wineboot --init >/dev/null 2>&1 || true
        ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)"
    )
}

package_windows() {
    local version dir
    version=$(sed -n 's/^project(mofunekao VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    dir="dist/mofunekao-${version}-windows"
    rm -rf "${dir}" "${dir}.zip"
    mkdir -p "${dir}"
    x86_64-w64-mingw32-strip -o "${dir}/mofunekao.exe" build-windows/bin/mofunekao.exe
    cp build-windows/bin/readme.html "${dir}/"
    (cd dist && python3 -m zipfile -c "mofunekao-${version}-windows.zip" \
        "mofunekao-${version}-windows")
    log "left ${dir}/ and ${dir}.zip"
}

cmd_windows() {
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    lock_windows_build
    if ! windows_qt_ready; then
        log "building Qt for Windows into ${QT_WINDOWS_CACHE} (once; about 10 minutes on 15 cores)"
        windows/build-qt.sh
    fi
    build_windows
    local failed=0
    run_windows_tests || failed=1
    package_windows
    if [[ ${failed} -ne 0 ]]; then
        log "FAILED"
        return 1
    fi
    log "all passed"
}

case "${1:-}" in
run) cmd_run ;;
test) cmd_test ;;
uninstall) cmd_uninstall ;;
windows) cmd_windows ;;
*)
    echo "usage: $0 run|test|uninstall|windows" >&2
    exit 2
    ;;
esac
