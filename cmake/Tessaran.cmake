# Helpers shared by the build files.

# tessaran_library(NAME FOLDER [EXCLUDE PATH...]): a static PIC library tessaran_NAME
# (alias tessaran::NAME) of every .cpp below FOLDER but the sub-folders and files EXCLUDE names.
# A folder without sources yet gets an empty generated source, so the library stays valid while
# the tree grows.
function(tessaran_library name folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${ex}(/|$)")
  endforeach()
  if(NOT srcs)
    set(empty ${CMAKE_BINARY_DIR}/empty/${name}_empty.cpp)
    file(WRITE ${empty} "// no sources in this folder yet\n")
    set(srcs ${empty})
  endif()
  add_library(tessaran_${name} STATIC ${srcs})
  target_include_directories(tessaran_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  add_library(tessaran::${name} ALIAS tessaran_${name})
endfunction()

# tessaran_test_suite(NAME FOLDER): one GoogleTest program test_NAME of every .cpp in FOLDER,
# linked against all product libraries (never the plug-in's entry file).
function(tessaran_test_suite name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE tessaran::all tessaran_testsupport GTest::gtest GTest::gtest_main)
  # GoogleTest, the standard headers and the test support's headers, parsed once for all suites.
  target_precompile_headers(test_${name} REUSE_FROM tessaran_testpch)
  target_compile_options(test_${name} PRIVATE ${TESSARAN_TEST_PCH_OPTIONS})
  add_dependencies(test_${name} TESSARAN vsthost)
  # CTest runs every GoogleTest suite in one process (see TestSuites.cmake); the suites named in
  # TESSARAN_TESTS_PER_PROCESS keep a process per test.
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_tests.cmake)
  string(REPLACE ";" "," per_test "${TESSARAN_TESTS_PER_PROCESS}")
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:test_${name}>
            -DTEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -DTEST_TIMEOUT=600
            -DCTEST_FILE=${ctest_file} -DTEST_PER_TEST_SUITES=${per_test} -DTEST_LABEL=${name}
            -P ${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
    "  add_test(test_${name}_NOT_BUILT test_${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# tessaran_link_layers(SCRIPT): reads the include table of SCRIPT (scripts/check-includes: rows
# "folder | the folders it may include") and links each folder's library to the libraries of its
# row; folders without a library of their own here (platform/vst, host) are passed over. Sets
# TESSARAN_LAYERS to the libraries, top layer first. Call it once all the libraries exist.
function(tessaran_link_layers script)
  file(STRINGS ${script} rows REGEX "^[a-z/]+[ \t]+\\|")
  set(layers "")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^([a-z/]+)[ \t]+\\|(.*)$" matched "${row}")
    set(folder ${CMAKE_MATCH_1})
    separate_arguments(below UNIX_COMMAND "${CMAKE_MATCH_2}")
    if(NOT TARGET tessaran_${folder})
      continue()
    endif()
    set(libs "")
    foreach(name IN LISTS below)
      if(TARGET tessaran_${name})
        list(APPEND libs tessaran_${name})
      endif()
    endforeach()
    if(libs)
      target_link_libraries(tessaran_${folder} PUBLIC ${libs})
    endif()
    list(PREPEND layers tessaran_${folder})
  endforeach()
  set(TESSARAN_LAYERS ${layers} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
endfunction()
