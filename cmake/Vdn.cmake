# Every source folder is one static library built from all the .cpp files below it.
# Headers are included by their path from the project root ("engine/Object.h"), so the
# root is the include directory of every target; scripts/check-layers.sh keeps lower
# layers from including higher ones.

# vdn_library(NAME [DEPS lib...]) — call from the folder's CMakeLists.txt.
function(vdn_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_definitions(${name} PUBLIC VDN_VERSION="${PROJECT_VERSION}")
endfunction()

# vdn_test_folder(FOLDER LIB...) — one GoogleTest executable per folder of tests/.
function(vdn_test_folder folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" exe ${folder})
  set(exe ${exe}_tests)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    VDN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VDN_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # The limit is there to stop a hung test; the long games run several times slower
  # under the sanitizers on a busy machine.
  if(VDN_SANITIZE)
    set(limit 900)
  else()
    set(limit 300)
  endif()
  # A folder may name an environment for its tests under the sanitizers
  # (VDN_SANITIZER_ENV_<exe>, set before the folder is added).
  set(env)
  if(VDN_SANITIZE AND DEFINED VDN_SANITIZER_ENV_${exe})
    set(env ENVIRONMENT "${VDN_SANITIZER_ENV_${exe}}")
  endif()
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${limit} ${env})
endfunction()

# vdn_bench_folder(FOLDER LIB...) — one Google Benchmark executable per folder of bench/.
function(vdn_bench_folder folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" exe ${folder})
  add_executable(${exe}_bench ${sources})
  target_link_libraries(${exe}_bench PRIVATE ${ARGN} benchmark::benchmark_main)
  target_compile_definitions(${exe}_bench PRIVATE VDN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
