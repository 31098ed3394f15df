# Small resource-only modules with chosen FileVersion strings, for the version-probe
# tests. Every build makes both widths with the MinGW tools, so the PE reader is tested
# natively on real PE32 and PE32+ files, and the Windows tests load both as data files.
#
#   ${CMAKE_BINARY_DIR}/fixtures/versions/<i686|x86_64>/<name>.dll
#
# Every module carries the fixed version 9.9.9.9 in its numeric block, which the probe
# must not read: only the FileVersion string counts.

set(version_fixture_dir ${CMAKE_BINARY_DIR}/fixtures/versions)
set(version_fixture_names)

include(${PROJECT_SOURCE_DIR}/cmake/VersionResource.cmake)

# A module's version resource with the FileVersion string given.
function(fixture_version_text out file_version)
  version_resource_text(text FILE_VERSION "${file_version}" NUMERIC 9,9,9,9 FILETYPE 0x2
                        ${ARGN} STRINGS CompanyName Vorlex ProductVersion 9.9.9.9)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# version_fixture(NAME RC_TEXT): one module from the given resource script.
function(version_fixture name rc_text)
  file(CONFIGURE OUTPUT ${version_fixture_dir}/src/${name}.rc CONTENT "${rc_text}" @ONLY)
  set(version_fixture_names ${version_fixture_names} ${name} PARENT_SCOPE)
endfunction()

fixture_version_text(text "2, 5, 0, 11")
version_fixture(comma "${text}")
fixture_version_text(text "2.5.0.11")
version_fixture(dotted "${text}")
# 70000 in the third place spills into the second part.
fixture_version_text(text "1.2.70000.4")
version_fixture(spill "${text}")
# Resources, but none of them a version.
version_fixture(noversion [==[
STRINGTABLE
BEGIN
  1 "FileVersion 5.5.5.5 is only a string here"
END
]==])
# Two version resources: named entries come first in the directory, so the named one
# is the first one enumerated.
fixture_version_text(named_first "7.7.7.7" NAME ALTVER)
fixture_version_text(numbered "1.0.0.1")
version_fixture(twoversions "${named_first}${numbered}")

set(version_fixture_outputs)
foreach(arch i686 x86_64)
  find_program(VERSION_FIXTURE_WINDRES_${arch} ${arch}-w64-mingw32-windres)
  find_program(VERSION_FIXTURE_GCC_${arch} ${arch}-w64-mingw32-gcc)
  if(NOT VERSION_FIXTURE_WINDRES_${arch} OR NOT VERSION_FIXTURE_GCC_${arch})
    message(WARNING "${arch} MinGW tools not found: the version-probe fixtures are missing")
    continue()
  endif()
  foreach(name ${version_fixture_names})
    set(rc ${version_fixture_dir}/src/${name}.rc)
    set(obj ${version_fixture_dir}/src/${name}.${arch}.o)
    set(dll ${version_fixture_dir}/${arch}/${name}.dll)
    # No code and no entry point: the module only carries resources.
    add_custom_command(OUTPUT ${dll}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${version_fixture_dir}/${arch}
      COMMAND ${VERSION_FIXTURE_WINDRES_${arch}} -i ${rc} -O coff -o ${obj}
      COMMAND ${VERSION_FIXTURE_GCC_${arch}} -shared -nostdlib -s -Wl,-e,0
              -Wl,--no-insert-timestamp -o ${dll} ${obj}
      DEPENDS ${rc}
      COMMENT "Version fixture ${arch}/${name}.dll"
      VERBATIM)
    list(APPEND version_fixture_outputs ${dll})
  endforeach()
endforeach()
add_custom_target(version_fixtures ALL DEPENDS ${version_fixture_outputs})

# The test executables are defined later (updater/tests); attach the fixtures to them
# once the updater folder is complete, so building a test alone builds its fixtures.
function(version_fixtures_for_tests)
  foreach(test patchling_logic_tests patchling_win_tests)
    if(TARGET ${test})
      add_dependencies(${test} version_fixtures)
    endif()
  endforeach()
endfunction()
get_filename_component(updater_dir ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
cmake_language(DEFER DIRECTORY ${updater_dir} CALL version_fixtures_for_tests)
