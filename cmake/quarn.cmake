# quarn_package(NAME
#   [DEPS target...]        public link dependencies
#   [PRIVATE_DEPS target...]
#   [TEST_DEPS target...]
#   [TEST_PROPERTIES key value...]   CTest properties of every test of the package
#   [CONCURRENT_TESTS pattern[:pattern...]])
# Sources are src/**/*.cpp, public headers include/, tests tests/**/*.cpp.
# CONCURRENT_TESTS names, as a GoogleTest filter without "-", the tests that
# run threads; they get the CTest label "concurrent", which the
# ThreadSanitizer build runs.
function(quarn_package name)
  cmake_parse_arguments(ARG "" "CONCURRENT_TESTS" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_PROPERTIES"
                        ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp"
       "${CMAKE_CURRENT_BINARY_DIR}/generated/*.cpp")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                               PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(QUARN_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(tests)
      add_executable(${name}_tests ${tests})
      target_include_directories(${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests"
                                 "${CMAKE_CURRENT_SOURCE_DIR}/src")
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gtest_main)
      set(properties ENVIRONMENT "QUARN_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${ARG_TEST_PROPERTIES})
      if(ARG_CONCURRENT_TESTS)
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                             TEST_FILTER "${ARG_CONCURRENT_TESTS}"
                             PROPERTIES ${properties} LABELS concurrent)
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                             TEST_FILTER "-${ARG_CONCURRENT_TESTS}" PROPERTIES ${properties})
        add_dependencies(quarn_concurrent_tests ${name}_tests)
      else()
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
      endif()
    endif()
  endif()
endfunction()
