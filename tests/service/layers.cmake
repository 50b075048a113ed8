# Fails when a file of the planning service includes a layer above its own, or
# spells an include of the service any other way than "service/<layer>/<file>.h".
# Usage: cmake -DSERVICE_DIR=<repo>/service -P layers.cmake
#
# From the top: the process entry and EmbeddedService, then http/ (routes), then
# the rules (planning/, auth/, assistant/, google/, which may use each other), storage/ and
# speech/ (decoding and the engine, which needs nothing else of the service), wire/.
set(rank_root 5)
set(rank_http 4)
set(rank_planning 3)
set(rank_auth 3)
set(rank_assistant 3)
set(rank_google 3)
set(rank_storage 2)
set(rank_speech 2)
set(rank_wire 1)

function(layer_of path out)
  if(path MATCHES "^([a-z]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} root PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SERVICE_DIR} ${SERVICE_DIR}/*.h ${SERVICE_DIR}/*.cpp)
set(problems "")
foreach(source ${sources})
  layer_of(${source} from)
  if(NOT DEFINED rank_${from})
    string(APPEND problems "\n  ${source}: ${from}/ is no known layer")
    continue()
  endif()
  file(STRINGS ${SERVICE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "^service/(.+)$")
      string(APPEND problems "\n  ${source}: \"${header}\" is not spelled service/...")
      continue()
    endif()
    layer_of(${CMAKE_MATCH_1} to)
    if(NOT DEFINED rank_${to})
      string(APPEND problems "\n  ${source}: \"${header}\" names no known layer")
    elseif(rank_${to} GREATER rank_${from})
      string(APPEND problems "\n  ${source} (${from}) includes \"${header}\" (${to}), a layer above")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Service layering broken:${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} service files include only their own layer or the ones below")
