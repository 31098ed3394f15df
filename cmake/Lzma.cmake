# The LZMA SDK's C sources from Debian's lzma-dev, compiled for each target.
# Only /usr/include/lzma is added as an include folder: /usr/include itself would
# put the host's headers in front of the MinGW ones.
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "LZMA SDK sources (Debian lzma-dev)")
if(NOT EXISTS ${LZMA_SDK_DIR}/LzmaDec.c)
  message(FATAL_ERROR "LZMA SDK sources not found in ${LZMA_SDK_DIR}; run scripts/setup")
endif()
add_library(lzma_sdk STATIC
  ${LZMA_SDK_DIR}/LzmaDec.c
  ${LZMA_SDK_DIR}/LzmaEnc.c
  ${LZMA_SDK_DIR}/LzFind.c)
reelsmith_module_flags(lzma_sdk)
target_include_directories(lzma_sdk SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_definitions(lzma_sdk PUBLIC _7ZIP_ST)
target_compile_options(lzma_sdk PRIVATE -w)
# The decoder is the hot loop of every unpack: keep it optimised in every build.
target_compile_options(lzma_sdk PRIVATE -O2)
