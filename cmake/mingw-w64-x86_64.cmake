# Cross-compiles for 64-bit Windows with Debian's mingw-w64. The -posix compilers are named
# because the win32 thread variant has no std::mutex, and installing it can switch the
# unsuffixed default.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRIGTEST_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRIGTEST_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIGTEST_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TRIGTEST_MINGW_TRIPLE}-windres)

# The prefix scripts/windows/build-deps.sh filled (Qt, libsodium, GoogleTest). The
# environment carries it into try_compile projects, which start with an empty cache.
if(NOT TRIGTEST_WINDOWS_DEPS AND DEFINED ENV{TRIGTEST_WINDOWS_DEPS})
    set(TRIGTEST_WINDOWS_DEPS "$ENV{TRIGTEST_WINDOWS_DEPS}")
endif()
if(NOT TRIGTEST_WINDOWS_DEPS)
    message(FATAL_ERROR "Set TRIGTEST_WINDOWS_DEPS to the prefix printed by scripts/windows/build-deps.sh")
endif()
set(TRIGTEST_WINDOWS_DEPS "${TRIGTEST_WINDOWS_DEPS}" CACHE PATH "Windows dependency prefix")
set(ENV{TRIGTEST_WINDOWS_DEPS} "${TRIGTEST_WINDOWS_DEPS}")

set(CMAKE_FIND_ROOT_PATH "${TRIGTEST_WINDOWS_DEPS}" /usr/${TRIGTEST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libsodium only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${TRIGTEST_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# A cross-built Qt runs its code generators (moc, rcc, uic) from the host's Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Host Qt prefix")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Host Qt CMake packages")

# The folders of the compiler's runtime DLLs (libstdc++ and libgcc, winpthread), looked up here
# only: the emulator below, the installer's DLL search (packaging/windows) and
# scripts/screenshots.sh (from the cache) all take TRIGTEST_MINGW_RUNTIME_DIRS.
set(_trigtest_runtime_dirs "")
foreach(_trigtest_dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_trigtest_dll}
        OUTPUT_VARIABLE _trigtest_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_trigtest_path}" OR NOT EXISTS "${_trigtest_path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} knows no ${_trigtest_dll}: is its runtime installed?")
    endif()
    get_filename_component(_trigtest_path "${_trigtest_path}" DIRECTORY)
    get_filename_component(_trigtest_path "${_trigtest_path}" ABSOLUTE)
    list(APPEND _trigtest_runtime_dirs "${_trigtest_path}")
endforeach()
list(REMOVE_DUPLICATES _trigtest_runtime_dirs)
set(TRIGTEST_MINGW_RUNTIME_DIRS "${_trigtest_runtime_dirs}" CACHE INTERNAL "Folders of the mingw-w64 runtime DLLs")

# ctest and gtest_discover_tests run the Windows programs through wine, which finds the DLLs in
# the dependency prefix and the runtime folders; the wine prefix lives in the build folder.
get_filename_component(_trigtest_wine_run "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${_trigtest_wine_run}"
    "--prefix=${CMAKE_BINARY_DIR}/wine"
    "--dlls=${TRIGTEST_WINDOWS_DEPS}/bin")
foreach(_trigtest_path IN LISTS TRIGTEST_MINGW_RUNTIME_DIRS)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR "--dlls=${_trigtest_path}")
endforeach()
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR "--plugins=${TRIGTEST_WINDOWS_DEPS}/plugins")
