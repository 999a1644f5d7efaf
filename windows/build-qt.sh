#!/usr/bin/env bash
# Builds a static Qt 6 (qtbase only) for 64-bit Windows from Debian's own qt6-base source
# package, the same upstream version as the host's moc and rcc, which the cross build reuses.
#
#   windows/build-qt.sh            build it, once
#   windows/build-qt.sh --prefix   print the prefix the build lands in, build nothing
#
# The source comes through a private sources list (deb-src lines for the archives and suites
# the system's own apt entries name); the system's apt configuration, lists and caches are
# left as they are. Everything lands under ~/.cache/mofune (XDG_CACHE_HOME):
#   qt-6.4.2-source/apt/         the private sources list and package lists
#   qt-6.4.2-source/src/         the unpacked source package
#   qt-6.4.2-mingw-<id>/build/   the build tree
#   qt-6.4.2-mingw-<id>/prefix/  the installed Qt; prefix/.complete marks a finished build
# <id> comes from the build's options and the toolchain file: a change to either builds a new
# Qt instead of reusing one built another way. One build at a time: a second run waits on the
# lock, then finds the finished build.
set -euo pipefail

here="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
toolchain="${here}/../cmake/mingw-w64-x86_64.cmake"
QT_VERSION=6.4.2
root="${XDG_CACHE_HOME:-${HOME}/.cache}/mofune"

# Debian's source leaves out the tablet library (wintab), so tablet events are off. Direct2D
# stays on: without it Qt 6.4 leaves out the DirectWrite font database that the windows platform
# plugin links to. Relocatable: a static Qt then takes the exe's folder as its prefix instead of
# the install path on the building machine (which Windows reads as a folder of the current
# drive).
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DFEATURE_static_runtime=ON
    -DFEATURE_relocatable=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_tabletevent=OFF
)
# The source and build folders of this machine go into the objects under neutral names (file
# names of assertions and warnings, debug information).
prefix_maps() { # <source dir> <build dir>
    printf -- '-ffile-prefix-map=%s=/qt/src -ffile-prefix-map=%s=/qt/build' "$1" "$2"
}

build_id=$(
    {
        printf '%s\n' "${QT_VERSION}" "${qt_options[@]}" "$(prefix_maps SRC BUILD)"
        cat "${toolchain}"
    } | sha256sum | cut -c1-12
)
source_cache="${root}/qt-${QT_VERSION}-source"
cache="${root}/qt-${QT_VERSION}-mingw-${build_id}"
prefix="${cache}/prefix"

if [[ "${1:-}" == "--prefix" ]]; then
    printf '%s\n' "${prefix}"
    exit 0
fi

log() { printf '[build-qt] %s\n' "$*" >&2; }

mkdir -p "${root}"
exec 9>"${root}/qt-${QT_VERSION}-mingw.lock"
if ! flock -n 9; then
    log "another build of Qt for Windows holds ${root}/qt-${QT_VERSION}-mingw.lock; waiting"
    flock 9
fi

if [[ -e "${prefix}/.complete" ]]; then
    log "already built: ${prefix}"
    exit 0
fi

mkdir -p "${source_cache}/apt/lists/partial" "${source_cache}/src" "${cache}"

# deb-src lines for every enabled "deb" entry of the system, both the one-line format and
# the deb822 .sources format.
private_sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r "$f" ]] || continue
        sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -r "$f" ]] || continue
        awk '
            function flush() {
                if (types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && enabled != "no" && uris != "") {
                    n = split(uris, u, /[[:space:]]+/)
                    m = split(suites, s, /[[:space:]]+/)
                    opt = (signed != "") ? "[signed-by=" signed "] " : ""
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                        if (u[i] != "" && s[j] != "")
                            print "deb-src " opt u[i] " " s[j] " " components
                }
                types = uris = suites = components = signed = enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            /^[[:space:]]/ { next }  # continuation lines (an inline key) are not needed
            {
                key = tolower($1); sub(/:$/, "", key)
                val = $0; sub(/^[^:]*:[[:space:]]*/, "", val)
                if (key == "types") types = val
                else if (key == "uris") uris = val
                else if (key == "suites") suites = val
                else if (key == "components") components = val
                else if (key == "signed-by" && val ~ /^\//) signed = val
                else if (key == "enabled") enabled = tolower(val)
            }
            END { flush() }
        ' "$f"
    done
}

private_sources >"${source_cache}/apt/sources.list"
if [[ ! -s "${source_cache}/apt/sources.list" ]]; then
    log "no apt entries found to derive deb-src lines from"
    exit 1
fi
log "private sources list:"
sed 's/^/    /' "${source_cache}/apt/sources.list" >&2

apt_private=(
    -o "Dir::Etc::sourcelist=${source_cache}/apt/sources.list"
    -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=${source_cache}/apt/lists"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
)

src_dir=$(find "${source_cache}/src" -maxdepth 1 -type d -name "qt6-base-${QT_VERSION}*" | head -n 1)
if [[ -z "${src_dir}" || ! -e "${src_dir}/CMakeLists.txt" ]]; then
    command -v dpkg-source >/dev/null || { log "dpkg-source missing (package dpkg-dev)"; exit 1; }
    log "updating the private package lists"
    apt-get "${apt_private[@]}" update
    # The same Debian revision as the host tools when the archive still has it.
    host_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools 2>/dev/null || true)
    (
        cd "${source_cache}/src"
        if [[ -n "${host_version}" ]] && apt-get "${apt_private[@]}" source "qt6-base=${host_version}"; then
            :
        else
            apt-get "${apt_private[@]}" source qt6-base
        fi
    )
    src_dir=$(find "${source_cache}/src" -maxdepth 1 -type d -name "qt6-base-${QT_VERSION}*" | head -n 1)
    if [[ -z "${src_dir}" ]]; then
        log "the archive has no qt6-base ${QT_VERSION} source"
        exit 1
    fi
fi
log "source: ${src_dir}"

# The toolchain file is copied into the cache so that the installed Qt does not point back
# into one checkout.
cp "${toolchain}" "${cache}/mingw-w64-x86_64.cmake"

start=$(date +%s)
# Options left in the cache of an interrupted build would outlive a change here.
rm -f "${cache}/build/CMakeCache.txt"
maps=$(prefix_maps "${src_dir}" "${cache}/build")
cmake -S "${src_dir}" -B "${cache}/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="${cache}/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="${prefix}" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_C_FLAGS="${maps}" -DCMAKE_CXX_FLAGS="${maps}" \
    "${qt_options[@]}"
# Others may build beside this one: MOFUNE_QT_JOBS caps the jobs.
cmake --build "${cache}/build" --parallel "${MOFUNE_QT_JOBS:-$(nproc)}"
cmake --install "${cache}/build"
end=$(date +%s)
printf 'built in %d s on %d cores\n' "$((end - start))" "$(nproc)" >"${prefix}/.complete"
log "done in $((end - start)) s on $(nproc) cores: ${prefix}"
