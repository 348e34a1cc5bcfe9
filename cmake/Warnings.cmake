# Every target of the project calls this, so warnings stay uniform.
function(trigtest_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    # GCC 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105651).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(TRIGTEST_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
