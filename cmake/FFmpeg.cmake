# FFmpeg for the editor's media library, as the interface target `reelsmith_ffmpeg`.
#
#   Windows builds: the static libraries that scripts/build-ffmpeg cross-built from
#                   Debian's source package, cached outside the clone per architecture
#                   (-DREELSMITH_FFMPEG_ROOT=..., default: the cache entry for this source
#                   version and configuration, as scripts/build-ffmpeg --print-root says).
#   native builds:  Debian's libav*-dev of the same version, through pkg-config.
if(TARGET reelsmith_ffmpeg)
  return()
endif()

if(WIN32)
  if(NOT REELSMITH_FFMPEG_ROOT)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-ffmpeg --print-root
                    OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR root STREQUAL "")
      message(FATAL_ERROR "FFmpeg: cannot tell where the cross-built libraries are; run scripts/setup")
    endif()
    # Not cached: a new FFmpeg configuration is found at the next configure.
    set(REELSMITH_FFMPEG_ROOT ${root})
  endif()
  set(ffmpeg_dir ${REELSMITH_FFMPEG_ROOT}/${CMAKE_SYSTEM_PROCESSOR})
  if(NOT EXISTS ${ffmpeg_dir}/.complete)
    message(FATAL_ERROR "FFmpeg for ${CMAKE_SYSTEM_PROCESSOR} is not built in ${ffmpeg_dir}; run scripts/setup")
  endif()
  # The libraries of a static FFmpeg in link order, then what they need of the platform
  # (zlib from Debian's MinGW zlib, linked statically like the rest).
  set(ffmpeg_libs)
  foreach(lib avformat avcodec swscale swresample avutil)
    add_library(ffmpeg_${lib} STATIC IMPORTED)
    set_target_properties(ffmpeg_${lib} PROPERTIES IMPORTED_LOCATION ${ffmpeg_dir}/lib/lib${lib}.a)
    list(APPEND ffmpeg_libs ffmpeg_${lib})
  endforeach()
  find_library(REELSMITH_MINGW_ZLIB NAMES libz.a REQUIRED)
  add_library(reelsmith_ffmpeg INTERFACE)
  target_include_directories(reelsmith_ffmpeg SYSTEM INTERFACE ${ffmpeg_dir}/include)
  target_link_libraries(reelsmith_ffmpeg INTERFACE ${ffmpeg_libs} ${REELSMITH_MINGW_ZLIB} bcrypt)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(REELSMITH_FFMPEG REQUIRED IMPORTED_TARGET
                    libavformat libavcodec libswscale libswresample libavutil)
  add_library(reelsmith_ffmpeg INTERFACE)
  target_link_libraries(reelsmith_ffmpeg INTERFACE PkgConfig::REELSMITH_FFMPEG)
endif()
