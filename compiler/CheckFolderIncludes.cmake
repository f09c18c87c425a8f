# Fails when a file of a compiler folder includes a path that climbs out of its folder ("../"): a
# folder reaches another folder's headers only through the include directories the flow gives it.
#
#   cmake -DFOLDER=<folder's source dir> -DFILES=<paths in the folder, "|" between> -DSTAMP=<file>
#         -P CheckFolderIncludes.cmake
#
# Each such include is named by file and line; STAMP is written when there is none.
string(REPLACE "|" ";" files "${FILES}")
set(pattern "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
set(findings "")
foreach(file IN LISTS files)
  file(STRINGS "${FOLDER}/${file}" matches REGEX "${pattern}")
  if(NOT matches)
    continue()
  endif()
  # The line of each: the lines are counted from the file's text, since a list of its lines would
  # split at every semicolon.
  file(READ "${FOLDER}/${file}" text)
  set(line 0)
  while(text MATCHES "([^\n]*)\n?")
    set(current "${CMAKE_MATCH_1}")
    string(LENGTH "${CMAKE_MATCH_0}" taken)
    math(EXPR line "${line} + 1")
    if(current MATCHES "${pattern}")
      string(STRIP "${current}" current)
      string(APPEND findings "${FOLDER}/${file}:${line}: ${current}\n")
    endif()
    if(taken EQUAL 0)
      break()
    endif()
    string(SUBSTRING "${text}" ${taken} -1 text)
  endwhile()
endforeach()
if(findings)
  message(NOTICE "${findings}")
  message(FATAL_ERROR "an include above climbs out of its compiler folder: a folder reaches another "
                      "folder's headers by their names alone, and only those of the folders before it.")
endif()
file(TOUCH "${STAMP}")
