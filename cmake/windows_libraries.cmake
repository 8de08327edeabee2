# The libraries of the Windows build. Debian packages pugixml and Google Benchmark for
# Linux only, so they are built here from Debian's source packages, which
# `scripts/install-deps.sh windows` unpacks into VX_WINDOWS_SOURCES; GoogleTest from the sources
# its own package installs; nlohmann's JSON library is headers only and used as packaged.
# The type libraries' C identifiers and the resource scripts.
enable_language(C)
enable_language(RC)

# Windows headers without their min/max macros and rarely used parts, in their UTF-16 forms.
add_compile_definitions(NOMINMAX UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

set(VX_WINDOWS_SOURCES /usr/local/src/vx-windows CACHE PATH
    "Folder with the unpacked source packages of pugixml and benchmark")

# vx_source_package(VAR NAME): the folder of source package NAME in VX_WINDOWS_SOURCES.
function(vx_source_package var name)
  file(GLOB found LIST_DIRECTORIES true "${VX_WINDOWS_SOURCES}/${name}-*")
  list(FILTER found EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  if(NOT found)
    message(FATAL_ERROR "No source of ${name} in ${VX_WINDOWS_SOURCES}: run "
                        "scripts/install-deps.sh windows")
  endif()
  list(GET found -1 dir)
  set(${var} ${dir} PARENT_SCOPE)
endfunction()

# Warnings of other projects' code are theirs; ours stay errors under VX_WERROR.
function(vx_quiet_target target)
  if(TARGET ${target})
    get_target_property(real ${target} ALIASED_TARGET)
    if(NOT real)
      set(real ${target})
    endif()
    target_compile_options(${real} PRIVATE -w)
  endif()
endfunction()

vx_source_package(VX_PUGIXML_DIR pugixml)
add_library(pugixml STATIC ${VX_PUGIXML_DIR}/src/pugixml.cpp)
target_include_directories(pugixml SYSTEM PUBLIC ${VX_PUGIXML_DIR}/src)
vx_quiet_target(pugixml)
add_library(pugixml::pugixml ALIAS pugixml)

# Only nlohmann's folder of /usr/include is seen, not the Linux system headers beside it.
set(VX_JSON_INCLUDE ${CMAKE_BINARY_DIR}/third_party/json/include)
file(MAKE_DIRECTORY ${VX_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${VX_JSON_INCLUDE}/nlohmann SYMBOLIC)
if(NOT EXISTS ${VX_JSON_INCLUDE}/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp missing: run scripts/install-deps.sh windows")
endif()
add_library(vx_nlohmann_json INTERFACE)
target_include_directories(vx_nlohmann_json SYSTEM INTERFACE ${VX_JSON_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS vx_nlohmann_json)

# The libraries built from source are compiled without our warning options.
get_directory_property(VX_OWN_COMPILE_OPTIONS COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS -w)

set(BUILD_TESTING OFF)

if(VX_BUILD_TESTS)
  set(INSTALL_GTEST OFF)
  set(BUILD_GMOCK ON)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/third_party/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  foreach(t gtest gtest_main gmock gmock_main)
    vx_quiet_target(${t})
  endforeach()
endif()

if(VX_BUILD_BENCH)
  vx_source_package(VX_BENCHMARK_DIR benchmark)
  set(BENCHMARK_ENABLE_TESTING OFF)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF)
  set(BENCHMARK_ENABLE_INSTALL OFF)
  set(BENCHMARK_ENABLE_WERROR OFF)
  set(BENCHMARK_ENABLE_LTO OFF)
  set(GIT_VERSION 0.0.0)  # Debian's sources read no git tags: the project()'s version is used
  # Its Windows code calls the narrow API by the generic names: built without UNICODE.
  get_directory_property(VX_OWN_DEFINITIONS COMPILE_DEFINITIONS)
  set(narrow ${VX_OWN_DEFINITIONS})
  list(REMOVE_ITEM narrow UNICODE _UNICODE)
  set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${narrow}")
  add_subdirectory(${VX_BENCHMARK_DIR} ${CMAKE_BINARY_DIR}/third_party/benchmark
                   EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${VX_OWN_DEFINITIONS}")
  vx_quiet_target(benchmark)
  vx_quiet_target(benchmark_main)
endif()

set_directory_properties(PROPERTIES COMPILE_OPTIONS "${VX_OWN_COMPILE_OPTIONS}")

# GDAL with PROJ and sqlite3, static libraries built for this target once per machine by
# scripts/gdal-windows/build.sh (which `install-deps.sh windows` runs) into a prefix in
# VX_WINDOWS_SOURCES that the sources and this toolchain name: GDAL::GDAL, from the
# GDALConfig.cmake installed there. VX_PROJ_DATA is the folder of PROJ's database.
set(VX_GDAL_RECIPE ${PROJECT_SOURCE_DIR}/scripts/gdal-windows)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VX_WINDOWS_SOURCES=${VX_WINDOWS_SOURCES}
          ${VX_GDAL_RECIPE}/build.sh prefix
  OUTPUT_VARIABLE VX_GDAL_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE recipe ${VX_GDAL_RECIPE}/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recipe} ${CMAKE_TOOLCHAIN_FILE})
if(NOT EXISTS ${VX_GDAL_PREFIX}/complete)
  message(FATAL_ERROR "GDAL is not built for this target in ${VX_GDAL_PREFIX}: run "
                      "scripts/install-deps.sh windows")
endif()
# A build folder configured before with another prefix forgets what it found in that one.
if(DEFINED CACHE{VX_GDAL_PREFIX_USED} AND NOT VX_GDAL_PREFIX_USED STREQUAL VX_GDAL_PREFIX)
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(var ${cached})
    string(FIND "$CACHE{${var}}" "${VX_GDAL_PREFIX_USED}" at)
    if(at GREATER -1)
      unset(${var} CACHE)
    endif()
  endforeach()
endif()
set(VX_GDAL_PREFIX_USED ${VX_GDAL_PREFIX} CACHE INTERNAL "The GDAL stack's prefix last configured")
list(APPEND CMAKE_FIND_ROOT_PATH ${VX_GDAL_PREFIX})
# GDAL's installed FindSQLite3.cmake calls cmake_push_check_state without including its module,
# and would take the Linux sqlite3's flags from pkg-config.
include(CMakePushCheckState)
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)
find_package(GDAL CONFIG REQUIRED)
set(VX_PROJ_DATA ${VX_GDAL_PREFIX}/share/proj)
