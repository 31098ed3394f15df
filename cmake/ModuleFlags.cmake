# Compile flags and link options, set per target (nothing is set globally).
#
#   reelsmith_module_flags(<target>...)
#
# Call it once for every target built from this tree, right after its add_library or
# add_executable, in every build (it picks what the build needs):
#
#   Windows builds (MinGW-w64)
#     all targets       WINVER/_WIN32_WINNT 0x0601 (Windows 7), _WIN32_IE 0x0700;
#                       -Wall -Wextra -Wno-unused-parameter on C and C++ sources
#     programs, DLLs    -static -static-libgcc -static-libstdc++: the module runs with
#                       no MinGW DLL beside it (Patchling is copied alone beside the
#                       editor; DiscWright.dll, RsKit.dll and RsMedia.dll are loaded by
#                       the editor; the tests run under Wine as they are)
#   native build (clang)
#     all targets       the same warnings; with PATCHLING_SANITIZE, ASan and UBSan;
#                       with PATCHLING_FUZZ, fuzzer coverage (-fsanitize=fuzzer-no-link)
#     programs, DLLs    linked with the sanitizers' runtimes
#
# A configure check at the end of the top-level CMakeLists.txt lists every target of
# the tree that was not given its flags, and stops the configuration.
function(reelsmith_module_flags)
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      message(FATAL_ERROR "reelsmith_module_flags: ${target} is an interface library")
    endif()
    set(languages "$<COMPILE_LANGUAGE:C,CXX>")
    target_compile_options(${target} PRIVATE
      "$<${languages}:-Wall;-Wextra;-Wno-unused-parameter>")
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR
       type STREQUAL "MODULE_LIBRARY")
      set(linked TRUE)
    else()
      set(linked FALSE)
    endif()
    if(WIN32)
      target_compile_definitions(${target} PRIVATE
        WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0700)
      if(linked)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
      endif()
    else()
      if(PATCHLING_SANITIZE)
        target_compile_options(${target} PRIVATE
          "$<${languages}:-fsanitize=address,undefined;-fno-sanitize-recover=undefined;-fno-omit-frame-pointer>")
        if(linked)
          target_link_options(${target} PRIVATE -fsanitize=address,undefined)
        endif()
      endif()
      if(PATCHLING_FUZZ)
        # Coverage for the fuzzers reaches into the code they exercise, not only
        # into the fuzz entry points.
        target_compile_options(${target} PRIVATE "$<${languages}:-fsanitize=fuzzer-no-link>")
      endif()
    endif()
    set_property(TARGET ${target} PROPERTY REELSMITH_MODULE_FLAGS TRUE)
  endforeach()
endfunction()

# Every target defined in `dir` and below that builds something.
function(_reelsmith_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _reelsmith_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Stops the configuration when a target that compiles or links lacks its flags.
function(reelsmith_check_module_flags)
  _reelsmith_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(missing "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(given ${target} REELSMITH_MODULE_FLAGS)
      if(NOT given)
        list(APPEND missing ${target})
      endif()
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " names)
    message(FATAL_ERROR "These targets have no compile flags and link options: ${names}. "
                        "Call reelsmith_module_flags(<target>) after each one is defined "
                        "(cmake/ModuleFlags.cmake).")
  endif()
endfunction()
