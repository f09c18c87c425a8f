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

# zul_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable registered with ctest.
# Tests run with ZUL_STAGE_DIR in their environment so they can find the staged tree.
function(zul_add_test name)
  if(NOT ZUL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZUL_STAGE_DIR="${ZUL_STAGE_DIR}"
    ZUL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZUL_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZUL_STAGE_DIR=${ZUL_STAGE_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()
