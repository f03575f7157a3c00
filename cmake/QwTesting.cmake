# qw_add_test(<name> SOURCES ... LIBS ...): one Qt Test executable run by CTest offscreen.
function(qw_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QW_TEST_DB_DIR="${CMAKE_BINARY_DIR}/databases")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QW_SOURCE_DIR=${CMAKE_SOURCE_DIR};QW_TEST_DB_DIR=${CMAKE_BINARY_DIR}/databases"
    TIMEOUT 600)
endfunction()

# A widget test that looks at windows as they open on a school laptop's 1280x800 screen.
function(qw_add_window_test name)
  qw_add_test(${name} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/screen-1280x800.json;QW_SOURCE_DIR=${CMAKE_SOURCE_DIR};QW_TEST_DB_DIR=${CMAKE_BINARY_DIR}/databases")
endfunction()
