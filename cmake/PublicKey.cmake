# The publisher's public key that Patchling checks update manifests with.
#
#   -DPATCHLING_PUBLIC_KEY=/path/public.pem   PEM "PUBLIC KEY" (SubjectPublicKeyInfo)
#   empty (the default)                       no key: manifests are used unchecked
#
# The key text is read here, at configure time, and becomes PATCHLING_PUBLIC_KEY_PEM
# in the generated BuildSettings.h. Only the public key block is taken from the file,
# so a private key given by mistake stops the configuration instead of being built in.
set(PATCHLING_PUBLIC_KEY "" CACHE FILEPATH
    "PEM public key (SubjectPublicKeyInfo) that update manifests must be signed with; empty: none")

set(PATCHLING_PUBLIC_KEY_PEM_LITERAL "\"\"")
if(PATCHLING_PUBLIC_KEY)
  if(NOT EXISTS "${PATCHLING_PUBLIC_KEY}" OR IS_DIRECTORY "${PATCHLING_PUBLIC_KEY}")
    message(FATAL_ERROR "PATCHLING_PUBLIC_KEY: no such file: ${PATCHLING_PUBLIC_KEY}")
  endif()
  file(READ "${PATCHLING_PUBLIC_KEY}" public_key_text)
  string(REGEX MATCH "-----BEGIN PUBLIC KEY-----[\r\n]+[A-Za-z0-9+/=\r\n]+-----END PUBLIC KEY-----"
         public_key_block "${public_key_text}")
  if(NOT public_key_block)
    message(FATAL_ERROR "PATCHLING_PUBLIC_KEY: ${PATCHLING_PUBLIC_KEY} holds no PEM "
                        "\"PUBLIC KEY\" block (make one with: patchling-publish keygen)")
  endif()
  if(public_key_text MATCHES "PRIVATE KEY")
    message(FATAL_ERROR "PATCHLING_PUBLIC_KEY: ${PATCHLING_PUBLIC_KEY} holds a private key; "
                        "give the public key only")
  endif()
  string(REPLACE "\r" "" public_key_block "${public_key_block}")
  # One C string literal per PEM line, the macro continued over the lines.
  string(REPLACE "\n" "\\n\" \\\n    \"" public_key_lines "${public_key_block}")
  set(PATCHLING_PUBLIC_KEY_PEM_LITERAL "\\\n    \"${public_key_lines}\\n\"")
  # Configure again when the key file changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PATCHLING_PUBLIC_KEY}")
  message(STATUS "Patchling checks manifests with the public key ${PATCHLING_PUBLIC_KEY}")
endif()

# The shipped product is the 32-bit Windows build: without a key it installs whatever
# the server sends, since the server supplies the digests too.
if(NOT PATCHLING_PUBLIC_KEY AND WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(WARNING "PATCHLING_PUBLIC_KEY is not set: this Patchling installs whatever its update "
                  "server sends, since the server also supplies the digests. Ship a build made with "
                  "-DPATCHLING_PUBLIC_KEY=<publisher-public.pem> (see README, Publishing updates).")
endif()
