# patchling_add_fuzzer(NAME SOURCE...) builds a libFuzzer target in native clang
# builds with PATCHLING_FUZZ on; elsewhere it does nothing.
function(patchling_add_fuzzer name)
  if(WIN32 OR NOT PATCHLING_FUZZ)
    return()
  endif()
  foreach(src ${ARGN})
    if(NOT EXISTS ${src})
      return()  # not written yet
    endif()
  endforeach()
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE patchling_logic)
  set_property(GLOBAL APPEND PROPERTY PATCHLING_FUZZERS ${name})
endfunction()
