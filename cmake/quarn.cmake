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
# A library's sources compile in batches of QUARN_UNITY_BATCH, each one unit
# that includes them: the headers and the templates they instantiate, most of
# the time of a unit, are then compiled once a batch. The release builds
# (pgo-gen and release presets) use it. Generated sources, which are split for
# parallel compiles, and the files of quarn_unity_alone stay units of their own.
option(QUARN_UNITY "Compile each library's sources in batches (a unity build)" OFF)
set(QUARN_UNITY_BATCH 8 CACHE STRING "Sources in one batch of the unity build")
# Sources that cannot share a unit with their neighbours: file-local names
# that clash with another file's of the same library, or a class of a
# file's own that holds file-local types (GCC warns when that class is seen
# outside its main file). Paths from the top of the checkout.
set(quarn_unity_alone
    core/quarn_common/src/atom.cpp
    css/quarn_css_ast/src/token.cpp
    css/quarn_css_codegen/src/emitter.cpp
    css/quarn_css_codegen/src/selectors.cpp
    css/quarn_css_minifier/src/compressor/declaration.cpp
    css/quarn_css_parser/src/parser/at_rules/preludes.cpp
    css/quarn_css_parser/src/parser/selectors/selectors.cpp
    css/quarn_css_parser/src/parser/syntax/rules.cpp
    css/quarn_css_parser/src/parser/values_and_units/component_values.cpp
    css/quarn_css_parser/src/parser/values_and_units/values.cpp
    driver/quarn/src/main_chain.cpp
    driver/quarn_compiler_base/src/records_misc.cpp
    ecma/quarn_ecma_compat_es2015/src/block_scoping.cpp
    ecma/quarn_ecma_compat_es2015/src/classes/classes.cpp
    ecma/quarn_ecma_compat_es2015/src/classes/constructor.cpp
    ecma/quarn_ecma_compat_es2015/src/for_of.cpp
    ecma/quarn_ecma_compat_es2015/src/template_literal.cpp
    ecma/quarn_ecma_compat_es2017/src/for_await.cpp
    ecma/quarn_ecma_compat_es2018/src/object_spread.cpp
    ecma/quarn_ecma_compat_es2020/src/optional_chaining.cpp
    ecma/quarn_ecma_loader/src/resolvers/tsc.cpp
    ecma/quarn_ecma_minifier/src/full/replacers.cpp
    ecma/quarn_ecma_parser/src/lexer/error_diagnostic.cpp
    ecma/quarn_ecma_preset_env/src/corejs3_data.cpp
    ecma/quarn_ecma_preset_env/src/corejs3_usage.cpp
    ecma/quarn_ecma_preset_env/src/transform_data.cpp
    ecma/quarn_ecma_transforms_base/src/rename/naming.cpp
    ecma/quarn_ecma_transforms_compat/src/class_fields_use_set.cpp
    ecma/quarn_ecma_transforms_module/src/factory.cpp
    ecma/quarn_ecma_transforms_module/src/import_analysis.cpp
    ecma/quarn_ecma_transforms_optimization/src/simplify/expr/mod.cpp
    ecma/quarn_ecma_transforms_react/src/jsx/options.cpp
    ecma/quarn_ecma_transforms_react/src/react.cpp
    ecma/quarn_ecma_transforms_typescript/src/transform.cpp
    fuzz/src/parse.cpp
    plugins/quarn_template/src/template.cpp
    plugins/styled_jsx/src/transform_css_toolkit.cpp
    wasm/quarn_plugin_runner/src/archive_values.cpp
)

# Marks the sources of every package's library that stay out of the batches.
# Run after every package is added (a package may add generated sources after
# quarn_package).
function(quarn_unity_exclusions)
  if(NOT QUARN_UNITY)
    return()
  endif()
  get_property(packages GLOBAL PROPERTY QUARN_PACKAGES)
  foreach(p IN LISTS packages)
    get_target_property(type ${p} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_target_property(srcs ${p} SOURCES)
    get_target_property(src_dir ${p} SOURCE_DIR)
    set(alone "")
    foreach(src IN LISTS srcs)
      if(NOT IS_ABSOLUTE "${src}")
        set(src "${src_dir}/${src}")
      endif()
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
      string(FIND "${src}" "${CMAKE_BINARY_DIR}/" at)
      if(at EQUAL 0 OR rel IN_LIST quarn_unity_alone)
        list(APPEND alone "${src}")
      endif()
    endforeach()
    if(alone)
      set_source_files_properties(${alone} TARGET_DIRECTORY ${p} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
# Targets whose code the training run (scripts/pgo-train.mjs) does not
# execute beyond their static initialisers: the lowering passes (it targets
# esnext), the minifier and optimiser (it does not minify), the module
# loader, preset-env, the built-in plugins it does not configure and the
# WebAssembly plugin runner. They gain nothing from counters, so the
# instrumented build compiles them unoptimised and without any (they took
# two fifths of its time, and now take half that); the release build then
# finds no counts for them and optimises them as without a profile, as it
# does every function the training did not run. A target that the training starts to use belongs off this list.
set(quarn_pgo_untrained
    quarn_ecma_compat_es3 quarn_ecma_compat_es2015 quarn_ecma_compat_es2016 quarn_ecma_compat_es2017
    quarn_ecma_compat_es2018 quarn_ecma_compat_es2019 quarn_ecma_compat_es2020 quarn_ecma_compat_es2021
    quarn_ecma_compat_es2022 quarn_ecma_compat_bugfixes quarn_ecma_transforms_classes regexp_lowering
    quarn_ecma_minifier quarn_ecma_transforms_optimization quarn_ecma_loader quarn_ecma_preset_env
    preset_env_base test_mock_hoisting quarn_css_prefixer quarn_css_compat
    modularize_imports plugin_import plugin_loadable_components plugin_lock_corejs_version plugin_lodash
    plugin_react_utils plugin_ssr_loader_id quarn_plugins_utils quarn_styled_components quarn_styled_jsx
    quarn_template route_component quarn_plugin_runner quarn_wasm_engine
)
function(quarn_pgo_untrained_options)
  if(NOT QUARN_PGO STREQUAL "generate")
    return()
  endif()
  foreach(t IN LISTS quarn_pgo_untrained)
    if(NOT TARGET ${t})
      message(FATAL_ERROR "quarn_pgo_untrained names ${t}, which is no target")
    endif()
    # These switches win over -fprofile-generate wherever they stand.
    target_compile_options(${t} PRIVATE -O0 -fno-profile-arcs -fno-profile-values)
  endforeach()
endfunction()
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
  # What quarn_check_concurrent_tests() compares with the tests' bodies.
  set(concurrent "${ARG_CONCURRENT_TESTS}")
  if("concurrent" IN_LIST ARG_TEST_PROPERTIES)
    set(concurrent "*")
  endif()
  set_property(GLOBAL PROPERTY QUARN_PACKAGE_CONCURRENT_${name} "${concurrent}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp"
       "${CMAKE_CURRENT_BINARY_DIR}/generated/*.cpp")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                               PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    quarn_precompile_tree(${name} ${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    if(QUARN_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUARN_UNITY_BATCH})
    endif()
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

# The layers' directions. A package of a layer (its top folder) may reach,
# through its link dependencies (tests aside), packages of the layers listed
# for it and no others: core/ nothing of ours but core/; ecma/ and css/ the
# core (never each other); wasm/ the syntax tree, never the driver; plugins/
# the syntax tree and CSS, never the driver; driver/ everything but the
# Node.js binding; node/ everything. No package reaches a test harness
# (`harnesses`, which run the driver's chain for the tests) but a harness;
# what a harness reaches is its own business.
set(quarn_layer_reach_core core)
set(quarn_layer_reach_ecma core ecma)
set(quarn_layer_reach_css core css)
set(quarn_layer_reach_wasm core ecma wasm)
set(quarn_layer_reach_plugins core ecma css plugins)
set(quarn_layer_reach_driver core ecma css plugins wasm driver)
set(quarn_layer_reach_node core ecma css plugins wasm driver node)

function(quarn_layer_of package out)
  get_property(dir GLOBAL PROPERTY QUARN_PACKAGE_DIR_${package})
  set(layer "")
  if(dir)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    string(REGEX REPLACE "/.*" "" layer "${rel}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(quarn_check_layers)
  cmake_parse_arguments(ARG "" "" "HARNESSES" ${ARGN})
  get_property(packages GLOBAL PROPERTY QUARN_PACKAGES)
  set(faults "")
  foreach(p IN LISTS packages)
    if(p IN_LIST ARG_HARNESSES)
      continue()
    endif()
    quarn_layer_of(${p} layer)
    if(NOT DEFINED quarn_layer_reach_${layer})
      list(APPEND faults "${p}: its folder ${layer}/ is no layer")
      continue()
    endif()
    set(allowed ${quarn_layer_reach_${layer}})
    set(seen "")
    get_property(todo GLOBAL PROPERTY QUARN_PACKAGE_DEPS_${p})
    while(todo)
      list(POP_FRONT todo q)
      if(q IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${q})
      if(q IN_LIST ARG_HARNESSES)
        list(APPEND faults "${p} -> ${q} (a test harness)")
        continue()
      endif()
      quarn_layer_of(${q} qlayer)
      if(NOT qlayer)
        continue()  # not a package of ours
      endif()
      if(NOT qlayer IN_LIST allowed)
        list(APPEND faults "${p} (${layer}/) -> ${q} (${qlayer}/)")
        continue()
      endif()
      get_property(deps GLOBAL PROPERTY QUARN_PACKAGE_DEPS_${q})
      list(APPEND todo ${deps})
    endwhile()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "packages reach layers they may not (cmake/quarn.cmake lists the directions):\n  ${text}")
  endif()
endfunction()

# quarn_addon_node_test(NAME FILE [VM_MODULES] [TIMEOUT seconds])
# A `node --test` file that loads the add-on: QUARN_ADDON and QUARN_ROOT set,
# the sanitizer runtimes preloaded under the sanitizers, the ThreadSanitizer
# launcher in front. VM_MODULES lets the file link ES modules in `vm` contexts.
function(quarn_addon_node_test name file)
  cmake_parse_arguments(ARG "VM_MODULES" "TIMEOUT" "" ${ARGN})
  set(flags --no-warnings --test)
  if(ARG_VM_MODULES)
    list(PREPEND flags --experimental-vm-modules)
  endif()
  add_test(NAME ${name} COMMAND ${QUARN_NODE_LAUNCHER} "${QUARN_NODE}" ${flags} "${file}")
  set(env "QUARN_ADDON=$<TARGET_FILE:quarn_node>" "QUARN_ROOT=${CMAKE_SOURCE_DIR}"
      ${QUARN_NODE_SANITIZER_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# quarn_test262_shards(NAME LIST SHARDS n TIMEOUT seconds [JOBS n])
# A pinned test262 list (LIST, a file the shared runner checks) as n CTest
# tests NAME.0 to NAME.<n-1>, each every n-th run of the list (one test NAME
# when n is 1). A shard passes
# when each of its runs passes, however long a loaded machine takes over them:
# only CTest's TIMEOUT (and the runner's 30 s per run, which catches a run that
# never ends) bounds it. Each shard runs JOBS workers (2 by default) and tells
# CTest so.
function(quarn_test262_shards name list)
  cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT;JOBS" "" ${ARGN})
  if(NOT ARG_JOBS)
    set(ARG_JOBS 2)
  endif()
  set(env "QUARN_ADDON=$<TARGET_FILE:quarn_node>" "QUARN_ROOT=${CMAKE_SOURCE_DIR}"
      ${QUARN_NODE_SANITIZER_ENV})
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    set(test ${name}.${i})
    if(ARG_SHARDS EQUAL 1)
      set(test ${name})
    endif()
    add_test(NAME ${test}
             COMMAND "${QUARN_NODE}" --experimental-vm-modules --no-warnings
                     "${CMAKE_SOURCE_DIR}/ecma/quarn_ecma_transforms_testing/test262/test262.mjs"
                     --check "${list}" --shard ${i}/${ARG_SHARDS} --jobs ${ARG_JOBS} --timeout 30)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}"
                         TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${ARG_JOBS} LABELS test262)
  endforeach()
endfunction()

# Configuring fails when a package's test starts threads but its name escapes
# the package's CONCURRENT_TESTS (the ThreadSanitizer build would skip it).
function(quarn_check_concurrent_tests)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_property(packages GLOBAL PROPERTY QUARN_PACKAGES)
  set(args "")
  foreach(p IN LISTS packages)
    get_property(dir GLOBAL PROPERTY QUARN_PACKAGE_DIR_${p})
    get_property(filter GLOBAL PROPERTY QUARN_PACKAGE_CONCURRENT_${p})
    list(APPEND args "${dir}=${filter}")
  endforeach()
  execute_process(COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/check_concurrent_tests.py" ${args}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(failed)
    message(FATAL_ERROR "${text}")
  endif()
endfunction()
