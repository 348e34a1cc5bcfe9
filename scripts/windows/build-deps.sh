#!/usr/bin/env bash
# Builds the Windows dependencies (GoogleTest, libsodium, Qt, OpenSSL, cpp-httplib,
# nlohmann JSON and libxlsxwriter) from Debian's own sources into a cached prefix keyed by their versions, so a
# second run finds them ready. Prints the prefix, and nothing else, on standard output.
# Markers: .core-ready once GoogleTest and libsodium are in, .qt-ready once Qt is,
# .ssl-ready-HASH once OpenSSL of the version HASH stands for is, and
# .http-ready-HASH once cpp-httplib's header and nlohmann JSON are, and .xlsx-ready-HASH once
# libxlsxwriter with its minizip and zlib is. The last three stages have their own markers,
# outside the prefix's key, so that they join a prefix whose Qt is already built.
set -euo pipefail

# Whatever the steps below print (apt, configure, compilers) goes to standard error; only the
# prefix at the end goes to the caller's standard output, which was kept as descriptor 3.
exec 3>&1 1>&2

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${TRIGTEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Raise it when the recipe below changes what ends up in the prefix.
recipe=2
triple=x86_64-w64-mingw32

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
log() { echo "build-deps: $*" >&2; }

packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine64 wine fonts-wine nsis xvfb
    dpkg-dev autoconf automake libtool make cmake ninja-build pkg-config
    googletest qt6-base-dev qt6-base-dev-tools qt6-translations-l10n icoutils
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

# apt-get source needs the deb-src entries, which a default Debian 12 image leaves out.
has_deb_src() {
    grep -rqsE '^[[:space:]]*(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
updated=no
if ! has_deb_src; then
    log "enabling Debian source packages"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        "${sudo[@]}" sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    fi
    if ! has_deb_src && [ -f /etc/apt/sources.list ]; then
        sed -n -E 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/trigtest-deb-src.list >/dev/null
    fi
    has_deb_src || { log "no Debian source list to add deb-src to"; exit 1; }
    "${sudo[@]}" apt-get update -q -o DPkg::Lock::Timeout=600
    updated=yes
fi
if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    [ $updated = yes ] || "${sudo[@]}" apt-get update -q -o DPkg::Lock::Timeout=600
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

installed_source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
# The newest version of a source package the lists offer.
newest_source_version() {
    local best="" version
    for version in $(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p'); do
        if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best"; then best=$version; fi
    done
    [ -n "$best" ] || { log "no source package $1 in the lists"; exit 1; }
    echo "$best"
}

# Qt's cross build uses the host's moc/rcc/uic, so its source must match the host's Qt exactly.
qt_version=$(installed_source_version qt6-base-dev-tools)
sodium_version=$(newest_source_version libsodium)
gtest_version=$(installed_source_version googletest)
gcc_version=$(installed_source_version g++-mingw-w64-x86-64-posix)
mingw_version=$(installed_source_version mingw-w64-x86-64-dev)
description="recipe $recipe
qt6-base $qt_version
libsodium $sodium_version
googletest $gtest_version
gcc-mingw-w64 $gcc_version
mingw-w64 $mingw_version"
# TLS for the school service's client: OpenSSL, newest of Debian 12's. (The PCs no longer talk to
# PostgreSQL, so libpq is not built for Windows.)
openssl_version=$(newest_source_version openssl)
ssl_recipe=1
ssl_description="recipe $ssl_recipe
openssl $openssl_version"
# The school service's HTTPS + JSON client: cpp-httplib over the OpenSSL above, and nlohmann JSON.
httplib_version=$(newest_source_version cpp-httplib)
json_version=$(newest_source_version nlohmann-json3)
http_recipe=1
http_description="recipe $http_recipe
cpp-httplib $httplib_version
nlohmann-json3 $json_version"
# The teachers' spreadsheets (.xlsx): libxlsxwriter, static. Debian's package builds it over the
# system's minizip (USE_SYSTEM_MINIZIP), so Debian's minizip comes too, and zlib, which Qt keeps
# inside its own DLL.
zlib_version=$(newest_source_version zlib)
minizip_version=$(newest_source_version minizip)
xlsxwriter_version=$(newest_source_version libxlsxwriter)
xlsx_recipe=1
xlsx_description="recipe $xlsx_recipe
zlib $zlib_version
minizip $minizip_version
libxlsxwriter $xlsxwriter_version"
key="qt${qt_version%%+*}-sodium${sodium_version%%-*}-$(printf '%s\n' "$description" | sha256sum | cut -c1-12)"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/trigtest-windows"
prefix="$cache/$key"
scratch="$cache/scratch/$key"
mkdir -p "$prefix" "$scratch"

# One build per key at a time; a second caller waits and then finds the markers.
exec 9>"$cache/$key.lock"
flock 9

# Qt's own Russian texts (dialog buttons and the like) are the same files on both systems; they
# come from the host's package, so every run refreshes them without rebuilding Qt.
translations() {
    mkdir -p "$prefix/translations"
    cp -u /usr/share/qt6/translations/qtbase_ru.qm "$prefix/translations/"
}

ssl_marker="$prefix/.ssl-ready-$(printf '%s\n' "$ssl_description" | sha256sum | cut -c1-12)"
http_marker="$prefix/.http-ready-$(printf '%s\n' "$http_description" | sha256sum | cut -c1-12)"
xlsx_marker="$prefix/.xlsx-ready-$(printf '%s\n' "$xlsx_description" | sha256sum | cut -c1-12)"

if [ -f "$prefix/.core-ready" ] && [ -f "$prefix/.qt-ready" ] && [ -f "$ssl_marker" ] && [ -f "$http_marker" ] &&
    [ -f "$xlsx_marker" ]; then
    translations
    log "ready: $prefix"
    echo "$prefix" >&3
    exit 0
fi
printf '%s\n' "$description" >"$prefix/VERSIONS"

toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTRIGTEST_WINDOWS_DEPS="$prefix")
export TRIGTEST_WINDOWS_DEPS="$prefix"

fetch_source() { # package version -> prints the unpacked folder
    local package=$1 version=$2 dir="$scratch/$1"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        (cd "$dir" && apt-get source -q "$package=$version" >&2)
        touch "$dir/.unpacked"
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1
}

if [ ! -f "$prefix/.core-ready" ]; then
    log "GoogleTest $gtest_version"
    cmake -S /usr/src/googletest -B "$scratch/googletest-build" -G Ninja "${toolchain[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >&2
    cmake --build "$scratch/googletest-build" -j "$jobs" >&2
    cmake --install "$scratch/googletest-build" >&2

    log "libsodium $sodium_version"
    sodium_src=$(fetch_source libsodium "$sodium_version")
    (
        cd "$sodium_src"
        autoreconf -ivf >&2
        ./configure --host=$triple --prefix="$prefix" --disable-static --enable-shared \
            --disable-dependency-tracking CC=$triple-gcc-posix >&2
        make -j "$jobs" >&2
        make install >&2
    )
    touch "$prefix/.core-ready"
    log "core ready: $prefix"
fi

if [ ! -f "$prefix/.qt-ready" ]; then
    log "qt6-base $qt_version"
    qt_src=$(fetch_source qt6-base "$qt_version")
    qt_build="$scratch/qt6-base-build"
    rm -rf "$qt_build"
    mkdir -p "$qt_build"
    # A small shared release Qt: Core, Gui, Widgets, PrintSupport, Concurrent and Test with the
    # windows and offscreen platforms; third-party code bundled, nothing the program does not use. Direct2D
    # stays: without it Gui lacks the DirectWrite font database the windows platform links to.
    (
        cd "$qt_build"
        "$qt_src/configure" -prefix "$prefix" -release -shared \
            -xplatform win32-g++ -qt-host-path /usr \
            -nomake examples -nomake tests -nomake benchmarks \
            -no-opengl -no-dbus -no-icu -no-feature-vulkan -no-feature-sql -no-feature-network \
            -no-feature-xml -no-feature-zstd -no-feature-tabletevent \
            -no-feature-testlib_selfcover -no-feature-androiddeployqt \
            -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-doubleconversion \
            -- -G Ninja "${toolchain[@]}" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >&2
        cmake --build . -j "$jobs" >&2
        cmake --install . >&2
    )
    translations
    touch "$prefix/.qt-ready"
    log "Qt ready: $prefix"
    rm -rf "$scratch/qt6-base" "$qt_build"
fi

if [ ! -f "$ssl_marker" ]; then
    # OpenSSL keeps the folders it reads its configuration, engines and providers from inside
    # its DLL, and loads openssl.cnf from there: a Unix-style folder would be read as
    # \usr\… on whatever drive the program runs from, a folder any user may create. These are
    # Windows folders only an administrator may create.
    ssl_dir="C:/Program Files/trigtest/ssl"
    log "OpenSSL $openssl_version"
    openssl_src=$(fetch_source openssl "$openssl_version")
    (
        cd "$openssl_src"
        ./Configure mingw64 shared no-tests --cross-compile-prefix=$triple- CC=gcc-posix \
            --prefix="$prefix" --libdir=lib --openssldir="$ssl_dir" >&2
        make -j "$jobs" OPENSSLDIR="$ssl_dir" ENGINESDIR="$ssl_dir/engines-3" MODULESDIR="$ssl_dir/ossl-modules" >&2
        # Libraries and headers only: nothing is installed into the Windows folders.
        make install_dev install_runtime_libs >&2
    )
    grep -qa "C:/Program Files/trigtest/ssl" "$prefix/bin/libcrypto-3-x64.dll" ||
        { log "OpenSSL's folders are not the Windows ones"; exit 1; }

    rm -rf "$scratch/openssl"
    printf '%s\n' "$ssl_description" >"$prefix/VERSIONS-ssl"
    touch "$ssl_marker"
    log "OpenSSL ready: $prefix"
fi

if [ ! -f "$http_marker" ]; then
    log "cpp-httplib $httplib_version"
    httplib_src=$(fetch_source cpp-httplib "$httplib_version")
    # Debian's package builds the split library for Linux only. The source's own httplib.h is
    # the whole library in one header, definitions included, which the Windows program compiles
    # in; one that only declares would leave the client unlinked.
    grep -q '^inline bool SSLClient::load_certs()' "$httplib_src/httplib.h" ||
        { log "$httplib_src/httplib.h is not the header-only library"; exit 1; }
    install -D -m 644 "$httplib_src/httplib.h" "$prefix/include/httplib.h"

    log "nlohmann-json3 $json_version"
    json_src=$(fetch_source nlohmann-json3 "$json_version")
    json_build="$scratch/nlohmann-json-build"
    rm -rf "$json_build"
    # Headers only, laid out as Debian's package lays them, and the CMake package config that
    # find_package(nlohmann_json) reads.
    cmake -S "$json_src" -B "$json_build" -G Ninja "${toolchain[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DJSON_BuildTests=OFF -DJSON_Install=ON -DJSON_MultipleHeaders=ON >&2
    cmake --build "$json_build" >&2
    cmake --install "$json_build" >&2
    rm -rf "$scratch/cpp-httplib" "$scratch/nlohmann-json3" "$json_build"
    printf '%s\n' "$http_description" >"$prefix/VERSIONS-http"
    touch "$http_marker"
    log "cpp-httplib and nlohmann JSON ready: $prefix"
fi
if [ ! -f "$xlsx_marker" ]; then
    log "zlib $zlib_version"
    zlib_src=$(fetch_source zlib "$zlib_version")
    zlib_build="$scratch/zlib-build"
    rm -rf "$zlib_build"
    # The static library alone: Debian's source leaves out win32/, whose resource script the DLL
    # needs. Named libz.a, as minizip and libxlsxwriter look for it.
    cmake -S "$zlib_src" -B "$zlib_build" -G Ninja "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" >&2
    cmake --build "$zlib_build" --target zlibstatic -j "$jobs" >&2
    install -D -m 644 "$zlib_build/libzlibstatic.a" "$prefix/lib/libz.a"
    install -D -m 644 "$zlib_build/zconf.h" "$prefix/include/zconf.h"
    install -D -m 644 "$zlib_src/zlib.h" "$prefix/include/zlib.h"

    log "minizip $minizip_version"
    minizip_src=$(fetch_source minizip "$minizip_version")
    (
        cd "$minizip_src"
        autoreconf -ivf >&2
        ./configure --host=$triple --prefix="$prefix" --enable-static --disable-shared \
            --disable-dependency-tracking CC=$triple-gcc-posix \
            CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" >&2
        make -j "$jobs" >&2
        make install >&2
    )

    log "libxlsxwriter $xlsxwriter_version"
    xlsxwriter_src=$(fetch_source libxlsxwriter "$xlsxwriter_version")
    xlsxwriter_build="$scratch/libxlsxwriter-build"
    rm -rf "$xlsxwriter_build"
    # As Debian's package configures it, less what a static library for this program needs not:
    # its own MD5 (for pictures, which the tables have none of) in place of OpenSSL's.
    cmake -S "$xlsxwriter_src" -B "$xlsxwriter_build" -G Ninja "${toolchain[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DUSE_SYSTEM_MINIZIP=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >&2
    cmake --build "$xlsxwriter_build" -j "$jobs" >&2
    cmake --install "$xlsxwriter_build" >&2
    [ -f "$prefix/lib/libxlsxwriter.a" ] && [ -f "$prefix/lib/libminizip.a" ] ||
        { log "libxlsxwriter or minizip did not install a static library"; exit 1; }

    rm -rf "$scratch/zlib" "$scratch/minizip" "$scratch/libxlsxwriter" "$zlib_build" "$xlsxwriter_build"
    printf '%s\n' "$xlsx_description" >"$prefix/VERSIONS-xlsx"
    touch "$xlsx_marker"
    log "libxlsxwriter ready: $prefix"
fi
rm -rf "$scratch"

echo "$prefix" >&3
