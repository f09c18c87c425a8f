# Fails when a file of a driver folder includes a header of a driver folder it may not see: each folder
# sees the folders listed with it, all of them below it, so the folders can form no include circle. An
# include that climbs out of its folder ("../") fails too.
#
#   cmake -DDRIVER=<driver's source dir> "-DLAYERS=<folder>:<folder it sees>,...|..." -DSTAMP=<file>
#         -P CheckDriverIncludes.cmake
#
# Every such include is named by file and line; STAMP is written when there is none.
cmake_policy(SET CMP0057 NEW)
string(REPLACE "|" ";" layers "${LAYERS}")
set(folders "")
foreach(layer IN LISTS layers)
  string(REGEX MATCH "^[^:]*" folder "${layer}")
  string(REGEX REPLACE "^[^:]*:" "" seen "${layer}")
  string(REPLACE "," ";" seen "${seen}")
  list(APPEND folders ${folder})
  set(sees_${folder} ${seen})
  file(GLOB headers RELATIVE ${DRIVER}/${folder} ${DRIVER}/${folder}/*.h)
  foreach(header IN LISTS headers)
    set(home_${header} ${folder})
  endforeach()
endforeach()

set(findings "")
foreach(folder IN LISTS folders)
  file(GLOB files RELATIVE ${DRIVER} ${DRIVER}/${folder}/*.h ${DRIVER}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${DRIVER}/${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        continue()
      endif()
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "\\.\\./")
        string(APPEND findings "driver/${file}:${number}: ${included} climbs out of its folder\n")
        continue()
      endif()
      get_filename_component(name "${included}" NAME)
      set(home "${home_${name}}")
      if(home AND NOT home STREQUAL folder AND NOT home IN_LIST sees_${folder})
        string(APPEND findings "driver/${file}:${number}: ${included} is a header of driver/${home}/, which "
                               "driver/${folder}/ does not see\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(findings)
  message(NOTICE "${findings}")
  message(FATAL_ERROR "an include above reaches a driver folder against the layers (driver/CMakeLists.txt, "
                      "ZUL_DRIVER_LAYERS): a folder sees only the folders below it.")
endif()
file(TOUCH "${STAMP}")
