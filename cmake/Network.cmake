# The school service's client: HTTPS through cpp-httplib over OpenSSL, JSON through nlohmann JSON.
#   trigtest_httplib                <httplib.h> with CPPHTTPLIB_OPENSSL_SUPPORT, OpenSSL linked
#   nlohmann_json::nlohmann_json    <nlohmann/json.hpp>
# Linux takes Debian's packages; the Windows build takes both from the prefix that
# scripts/windows/build-deps.sh filled, whose OpenSSL it built for libpq as well.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(openssl REQUIRED IMPORTED_TARGET openssl)

add_library(trigtest_httplib INTERFACE)
if(WIN32)
    # Debian's library is built for Linux only: Windows compiles the source's header-only
    # httplib.h into each program instead, with no zlib or brotli: it cannot read a compressed
    # answer, so the client never asks for one (Accept-Encoding).
    set(_trigtest_httplib_dir "${TRIGTEST_WINDOWS_DEPS}/include")
    if(NOT EXISTS "${_trigtest_httplib_dir}/httplib.h")
        message(FATAL_ERROR "${_trigtest_httplib_dir} has no httplib.h: run scripts/windows/build-deps.sh")
    endif()
    # A system folder, so that the header's own warnings stay out of TRIGTEST_WERROR builds.
    target_include_directories(trigtest_httplib SYSTEM INTERFACE "${_trigtest_httplib_dir}")
    target_compile_definitions(trigtest_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
    # This header's MinGW build checks an address as a host name only: a certificate's IP
    # entries never match, so the Windows client names the service by its DNS name.
    # Winsock for the sockets; crypt32 for the header's reading of Windows' root store, which
    # a client with no CA file of its own trusts.
    target_link_libraries(trigtest_httplib INTERFACE PkgConfig::openssl ws2_32 crypt32)
else()
    # Debian's split library; its Cflags define the OpenSSL, zlib and brotli macros that its
    # build used, which the header's classes must be compiled with too.
    pkg_check_modules(cpp-httplib REQUIRED IMPORTED_TARGET cpp-httplib)
    target_link_libraries(trigtest_httplib INTERFACE PkgConfig::cpp-httplib PkgConfig::openssl)
endif()
