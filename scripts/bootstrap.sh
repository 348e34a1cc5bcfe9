#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds, and then either starts the
# program (run), runs every test (test), or cross-builds the Windows program, runs its tests
# under wine and makes its installer (windows).
set -euo pipefail

mode=${1:-}
case "$mode" in
    run | test | windows) ;;
    *) echo "usage: $0 run|test|windows" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TRIGTEST_JOBS:-$(nproc 2>/dev/null || echo 2)}

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-private-dev qt6-translations-l10n libsodium-dev libpq-dev
    libcpp-httplib-dev nlohmann-json3-dev libssl-dev libxlsxwriter-dev
    fonts-liberation2 fonts-urw-base35
)
# pdftotext reads the printed report back in its test.
[ "$mode" = test ] && packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils poppler-utils curl)
# openpyxl reads the Excel workbooks back; the Linux tests' build looks for it in either mode.
[ "$mode" != run ] && packages+=(python3 python3-openpyxl)
# The school-server tests start a throw-away PostgreSQL cluster with a certificate of their own;
# the Windows tests run against one too.
[ "$mode" != run ] && packages+=(postgresql-15 openssl)
[ "$mode" = windows ] && packages+=(googletest libgtest-dev libgmock-dev)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = windows ]; then
    # Qt, libsodium and GoogleTest for Windows, from Debian's sources, cached by their versions.
    deps=$(TRIGTEST_JOBS=$jobs "$root/scripts/windows/build-deps.sh")
    # The folder must be one line naming a folder that holds every package the build looks
    # for; anything else stops here, naming what is missing, rather than deep in CMake.
    case "$deps" in
        "" | *$'\n'*) echo "build-deps.sh printed no single folder: '$deps'" >&2; exit 1 ;;
    esac
    [ -d "$deps" ] || { echo "build-deps.sh printed $deps, which is no folder" >&2; exit 1; }
    absent=()
    for file in lib/pkgconfig/libsodium.pc lib/cmake/Qt6/Qt6Config.cmake \
        lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake lib/cmake/Qt6PrintSupport/Qt6PrintSupportConfig.cmake \
        lib/cmake/Qt6Concurrent/Qt6ConcurrentConfig.cmake lib/cmake/Qt6Test/Qt6TestConfig.cmake \
        lib/cmake/GTest/GTestConfig.cmake translations/qtbase_ru.qm \
        lib/pkgconfig/openssl.pc include/httplib.h include/nlohmann/json.hpp \
        share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake include/xlsxwriter.h lib/libxlsxwriter.a \
        lib/libminizip.a lib/libz.a; do
        [ -f "$deps/$file" ] || absent+=("$file")
    done
    if [ ${#absent[@]} -gt 0 ]; then
        echo "The Windows dependency folder $deps lacks:" >&2
        printf '    %s\n' "${absent[@]}" >&2
        echo "Remove its .core-ready, .qt-ready, .ssl-ready-*, .http-ready-* or .xlsx-ready-* marker to build that part again." >&2
        exit 1
    fi
    # The Linux side of the test that a store moves between the two systems unchanged, and the
    # school service the Windows program's tests talk to (it runs on Linux only).
    host="$root/build/host-tools"
    cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRIGTEST_BUILD_UI=OFF \
        -DTRIGTEST_BUILD_BENCH=OFF -DBUILD_TESTING=ON
    cmake --build "$host" --target trigtest_store_tool trigtest-server -j "$jobs"
    build="$root/build-windows"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRIGTEST_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTRIGTEST_WINDOWS_DEPS="$deps" \
        -DBUILD_TESTING=ON -DTRIGTEST_BUILD_BENCH=OFF -DTRIGTEST_HOST_TOOLS_DIR="$host/tests/crossplatform" \
        -DTRIGTEST_HOST_SERVER="$host/src/service/trigtest-server"
    # Listing the tests at build time runs the programs too: their retries count as well.
    retries="$build/wine-retries.log"
    rm -f "$retries"
    cmake --build "$build" -j "$jobs"
    # Every test runs once. wine-run starts a program once more only when wine itself ended it
    # (silent, or its loader failing at exit), and lists each such start here; ctest's summary, taken
    # from its output, is printed again after that list so that it still ends the run.
    status=0
    ctest --test-dir "$build" --output-on-failure -j "$jobs" 2>&1 | tee "$build/ctest.log" ||
        status=${PIPESTATUS[0]}
    echo
    if [ -s "$retries" ]; then
        echo "Windows test programs that wine itself ended (silent, or its loader failing at exit), each run once more ($(wc -l <"$retries")):"
        sed 's/^/    /' "$retries"
    else
        echo "Windows test programs that wine itself ended (silent, or its loader failing at exit): none"
    fi
    sed -n '/^[0-9]*% tests passed/,$p' "$build/ctest.log"
    exit "$status"
fi

if [ "$mode" = run ]; then
    build="$root/build/release"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTRIGTEST_BUILD_BENCH=OFF
    cmake --build "$build" --target trigtest -j "$jobs"
    exec "$build/src/app/trigtest"
fi

# Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize="$root/build/sanitize"
cmake -S "$root" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRIGTEST_WERROR=ON \
    -DTRIGTEST_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake --build "$sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen ctest --test-dir "$sanitize" --output-on-failure -j "$jobs"

# Everything, windows and benchmarks included, with warnings as errors.
build="$root/build/ci"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRIGTEST_WERROR=ON
cmake --build "$build" -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$jobs"
