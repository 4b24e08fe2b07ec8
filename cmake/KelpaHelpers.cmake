# kelpa_add_test(NAME <name> LABEL <component> SOURCES <files...>
#                [LIBS <libs...>] [ENV <VAR=value...>] [TIMEOUT <s>])
# Builds one GoogleTest program from the sources and registers each of its
# tests with CTest, labelled with the component name.
function(kelpa_add_test)
  if(NOT KELPA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_NAME OR NOT T_LABEL OR NOT T_SOURCES)
    message(FATAL_ERROR "kelpa_add_test needs NAME, LABEL and SOURCES")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    KELPA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KELPA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KELPA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # The environment goes through a launcher: a list in the test properties
  # would lose all but its first entry on the way through test discovery.
  set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${T_ENV})
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
endfunction()

# kelpa_add_bench(NAME <name> SOURCES <files...> [LIBS <libs...>])
function(kelpa_add_bench)
  if(NOT KELPA_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
