# Throw-away signing keys and a signed manifest for the manifest-trust tests, made with
# the openssl command at build time. No key is ever committed: every build folder
# makes its own pair.
#
#   ${CMAKE_BINARY_DIR}/test-keys/publisher-{private,public}.pem   RSA 3072, the key the
#                                                                 tests build in
#   ${CMAKE_BINARY_DIR}/test-keys/stranger-{private,public}.pem    RSA 2048, another key
#   ${CMAKE_BINARY_DIR}/fixtures/trust/manifest.body   a DVD manifest without signature line
#   ${CMAKE_BINARY_DIR}/fixtures/trust/manifest.publisher.sig   its signature (raw bytes,
#   ${CMAKE_BINARY_DIR}/fixtures/trust/manifest.stranger.sig    PKCS#1 v1.5 over SHA-256)
#   ${CMAKE_BINARY_DIR}/fixtures/trust/no-sha256.body  the same with one section lacking
#   ${CMAKE_BINARY_DIR}/fixtures/trust/no-sha256.publisher.sig   SHA256=, and its signature
#   ${CMAKE_BINARY_DIR}/fixtures/trust/expiring.body   the first with "Expires=2030-01-01T00:00:00Z"
#   ${CMAKE_BINARY_DIR}/fixtures/trust/expiring.publisher.sig    in its gap, and its signature
#
# The tests put the signature line into the body themselves, and change it from there.
if(NOT WIN32)
  return()
endif()

find_program(OPENSSL_COMMAND openssl)
if(NOT OPENSSL_COMMAND)
  message(WARNING "openssl not found: the manifest-trust fixtures are missing (run scripts/setup)")
  return()
endif()

set(trust_key_dir ${CMAKE_BINARY_DIR}/test-keys)
set(trust_fixture_dir ${CMAKE_BINARY_DIR}/fixtures/trust)

# The body, with the "\r\n" line ends of a real manifest. Written through a copy so
# that an unchanged body keeps its time stamp and is not signed again.
set(trust_body
  "@RSM-DVD Update@\r\n"
  "Reelsmith DVD 5.1: chapter menus draw faster.\r\n"
  "Signature=this line is in the description and signs nothing\r\n"
  "@RSM-DVD Update@\r\n"
  "Anything between the frame and the first section is ignored.\r\n"
  "[Item]\r\n"
  "File=DiscWright.dll\r\n"
  "MD5=900150983CD24FB0D6963F7D28E17F72\r\n"
  "SHA256=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\r\n"
  "Size=3\r\n"
  "Version=5.1.0.7\r\n"
  "Comment=Chapter menus draw faster.\r\n"
  "[Item]\r\n"
  "File=Language/English.ini\r\n"
  "MD5=D41D8CD98F00B204E9800998ECF8427E\r\n"
  "SHA256=E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855\r\n"
  "Size=1\r\n"
  "Version=5.1.0.0\r\n"
  "Comment=Texts for the new audio page.\r\n")
string(JOIN "" trust_body_text ${trust_body})
file(WRITE ${trust_fixture_dir}/src/manifest.body "${trust_body_text}")
configure_file(${trust_fixture_dir}/src/manifest.body ${trust_fixture_dir}/manifest.body COPYONLY)
string(REPLACE "SHA256=E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855\r\n" ""
       trust_body_text "${trust_body_text}")
file(WRITE ${trust_fixture_dir}/src/no-sha256.body "${trust_body_text}")
configure_file(${trust_fixture_dir}/src/no-sha256.body ${trust_fixture_dir}/no-sha256.body COPYONLY)
# The same manifest signed to expire at the start of 2030 (the tests set the clock).
string(JOIN "" trust_body_text ${trust_body})
string(REPLACE "@RSM-DVD Update@\r\nAnything" "@RSM-DVD Update@\r\nExpires=2030-01-01T00:00:00Z\r\nAnything"
       trust_body_text "${trust_body_text}")
file(WRITE ${trust_fixture_dir}/src/expiring.body "${trust_body_text}")
configure_file(${trust_fixture_dir}/src/expiring.body ${trust_fixture_dir}/expiring.body COPYONLY)

set(trust_fixture_outputs)
foreach(key publisher stranger)
  if(key STREQUAL publisher)
    set(bits 3072)
  else()
    set(bits 2048)
  endif()
  add_custom_command(
    OUTPUT ${trust_key_dir}/${key}-private.pem ${trust_key_dir}/${key}-public.pem
    COMMAND ${CMAKE_COMMAND} -E make_directory ${trust_key_dir}
    COMMAND ${OPENSSL_COMMAND} genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:${bits}
            -out ${trust_key_dir}/${key}-private.pem
    COMMAND ${OPENSSL_COMMAND} pkey -in ${trust_key_dir}/${key}-private.pem -pubout
            -out ${trust_key_dir}/${key}-public.pem
    COMMENT "Throw-away test key ${key} (RSA ${bits})"
    VERBATIM)
  list(APPEND trust_fixture_outputs ${trust_key_dir}/${key}-public.pem)
endforeach()

# trust_signature(BODY KEY): <body>.<key>.sig beside fixtures/trust/<body>.body.
function(trust_signature body key)
  set(signature ${trust_fixture_dir}/${body}.${key}.sig)
  add_custom_command(
    OUTPUT ${signature}
    COMMAND ${OPENSSL_COMMAND} dgst -sha256 -sign ${trust_key_dir}/${key}-private.pem
            -out ${signature} ${trust_fixture_dir}/${body}.body
    DEPENDS ${trust_key_dir}/${key}-private.pem ${trust_fixture_dir}/${body}.body
    COMMENT "Signing the trust fixture ${body} with the ${key} key"
    VERBATIM)
  set(trust_fixture_outputs ${trust_fixture_outputs} ${signature} PARENT_SCOPE)
endfunction()
trust_signature(manifest publisher)
trust_signature(manifest stranger)
trust_signature(no-sha256 publisher)
trust_signature(expiring publisher)
add_custom_target(trust_fixtures DEPENDS ${trust_fixture_outputs})

function(trust_fixtures_for_tests)
  if(TARGET patchling_win_tests)
    add_dependencies(patchling_win_tests trust_fixtures)
  endif()
endfunction()
get_filename_component(updater_dir ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
cmake_language(DEFER DIRECTORY ${updater_dir} CALL trust_fixtures_for_tests)
