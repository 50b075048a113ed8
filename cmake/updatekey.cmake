# The minisign public key compiled into the updater.
#
# A release sets ORVALO_UPDATE_PUBLIC_KEY (the base64 of its minisign public
# key file, 152 characters) and signs with the matching secret key,
# ORVALO_RELEASE_KEY. A build tree without a key makes a throwaway pair of its
# own in update-keys/ (minisign, without a password), so that what is packaged
# here (make package, the end-to-end walk) is signed and verified the same way;
# its secret key never leaves the build tree and is never committed.
#
# Defines ORVALO_UPDATE_PUBLIC_KEY_VALUE (what the app trusts) and
# ORVALO_SIGNING_KEY (the secret key make package signs with).
find_program(MINISIGN_PROGRAM minisign)
find_program(BASE64_PROGRAM base64)
set(ORVALO_TEST_KEY_DIR ${CMAKE_BINARY_DIR}/update-keys)

if(ORVALO_UPDATE_PUBLIC_KEY)
  set(ORVALO_UPDATE_PUBLIC_KEY_VALUE "${ORVALO_UPDATE_PUBLIC_KEY}")
  set(ORVALO_SIGNING_KEY "${ORVALO_RELEASE_KEY}")
  if(NOT ORVALO_RELEASE_KEY)
    message(STATUS "Updates: ORVALO_RELEASE_KEY is not set; make package will not sign")
  endif()
elseif(ORVALO_RELEASE_KEY)
  message(FATAL_ERROR "ORVALO_RELEASE_KEY signs releases that only ORVALO_UPDATE_PUBLIC_KEY "
                      "verifies: set both")
elseif(MINISIGN_PROGRAM AND BASE64_PROGRAM)
  if(NOT EXISTS ${ORVALO_TEST_KEY_DIR}/test.key OR NOT EXISTS ${ORVALO_TEST_KEY_DIR}/test.pub)
    file(MAKE_DIRECTORY ${ORVALO_TEST_KEY_DIR})
    file(REMOVE ${ORVALO_TEST_KEY_DIR}/test.key ${ORVALO_TEST_KEY_DIR}/test.pub)
    execute_process(
      COMMAND ${MINISIGN_PROGRAM} -G -W -p ${ORVALO_TEST_KEY_DIR}/test.pub
              -s ${ORVALO_TEST_KEY_DIR}/test.key
      RESULT_VARIABLE keygen_result OUTPUT_QUIET ERROR_QUIET)
    if(NOT keygen_result EQUAL 0)
      message(FATAL_ERROR "minisign -G failed (${keygen_result})")
    endif()
    file(CHMOD ${ORVALO_TEST_KEY_DIR}/test.key PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
  execute_process(
    COMMAND ${BASE64_PROGRAM} -w0 ${ORVALO_TEST_KEY_DIR}/test.pub
    OUTPUT_VARIABLE ORVALO_UPDATE_PUBLIC_KEY_VALUE OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ORVALO_SIGNING_KEY ${ORVALO_TEST_KEY_DIR}/test.key)
  message(STATUS "Updates: trusting this build tree's own test key (${ORVALO_TEST_KEY_DIR}); "
                 "set ORVALO_UPDATE_PUBLIC_KEY and ORVALO_RELEASE_KEY for a release")
else()
  set(ORVALO_UPDATE_PUBLIC_KEY_VALUE "")
  set(ORVALO_SIGNING_KEY "")
  message(STATUS "Updates: no public key and no minisign to make a test key; updates are off")
endif()
