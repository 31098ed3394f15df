# add_fuzzer(NAME LIBS <libraries...> SOURCES <sources...>) builds a libFuzzer target
# in native clang builds with PATCHLING_FUZZ on; elsewhere it does nothing. Sources
# that do not exist yet leave the target out. scripts/test runs every target made
# here for FUZZ_SECONDS, with seeds from a folder <deliverable>/fuzz/corpus/<NAME>
# when there is one.
function(add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 fuzz "" "" "LIBS;SOURCES")
  if(WIN32 OR NOT PATCHLING_FUZZ)
    return()
  endif()
  foreach(src ${fuzz_SOURCES})
    if(NOT EXISTS ${src})
      return()  # not written yet
    endif()
  endforeach()
  add_executable(${name} ${fuzz_SOURCES})
  reelsmith_module_flags(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${fuzz_LIBS})
  set_property(GLOBAL APPEND PROPERTY REELSMITH_FUZZERS ${name})
endfunction()

# patchling_add_fuzzer(NAME SOURCE...): a fuzzer over Patchling's logic.
function(patchling_add_fuzzer name)
  add_fuzzer(${name} LIBS patchling_logic SOURCES ${ARGN})
endfunction()
