# Fetches the published openai/whisper-tiny from the hub into DEST once; the
# speech tests convert it and run it. Pinned by SHA-256, so a change on the hub
# shows as a failure here rather than as different transcripts.
# Usage: cmake -DDEST=<folder> -P fetch-test-model.cmake
set(base "https://huggingface.co/openai/whisper-tiny/resolve/main")
set(files
  "config.json=ffdccec4f3211f4c63310f2b7098f309fe70f3952cedc5e4d11e43f5b2379b98"
  "vocab.json=8f680bba319e01a653d2e8a5dbc17a9157179e0576e6ce74ce0c06356c6e24f9"
  "preprocessor_config.json=9b5cd03a36fbb8a627c64d98a5b5b126ead95a77720723944487311f0110b666"
  "model.safetensors=7ebd0e69e78190ffe1438491fa05cc1f5c1aa3a4c4db3bc1723adbb551ea2395")
file(MAKE_DIRECTORY ${DEST})
foreach(entry ${files})
  string(REPLACE "=" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 sha256)
  if(EXISTS ${DEST}/${name})
    file(SHA256 ${DEST}/${name} have)
    if(have STREQUAL sha256)
      continue()
    endif()
  endif()
  message(STATUS "downloading openai/whisper-tiny ${name}")
  file(DOWNLOAD ${base}/${name} ${DEST}/${name}.part EXPECTED_HASH SHA256=${sha256}
       STATUS status TIMEOUT 600)
  list(GET status 0 code)
  if(NOT code EQUAL 0)
    file(REMOVE ${DEST}/${name}.part)
    message(FATAL_ERROR "cannot download ${name}: ${status}")
  endif()
  file(RENAME ${DEST}/${name}.part ${DEST}/${name})
endforeach()
