# One generator of Windows version resources (VERSIONINFO scripts for windres), for
# the programs and modules of every deliverable, the test fixtures and the sample
# releases of the end-to-end test.
#
# In a CMake file:
#   include(cmake/VersionResource.cmake)
#   version_resource_text(<out-var> FILE_VERSION <text> [NUMERIC a,b,c,d] [NAME <id>]
#                         [FILEOS <value>] [FILETYPE <value>] [STRINGS <key> <value> ...])
#   version_resource_file(<path.rc> <same arguments>)
#
# From a script (for example a shell script that makes modules):
#   cmake -DOUT=<path.rc> -DFILE_VERSION=<text> [-DNUMERIC=a,b,c,d] [-DNAME=<id>]
#         [-DFILETYPE=<value>] [-DSTRINGS=key=value;key=value] -P cmake/VersionResource.cmake
#
# FILE_VERSION is the FileVersion string as it stands ("1, 1, 0, 0" or "2.5.0.11");
# NUMERIC (default: the four numbers of FILE_VERSION, or 0,0,0,0) fills FILEVERSION and
# PRODUCTVERSION. NAME defaults to 1 (VS_VERSION_INFO), FILEOS to 0x4 (VOS__WINDOWS32),
# FILETYPE to 0x1 (VFT_APP; 0x2 is VFT_DLL). STRINGS come after FileVersion, in order.
# The block is US English, Unicode (040904B0, Translation 0x409 1200).

function(version_resource_text out)
  cmake_parse_arguments(PARSE_ARGV 1 vr "" "FILE_VERSION;NUMERIC;NAME;FILEOS;FILETYPE" "STRINGS")
  if(NOT DEFINED vr_FILE_VERSION)
    message(FATAL_ERROR "version_resource_text: FILE_VERSION is required")
  endif()
  if(NOT vr_NUMERIC)
    string(REGEX MATCHALL "[0-9]+" parts "${vr_FILE_VERSION}")
    list(LENGTH parts count)
    if(count EQUAL 4)
      string(REPLACE ";" "," vr_NUMERIC "${parts}")
    else()
      set(vr_NUMERIC "0,0,0,0")
    endif()
  endif()
  if(NOT vr_NAME)
    set(vr_NAME 1)
  endif()
  if(NOT vr_FILEOS)
    set(vr_FILEOS 0x4)
  endif()
  if(NOT vr_FILETYPE)
    set(vr_FILETYPE 0x1)
  endif()
  set(values "      VALUE \"FileVersion\", \"${vr_FILE_VERSION}\"\n")
  list(LENGTH vr_STRINGS count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "version_resource_text: STRINGS takes key and value pairs")
  endif()
  set(index 0)
  while(index LESS count)
    list(GET vr_STRINGS ${index} key)
    math(EXPR index "${index} + 1")
    list(GET vr_STRINGS ${index} value)
    math(EXPR index "${index} + 1")
    string(APPEND values "      VALUE \"${key}\", \"${value}\"\n")
  endwhile()
  set(${out} "${vr_NAME} VERSIONINFO
FILEVERSION ${vr_NUMERIC}
PRODUCTVERSION ${vr_NUMERIC}
FILEOS ${vr_FILEOS}
FILETYPE ${vr_FILETYPE}
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
${values}    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
" PARENT_SCOPE)
endfunction()

# Writes the script only when it changes, so that the resource is not rebuilt
# at every configure.
function(version_resource_file path)
  version_resource_text(text ${ARGN})
  file(CONFIGURE OUTPUT "${path}" CONTENT "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT OUT OR NOT DEFINED FILE_VERSION)
    message(FATAL_ERROR "usage: cmake -DOUT=file.rc -DFILE_VERSION=text [...] -P VersionResource.cmake")
  endif()
  set(arguments FILE_VERSION "${FILE_VERSION}")
  foreach(option NUMERIC NAME FILEOS FILETYPE)
    if(DEFINED ${option})
      list(APPEND arguments ${option} "${${option}}")
    endif()
  endforeach()
  if(DEFINED STRINGS)
    list(APPEND arguments STRINGS)
    foreach(pair ${STRINGS})
      string(FIND "${pair}" "=" at)
      string(SUBSTRING "${pair}" 0 ${at} key)
      math(EXPR after "${at} + 1")
      string(SUBSTRING "${pair}" ${after} -1 value)
      list(APPEND arguments "${key}" "${value}")
    endforeach()
  endif()
  version_resource_file("${OUT}" ${arguments})
endif()
