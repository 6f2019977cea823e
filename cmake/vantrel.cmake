# vt_sources(out dir): every .cpp under dir, in sub-folders by concern too,
# except those in sub-folders with a CMakeLists of their own (programs).
function(vt_sources out dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE _own ${dir}/*/CMakeLists.txt)
  foreach(c ${_own})
    get_filename_component(_d ${c} DIRECTORY)
    list(FILTER _all EXCLUDE REGEX "^${_d}/")
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# vt_library(name dep...): every .cpp under src/<name> becomes the static
# library vt_<name>. A folder with no sources yet becomes an interface library
# so dependants still link.
function(vt_library name)
  vt_sources(_src ${PROJECT_SOURCE_DIR}/src/${name})
  set(_deps)
  foreach(d ${ARGN})
    list(APPEND _deps vt_${d})
  endforeach()
  if(_src)
    add_library(vt_${name} STATIC ${_src})
    target_include_directories(vt_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vt_${name} PUBLIC ${_deps})
  else()
    add_library(vt_${name} INTERFACE)
    target_include_directories(vt_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vt_${name} INTERFACE ${_deps})
  endif()
endfunction()

# vt_test(name lib...): every .cpp under tests/<name>, its sub-folders
# mirroring the library's, becomes the test program test_<name>, registered
# with CTest.
function(vt_test name)
  vt_sources(_src ${PROJECT_SOURCE_DIR}/tests/${name})
  if(NOT _src)
    return()
  endif()
  # One main for every test program: GoogleTest's, and the child bodies
  # that tests run in a fresh process of their program (support/child.h).
  add_executable(test_${name} ${_src} ${PROJECT_SOURCE_DIR}/tests/support/main/test_main.cpp)
  set(_deps)
  foreach(d ${ARGN})
    list(APPEND _deps vt_${d})
  endforeach()
  target_link_libraries(test_${name} PRIVATE ${_deps} vt_testsupport vt_datagen GTest::gtest)
  # Test code itself is light: compiled without optimisation it builds in
  # half the time (a third under the sanitizers), while the libraries under
  # test keep theirs. It needs no fuzzing coverage either.
  target_compile_options(test_${name} PRIVATE $<$<CONFIG:Release,Debug>:-O0>)
  if(VANTREL_FUZZ)
    target_compile_options(test_${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  # One CTest entry per program: a process per test case costs more than the
  # cases themselves under the sanitizers. Pick cases with
  # `test_<name> --gtest_filter=...`. A program that starts the game many
  # times sets VT_SHARDS_<name> and runs as that many entries (GoogleTest's
  # shards), side by side and each well inside the per-entry timeout.
  if(DEFINED VT_SHARDS_${name} AND VT_SHARDS_${name} GREATER 1)
    math(EXPR _last "${VT_SHARDS_${name}} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME test_${name}_${i} COMMAND test_${name} --gtest_brief=1)
      set_tests_properties(test_${name}_${i} PROPERTIES ENVIRONMENT
        "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;GTEST_TOTAL_SHARDS=${VT_SHARDS_${name}};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    add_test(NAME test_${name} COMMAND test_${name} --gtest_brief=1)
    set_tests_properties(test_${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  endif()
endfunction()
