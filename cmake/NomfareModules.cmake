# Precompiled headers. Most of the compile time of a translation unit goes into the same
# third-party and standard headers (GoogleTest, nlohmann/json, fmt, glm, the containers), so they
# are parsed once per build into a shared header that every module and test reuses: one for
# libraries and programs, one with GoogleTest added for tests. A header set only serves code built
# with the same flags, which holds here because the compile options are set once for the whole
# tree; a mismatch shows up as an "invalid-pch" warning (an error in CI). The headers are forced in
# ahead of each file's own includes, so keep files including what they use: a build with
# -DNOMFARE_PCH=OFF checks that.
option(NOMFARE_PCH "Share precompiled third-party and standard headers between targets" ON)

set(NOMFARE_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <cstring>
  <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set>
  <sstream> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant> <vector>
  <fmt/format.h> <nlohmann/json.hpp> <glm/vec2.hpp> <glm/vec3.hpp> <glm/vec4.hpp> <glm/mat4x4.hpp>
  <glm/geometric.hpp> <glm/gtc/quaternion.hpp>)
set(NOMFARE_PCH_TEST_HEADERS ${NOMFARE_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# The two holder targets; called once from the top-level folder so they get its compile options.
function(nomfare_define_pch)
  if(NOT NOMFARE_PCH)
    return()
  endif()
  set(stub ${PROJECT_BINARY_DIR}/nomfare_pch_stub.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Holds the shared precompiled headers.\n")
  add_library(nomfare_pch OBJECT ${stub})
  target_link_libraries(nomfare_pch PRIVATE fmt::fmt nlohmann_json::nlohmann_json glm::glm)
  target_precompile_headers(nomfare_pch PRIVATE ${NOMFARE_PCH_HEADERS})
  if(NOMFARE_BUILD_TESTS)
    add_library(nomfare_pch_test OBJECT ${stub})
    target_link_libraries(nomfare_pch_test PRIVATE fmt::fmt nlohmann_json::nlohmann_json glm::glm GTest::gmock)
    target_precompile_headers(nomfare_pch_test PRIVATE ${NOMFARE_PCH_TEST_HEADERS})
  endif()
endfunction()

# nomfare_use_pch(<target> [TEST]): compile <target> against the shared precompiled headers.
# The target also gets the definitions those headers were built with (fmt's shared-library
# switch), whether or not it links fmt itself, so the shared header stays valid for it.
function(nomfare_use_pch name)
  if(NOT NOMFARE_PCH)
    return()
  endif()
  cmake_parse_arguments(P "TEST" "" "" ${ARGN})
  if(P_TEST)
    target_precompile_headers(${name} REUSE_FROM nomfare_pch_test)
  else()
    target_precompile_headers(${name} REUSE_FROM nomfare_pch)
  endif()
  target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:fmt::fmt,INTERFACE_COMPILE_DEFINITIONS>)
endfunction()

include(GNUInstallDirs)
if(EMSCRIPTEN)
  set(nomfare_install_default OFF)
else()
  set(nomfare_install_default ON)
endif()
option(NOMFARE_INSTALL "Install the libraries as the Nomfare CMake package" ${nomfare_install_default})

# nomfare_glob_sources(<out> <folders...>): the .cpp files directly in each folder, relative to
# the current source folder.
function(nomfare_glob_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${NOMFARE_PLATFORM}/*.cpp)
    list(APPEND all ${srcs})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# nomfare_module(<target> DIR <folder> | DIRS <folders...> [DEPS <targets...>])
# One library per source folder: every .cpp in the folder belongs to it, headers are included
# as "<layer>/<folder>/<File>.h" from the repository root. A library whose parts need each other
# (so they cannot be libraries of their own) may keep them in several folders with DIRS. A backend
# folder also has one sub-folder per platform (desktop/, web/) with that platform's implementation
# files; only the one of the platform being built is compiled (see engine/platform/PORTING.md).
function(nomfare_module name)
  cmake_parse_arguments(M "" "DIR" "DIRS;DEPS" ${ARGN})
  nomfare_glob_sources(srcs ${M_DIR} ${M_DIRS})
  set(includes $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${includes})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    nomfare_use_pch(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${includes})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  foreach(dir ${M_DIR} ${M_DIRS})
    nomfare_check_headers(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  nomfare_install_module(${name} ${M_DIR} ${M_DIRS})
endfunction()

# The installed package (see cmake/NomfarePackage.cmake): the libraries of these layers are
# installed with their headers; the game's own layers (game/, app/) are not.
set(NOMFARE_PACKAGE_LAYERS engine runtime navigation gm analytics)

# nomfare_install_module(<target> <folders...>): installs a library of a package layer and the
# headers of its folders (sub-folders included) as include/<layer>/<folder>/..., the same
# repository-root include style the tree uses, and adds it to the package's one export set.
function(nomfare_install_module name)
  if(NOT NOMFARE_INSTALL)
    return()
  endif()
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${here}")
  if(NOT layer IN_LIST NOMFARE_PACKAGE_LAYERS)
    return()
  endif()
  install(TARGETS ${name} EXPORT NomfareTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  foreach(dir ${ARGN})
    file(RELATIVE_PATH dest ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${dest}
      FILES_MATCHING PATTERN "*.h")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY NOMFARE_PACKAGE_COMPONENTS ${name})
endfunction()

# Test programs are unity builds: their files are compiled together in batches of eight, so
# GoogleTest, the JSON library and the templates the tests share are instantiated once per batch
# instead of once per file (about half of the tests' compile time). Files of one test folder can
# then clash: two helpers of the same name in anonymous namespaces, or a fixture holding a type
# from an anonymous namespace (-Wsubobject-linkage, as for a header). Give such helpers distinct
# names, or turn the unity build off for that one program in its CMakeLists.txt:
#   set_target_properties(test_<layer>_<sub> PROPERTIES UNITY_BUILD OFF)
set(NOMFARE_THREADED_TESTS "^test_(engine_net|engine_audio|engine_testing|gm)"
  CACHE STRING "Test programs that use threads (run under ThreadSanitizer)")
option(NOMFARE_UNITY_TESTS "Compile each test program's files together in batches" ON)

# nomfare_test(<target> DIR <folder> | DIRS <folders...> [DEPS <targets...>] [TIMEOUT <seconds>])
# One GoogleTest executable per test folder (or per set of folders mirroring a DIRS library),
# each test registered with CTest. TIMEOUT is CTest's limit for each test (300 s by default); a
# test that plays for minutes sets its own, above the wall-clock bound the test itself keeps.
function(nomfare_test name)
  cmake_parse_arguments(T "" "DIR;TIMEOUT" "DIRS;DEPS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  nomfare_glob_sources(srcs ${T_DIR} ${T_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  nomfare_use_pch(${name} TEST)
  if(NOMFARE_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  # Programs that exercise threads (the HTTP client and its peers, the audio mixer, the local
  # service and the client that talks to it) carry the label "threaded", which the
  # ThreadSanitizer run selects.
  set(label "")
  if(name MATCHES "${NOMFARE_THREADED_TESTS}")
    set(label threaded)
    set_property(GLOBAL APPEND PROPERTY NOMFARE_THREADED_TEST_TARGETS ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${label}"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# Adds every immediate subfolder that has its own CMakeLists.txt, so each module stays self-contained.
# Folders named in NOMFARE_SKIP_FOLDERS (relative to the repository root) are left out: the
# programs and libraries a platform cannot have, such as the local service in a browser.
function(nomfare_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${child})
    if(relative IN_LIST NOMFARE_SKIP_FOLDERS)
      continue()
    endif()
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Gives the shared precompiled headers to every other C++ target of the tree (the programs, the
# benchmarks, libraries declared by hand), so a new one gets them without asking. Called once at
# the end of the top-level CMakeLists.txt.
function(nomfare_use_pch_everywhere)
  if(NOT NOMFARE_PCH)
    return()
  endif()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
         OR target MATCHES "^nomfare_pch" OR target MATCHES "_header_check$")
        continue()
      endif()
      get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      if(reuse OR own)
        continue()
      endif()
      get_target_property(libs ${target} LINK_LIBRARIES)
      if(libs MATCHES "GTest::" AND NOMFARE_BUILD_TESTS)
        nomfare_use_pch(${target} TEST)
      else()
        nomfare_use_pch(${target})
      endif()
    endforeach()
  endwhile()
endfunction()

# The test programs labelled "threaded", built together by one target.
function(nomfare_define_threaded_tests)
  get_property(targets GLOBAL PROPERTY NOMFARE_THREADED_TEST_TARGETS)
  if(targets)
    add_custom_target(threaded_tests DEPENDS ${targets})
  endif()
endfunction()
