# Fails when a test's name is not made to last: a parameterised GoogleTest
# suite without a name generator names its cases by their place in the list
# (or, printed, by their bytes, pointers among them), and a typed suite without
# one names its types by their place too (Suite/0.Test), so that its names move
# whenever a case is added, and ctest's record of each test's cost and any
# history of it are lost. Run by ctest as `test_names`, with CTEST and
# BUILD_DIR given.
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ctest could not list the tests")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" entries "${listing}")
set(bad "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${entry}")
  if(NOT name MATCHES "^[A-Za-z0-9_./-]+$" OR name MATCHES "/[0-9]+(\\.|$)")
    string(APPEND bad "\n  ${name}")
  endif()
endforeach()
list(LENGTH entries count)
if(bad)
  message(FATAL_ERROR "test names that do not last (give their suite a name generator):${bad}")
endif()
message("${count} test names, each made to last")
