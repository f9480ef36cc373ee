# quarn_package(NAME
#   [DEPS target...]        public link dependencies
#   [PRIVATE_DEPS target...]
#   [TEST_DEPS target...]
#   [TEST_PROPERTIES key value...]   CTest properties of every test of the package
#   [CONCURRENT_TESTS pattern[:pattern...]]
#   [MEMORY_HEAVY_TESTS pattern[:pattern...]])
# Sources are src/**/*.cpp, public headers include/, tests tests/**/*.cpp.
# Targets that name a syntax-tree package among their own or their direct
# dependencies precompile the tree headers (and the visitor headers when they
# use the traversal package); those headers are most of the compile time of a
# small pass. -DQUARN_PCH=OFF turns this off.
# CONCURRENT_TESTS names, as a GoogleTest filter without "-", the tests that
# run threads; they get the CTest label "concurrent", which the
# ThreadSanitizer build runs. MEMORY_HEAVY_TESTS names those that need
# gigabytes under the sanitizers; there each takes QUARN_HEAVY_TEST_GB of the
# CTest resource "memory", whose capacity the build writes to resources.json
# from the machine's memory (the sanitizer test presets read it), so as many
# run at once as fit. The two filters must not overlap.
option(QUARN_PCH "Precompile the syntax-tree headers" ON)
set(QUARN_HEAVY_TEST_GB 3 CACHE STRING "Memory, in GB, a memory-heavy test takes under the sanitizers")

cmake_host_system_information(RESULT quarn_total_mb QUERY TOTAL_PHYSICAL_MEMORY)
# Half the memory for the heavy tests; the others and the builds beside them
# keep the rest. At least one heavy test always fits.
math(EXPR quarn_memory_gb "${quarn_total_mb} / 2048")
if(quarn_memory_gb LESS QUARN_HEAVY_TEST_GB)
  set(quarn_memory_gb ${QUARN_HEAVY_TEST_GB})
endif()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/resources.json"
     CONTENT "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"memory\": [{\"id\": \"0\", \"slots\": ${quarn_memory_gb}}]}]}\n")

# A precompiled header is tens of megabytes (more with debug information), so
# each header set is compiled once per build, by a small object library, and
# every other target reuses it. The tree packages themselves sit below those
# libraries and compile their own.
set(quarn_pch_sets ast visit)
set(quarn_pch_ast_headers <quarn/ecma/ast/ast.h> <quarn/ecma/ast/arena.h>)
set(quarn_pch_ast_source quarn_ecma_ast)
set(quarn_pch_visit_headers ${quarn_pch_ast_headers} <quarn/ecma/visit/visit.h>
    <quarn/ecma/visit/pass.h>)
set(quarn_pch_visit_source quarn_ecma_visit)
set(quarn_pch_own quarn_ecma_ast quarn_ecma_visit)

function(quarn_pch_options target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Standard headers read from a precompiled header lose their system-header
    # status in GCC 12, which then reports its own string code as overflowing.
    # A header that does not match the compile is read as text without a
    # word; -Winvalid-pch makes that a build error.
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-stringop-overread
                                           -Wno-array-bounds -Winvalid-pch)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # ccache cannot reuse what Clang compiled with a time-stamped header.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

if(QUARN_PCH)
  set(quarn_pch_stub "${CMAKE_BINARY_DIR}/quarn_pch_stub.cpp")
  file(CONFIGURE OUTPUT "${quarn_pch_stub}" CONTENT "// Compiles the shared precompiled header.\n")
  # Libraries compile as position-independent code, programs as
  # position-independent executables; GCC's header must match, so each set
  # has one of each.
  foreach(set IN LISTS quarn_pch_sets)
    foreach(kind lib exe)
      set(provider quarn_pch_${set}_${kind})
      add_library(${provider} OBJECT "${quarn_pch_stub}")
      target_link_libraries(${provider} PRIVATE ${quarn_pch_${set}_source})
      target_precompile_headers(${provider} PRIVATE ${quarn_pch_${set}_headers})
      quarn_pch_options(${provider})
    endforeach()
    set_target_properties(quarn_pch_${set}_exe PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(quarn_pch_${set}_exe PRIVATE -fPIE)
  endforeach()
endif()

function(quarn_precompile_tree target)
  if(NOT QUARN_PCH)
    return()
  endif()
  set(set "")
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^quarn_ecma_")
      set(set ast)
    endif()
  endforeach()
  if(quarn_ecma_visit IN_LIST ARGN)
    set(set visit)
  endif()
  if(NOT set)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(target IN_LIST quarn_pch_own)
    target_precompile_headers(${target} PRIVATE ${quarn_pch_${set}_headers})
  elseif(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM quarn_pch_${set}_exe)
  else()
    target_precompile_headers(${target} REUSE_FROM quarn_pch_${set}_lib)
  endif()
  quarn_pch_options(${target})
endfunction()

function(quarn_package name)
  cmake_parse_arguments(ARG "" "CONCURRENT_TESTS;MEMORY_HEAVY_TESTS"
                        "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_PROPERTIES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUARN_PACKAGES ${name})
  set_property(GLOBAL PROPERTY QUARN_PACKAGE_DIR_${name} "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL PROPERTY QUARN_PACKAGE_DEPS_${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp"
       "${CMAKE_CURRENT_BINARY_DIR}/generated/*.cpp")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                               PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    quarn_precompile_tree(${name} ${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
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
      quarn_precompile_tree(${name}_tests ${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS} ${ARG_TEST_DEPS})
      set(properties ENVIRONMENT "QUARN_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${ARG_TEST_PROPERTIES})
      # Each group of named tests is discovered with its own properties, the
      # rest once more without them.
      set(named "")
      if(ARG_CONCURRENT_TESTS)
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                             TEST_FILTER "${ARG_CONCURRENT_TESTS}"
                             PROPERTIES ${properties} LABELS concurrent)
        add_dependencies(quarn_concurrent_tests ${name}_tests)
        list(APPEND named "${ARG_CONCURRENT_TESTS}")
      endif()
      if(ARG_MEMORY_HEAVY_TESTS)
        set(heavy "")
        if(QUARN_SANITIZE OR QUARN_TSAN)
          set(heavy RESOURCE_GROUPS "memory:${QUARN_HEAVY_TEST_GB}")
        endif()
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                             TEST_FILTER "${ARG_MEMORY_HEAVY_TESTS}"
                             PROPERTIES ${properties} ${heavy})
        list(APPEND named "${ARG_MEMORY_HEAVY_TESTS}")
      endif()
      if(named)
        list(JOIN named ":" named)
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST TEST_FILTER "-${named}"
                             PROPERTIES ${properties})
      else()
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
      endif()
    endif()
  endif()
endfunction()

# Sources generated into the build directory sit at another path in the
# instrumented build, and GCC keys the counts of a file-local function by its
# file's path: it finds none and says so with a warning no option silences.
# The tsan build compiles the same files with every warning.
function(quarn_generated_sources)
  if(QUARN_PGO STREQUAL "use")
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -w)
  endif()
endfunction()

# Packages below driver/ serve the driver, never the other way round: a
# package under ecma/ or plugins/ may not reach one under driver/ through its
# link dependencies (tests aside). `exceptions` are the packages allowed to
# (the test harnesses, which run the driver's chain); what reaches driver/
# only through them is not reported.
function(quarn_check_layers)
  set(exceptions ${ARGN})
  get_property(packages GLOBAL PROPERTY QUARN_PACKAGES)
  set(faults "")
  foreach(p IN LISTS packages)
    get_property(dir GLOBAL PROPERTY QUARN_PACKAGE_DIR_${p})
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    if(NOT rel MATCHES "^(ecma|plugins)/" OR p IN_LIST exceptions)
      continue()
    endif()
    set(seen "")
    set(todo ${p})
    while(todo)
      list(POP_FRONT todo q)
      if(q IN_LIST seen OR q IN_LIST exceptions)
        continue()
      endif()
      list(APPEND seen ${q})
      get_property(qdir GLOBAL PROPERTY QUARN_PACKAGE_DIR_${q})
      if(qdir)
        file(RELATIVE_PATH qrel "${CMAKE_SOURCE_DIR}" "${qdir}")
        if(qrel MATCHES "^driver/")
          list(APPEND faults "${p} -> ${q}")
          continue()
        endif()
      endif()
      get_property(deps GLOBAL PROPERTY QUARN_PACKAGE_DEPS_${q})
      list(APPEND todo ${deps})
    endwhile()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "packages under ecma/ or plugins/ link packages under driver/:\n  ${text}")
  endif()
endfunction()
