# The staged install tree: every program, library and data file lands in ZUL_STAGE_DIR in the same
# folders as an installation, so each program runs from the build tree exactly as installed.
# `cmake --install` copies the same tree to CMAKE_INSTALL_PREFIX.
set(ZUL_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
file(MAKE_DIRECTORY ${ZUL_STAGE_DIR}/dll)

# zul_stage_target(<target> <folder>): build <target> into <stage>/<folder> and install it there.
# <folder> is "." for the install folder itself.
function(zul_stage_target target folder)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ZUL_STAGE_DIR}/${folder}
    LIBRARY_OUTPUT_DIRECTORY ${ZUL_STAGE_DIR}/${folder})
  install(TARGETS ${target} RUNTIME DESTINATION ${folder} LIBRARY DESTINATION ${folder})
endfunction()

# zul_stage_files(<folder> <file>...): copy data files into <stage>/<folder> at build time.
function(zul_stage_files folder)
  foreach(f ${ARGN})
    get_filename_component(name ${f} NAME)
    configure_file(${f} ${ZUL_STAGE_DIR}/${folder}/${name} COPYONLY)
    install(FILES ${f} DESTINATION ${folder})
  endforeach()
endfunction()

# zul_precompile_qt(<target>...): Qt's headers are most of a widget file's compile, so the widget
# libraries read them precompiled, all from one header built once (zul_qt_pch; the macros Qt's
# targets define must match, and every widget library has Qt Widgets' three; more, such as Print
# Support's, do no harm).
option(ZUL_QT_PCH "Precompile Qt's headers once for the widget libraries and their tests" ON)
function(zul_precompile_qt)
  if(NOT ZUL_QT_PCH)
    return()
  endif()
  if(NOT TARGET zul_qt_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zul_qt_pch.cpp CONTENT "")
    add_library(zul_qt_pch STATIC ${CMAKE_BINARY_DIR}/zul_qt_pch.cpp)
    target_link_libraries(zul_qt_pch PRIVATE Qt6::Widgets)
    target_precompile_headers(zul_qt_pch PRIVATE <QtWidgets>)
  endif()
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM zul_qt_pch)
  endforeach()
endfunction()

# zul_links_qt(<result> <target>): whether <target> links Qt Widgets, directly or through the
# libraries it links (those defined so far).
function(zul_links_qt result target)
  set(found OFF)
  set(seen "")
  set(todo ${target})
  while(todo AND NOT found)
    list(POP_FRONT todo item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "Qt6::Widgets")
      set(found ON)
    endif()
    get_target_property(type ${item} TYPE)
    get_target_property(libraries ${item} INTERFACE_LINK_LIBRARIES)
    if(libraries)
      list(APPEND todo ${libraries})
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libraries ${item} LINK_LIBRARIES)
      if(libraries)
        list(APPEND todo ${libraries})
      endif()
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# zul_add_test(<name> [ON_THE_CHIP|PARTLY_ON_THE_CHIP] SOURCES ... [ALONE ...] LIBS ... [DEPENDS ...]):
# one GoogleTest executable registered with ctest, built after the DEPENDS targets. Tests run with
# ZUL_STAGE_DIR in their environment so they can find the staged tree.
# ON_THE_CHIP marks a program whose every test runs compiled programs in gpsim: the sanitizer build
# (ZUL_CHIP_TESTS=OFF) leaves it out, since gpsim, not the compiler, spends its time. PARTLY_ON_THE_CHIP
# marks a program of host tests with some such runs, or runs of the program corpus through gputils'
# readers: the normal build runs all its tests, the sanitizer run leaves those runs out by name.
# GoogleTest's header is precompiled once (zul_gtest_pch) and every test program reuses it.
option(ZUL_CHIP_TESTS "Build the test programs whose every test runs in gpsim" ON)
# The sanitizer build builds and runs the host tests of the folders it has (ZUL_SANITIZED_FOLDER is ON
# there: the compiler, zulc, the driver, the watch library and the common code they use). A build
# configured with ZUL_HOST_TESTS_SANITIZED leaves those programs unbuilt and unregistered, so that CI
# builds and runs each of them once; it keeps the programs with runs in gpsim.
option(ZUL_HOST_TESTS_SANITIZED "Leave the host tests that the sanitizer build runs to it" OFF)
set(ZUL_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options of the test programs (the CI build lowers their optimization)")
# A test program's sources compile in batches, each batch one translation unit: GoogleTest's and the
# project's headers are then read once a batch instead of once a file.
option(ZUL_UNITY_TESTS "Compile each test program's sources in batches of ZUL_UNITY_BATCH files" OFF)
set(ZUL_UNITY_BATCH 8 CACHE STRING "Files in a batch of a test program's sources")
function(zul_add_test name)
  if(NOT ZUL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "ON_THE_CHIP;PARTLY_ON_THE_CHIP" "" "SOURCES;ALONE;LIBS;DEPENDS" ${ARGN})
  if(T_ON_THE_CHIP AND NOT ZUL_CHIP_TESTS)
    return()
  endif()
  if(NOT TARGET zul_gtest_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zul_gtest_pch.cpp CONTENT "")
    add_library(zul_gtest_pch STATIC ${CMAKE_BINARY_DIR}/zul_gtest_pch.cpp)
    target_link_libraries(zul_gtest_pch PRIVATE GTest::gtest)
    target_compile_options(zul_gtest_pch PRIVATE ${ZUL_TEST_COMPILE_OPTIONS})
    target_precompile_headers(zul_gtest_pch PRIVATE <gtest/gtest.h>)
  endif()
  set(pch zul_gtest_pch)
  if(ZUL_QT_PCH)
    zul_links_qt(qt "${T_LIBS}")
    if(qt)
      # The widget tests: GoogleTest's header with Qt Widgets'. (Not QTest's: they depend on a macro
      # that QTest's users define each to its own folder.)
      if(NOT TARGET zul_gtest_qt_pch)
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zul_gtest_qt_pch.cpp CONTENT "")
        add_library(zul_gtest_qt_pch STATIC ${CMAKE_BINARY_DIR}/zul_gtest_qt_pch.cpp)
        target_link_libraries(zul_gtest_qt_pch PRIVATE GTest::gtest Qt6::Widgets)
        target_compile_options(zul_gtest_qt_pch PRIVATE ${ZUL_TEST_COMPILE_OPTIONS} -fPIC)
        target_precompile_headers(zul_gtest_qt_pch PRIVATE <gtest/gtest.h> <QtWidgets>)
      endif()
      set(pch zul_gtest_qt_pch)
    endif()
  endif()
  set(left_to_sanitizer OFF)
  if(ZUL_HOST_TESTS_SANITIZED AND ZUL_SANITIZED_FOLDER AND NOT T_ON_THE_CHIP AND NOT T_PARTLY_ON_THE_CHIP)
    set(left_to_sanitizer ON)
  endif()
  if(left_to_sanitizer)
    # Still a target, so that the folder's settings of it apply; built only when asked for by name.
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${name} ${T_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  target_compile_definitions(${name} PRIVATE
    ZUL_STAGE_DIR="${ZUL_STAGE_DIR}"
    ZUL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZUL_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # -fPIC as the Qt tests need it, so that every test program can use the one precompiled header.
  target_compile_options(${name} PRIVATE ${ZUL_TEST_COMPILE_OPTIONS} -fPIC)
  # GCC 12 optimizing (-O2) takes the std::string object or its 16-byte local buffer for the memory
  # it copies when a test joins a temporary string and a literal (std::string(n, 'x') + ".c",
  # std::string(DIR) + "/file"), and reports an access out of bounds that is not there (-Warray-bounds,
  # or with that off -Wstringop-overflow and -Wstringop-overread). The test programs use that form all
  # over; the library code is still checked, and the CI builds compile tests without optimization.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  target_precompile_headers(${name} REUSE_FROM ${pch})
  if(ZUL_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZUL_UNITY_BATCH})
    # In a batch the test files are included files, and GCC warns of every test class whose fixture
    # lives in the file's anonymous namespace.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # ALONE: sources (also listed in SOURCES) whose file-local names clash with another file's, or
    # that must not see the Qt keywords a widget test's headers define.
    set_source_files_properties(${T_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(left_to_sanitizer)
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZUL_STAGE_DIR=${ZUL_STAGE_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()

# zul_unity_alone(<list file>): the sources the list names (one path from the source tree's top a
# line; "#" starts a comment) compile alone in a batched build, in whichever folder's targets use them.
function(zul_unity_alone list)
  file(STRINGS ${list} lines)
  set(folders ${CMAKE_SOURCE_DIR})
  set(todo ${CMAKE_SOURCE_DIR})
  while(todo)
    list(POP_FRONT todo folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    list(APPEND todo ${subfolders})
  endwhile()
  foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" path "${line}")
    string(STRIP "${path}" path)
    if(path)
      set_property(SOURCE ${CMAKE_SOURCE_DIR}/${path} DIRECTORY ${folders} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
