# Every target of the project calls this, so warnings stay uniform.
function(trigtest_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(TRIGTEST_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
