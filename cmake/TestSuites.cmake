# Run after a test program is linked (cmake -P): lists its tests and writes the CTest file that
# registers them, one CTest test per GoogleTest suite ("Suite.*", every test of the suite in one
# process) and one per case of a value-parameterised suite ("Prefix/Suite.Test/Case", which are
# few and long). Starting a process per test cost more than most tests themselves: each start
# loads the program, and under the sanitizers maps its shadow memory and scans for leaks at exit.
# A suite named in TEST_PER_TEST_SUITES (separated by ",") keeps a process per test: its tests
# share state the process keeps.
# Every test carries the suite folder's name as its label (TEST_LABEL), so one folder's tests
# can be run alone (ctest -L).
# In:  TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_TIMEOUT, CTEST_FILE, TEST_PER_TEST_SUITES, TEST_LABEL
cmake_policy(SET CMP0057 NEW)
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# A value's printout after "#" may hold anything, list separators included: drop it first.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

string(REPLACE "," ";" per_test_suites "${TEST_PER_TEST_SUITES}")
set(script "")
set(suite "")
set(count 0)
macro(register name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] TIMEOUT ${TEST_TIMEOUT} LABELS [==[${TEST_LABEL}]==])\n")
  math(EXPR count "${count} + 1")
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(each FALSE)
    if(suite MATCHES "/" OR suite IN_LIST per_test_suites)
      set(each TRUE)
    else()
      register("${suite}.*" "${suite}.*")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND each)
    register("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
