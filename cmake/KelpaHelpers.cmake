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
  set(launcher ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${T_ENV})
  if(KELPA_SANITIZE AND "QT_QPA_PLATFORM=xcb" IN_LIST T_ENV)
    # Tests on a real OpenGL context: Mesa unloads its driver when the last
    # context closes, and the leak checker then no longer sees the blocks the
    # driver's globals still hold. The wrapper keeps the driver loaded.
    list(APPEND launcher ${CMAKE_SOURCE_DIR}/scripts/sanitizers/keep-gl-driver)
  endif()
  set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR ${launcher})
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES)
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

# kelpa_add_svg_images(TARGET <target> NAME <resource name> PREFIX <prefix>
#                      IMAGES <drawing.svg>|<alias>|<W>x<H>[|1x] ...)
# Renders each SVG drawing at the build to the PNG <alias> of W x H pixels and,
# unless "1x" follows, to <alias> with "@2x" before ".png" at twice the size
# (Qt picks it on high-density screens), and compiles the images into the
# target as the resource <NAME> under <PREFIX> (":<PREFIX>/<alias>"). A static
# library's user registers it with Q_INIT_RESOURCE(<NAME>).
function(kelpa_add_svg_images)
  cmake_parse_arguments(S "" "TARGET;NAME;PREFIX" "IMAGES" ${ARGN})
  find_package(Qt5 REQUIRED COMPONENTS Core)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${S_NAME})
  set(entries "")
  set(images)
  foreach(image ${S_IMAGES})
    string(REPLACE "|" ";" fields "${image}")
    list(GET fields 0 svg)
    list(GET fields 1 alias)
    list(GET fields 2 size)
    list(LENGTH fields count)
    if(NOT IS_ABSOLUTE ${svg})
      set(svg ${CMAKE_CURRENT_SOURCE_DIR}/${svg})
    endif()
    set(png ${dir}/${alias})
    set(outputs ${png})
    string(APPEND entries "  <file alias=\"${alias}\">${png}</file>\n")
    if(count LESS 4)
      string(REGEX REPLACE "\\.png$" "@2x.png" alias2 ${alias})
      list(APPEND outputs ${dir}/${alias2})
      string(APPEND entries "  <file alias=\"${alias2}\">${dir}/${alias2}</file>\n")
    endif()
    get_filename_component(folder ${png} DIRECTORY)
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      # The renderer is a build tool: in a sanitized build, the Qt screen
      # objects it leaves at exit must not fail the build.
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:kelpaSvgRender> ${svg} ${size} ${outputs}
      DEPENDS ${svg} kelpaSvgRender
      COMMENT "Rendering ${alias}"
      VERBATIM)
    list(APPEND images ${outputs})
  endforeach()
  set(qrc ${dir}/${S_NAME}.qrc)
  file(WRITE ${qrc}.in "<RCC>\n<qresource prefix=\"${S_PREFIX}\">\n${entries}</qresource>\n</RCC>\n")
  configure_file(${qrc}.in ${qrc} COPYONLY)
  set(cpp ${dir}/qrc_${S_NAME}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt5::rcc --name ${S_NAME} --output ${cpp} ${qrc}
    DEPENDS ${qrc} ${images}
    VERBATIM)
  set_source_files_properties(${cpp} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
  target_sources(${S_TARGET} PRIVATE ${cpp})
endfunction()
