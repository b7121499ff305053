# Helpers shared by the project's CMake files.

# _zki_sources(<out> <dir>...): every *.cpp of the folders, folder by folder.
function(_zki_sources out)
  set(srcs)
  foreach(d ${ARGN})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# zki_system_library(<name> DIRS <dir>... [LIBS <lib>...])
# A static library of the system's own code. Every pane bundle links its own
# copy, so the code is compiled with hidden visibility: nothing of it is
# exported from a bundle but the bundle's factory.
function(zki_system_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  _zki_sources(srcs ${A_DIRS})
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${A_DIRS})
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${A_DIRS})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# zki_test(<name> LABEL <label> DIRS <dir>... LIBS <lib>...)
# One test executable built from every *.cpp in the given folders, with the
# shared test helpers of tests/common on its include path and the job-ticket
# log every test program keeps; each test case becomes a CTest test carrying
# the label.
function(zki_test name)
  cmake_parse_arguments(A "" "LABEL" "DIRS;LIBS" ${ARGN})
  _zki_sources(srcs ${A_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/common/zki_job_ticket_log.cpp)
  # The helpers every test shares.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE ZKI_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ZKI_SHARED_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/common/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing a program's tests under the sanitizers on a busy machine takes
    # longer than the default 5 seconds; a test may take 120 (scripts/test).
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${A_LABEL})
endfunction()
