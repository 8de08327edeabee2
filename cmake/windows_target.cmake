# What the Windows build makes besides the panel core: the control's COM server (com/), the
# host's COM server (viewer/win/), the test programs run under wine and the benchmark.

option(VX_WIN_OWN_ENGINES
  "The control uses our own XML document and script engine instead of the platform's" OFF)

# widl reads the system's IDL files from wine's headers and stdole2.tlb from wine's libraries.
set(VX_WINE_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "wine's system IDL files")
set(VX_WINE_TLB_DIR /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH
    "Folder holding stdole2.tlb")
if(NOT EXISTS ${VX_WINE_IDL_DIR}/oaidl.idl)
  message(FATAL_ERROR "oaidl.idl missing in ${VX_WINE_IDL_DIR}: run scripts/install-deps.sh windows")
endif()
set(VX_IDL_OUT ${CMAKE_BINARY_DIR}/idl)
file(MAKE_DIRECTORY ${VX_IDL_OUT})

# vx_idl(IDL): compiles IDL with widl into NAME.h, NAME_i.c and NAME.tlb in VX_IDL_OUT.
function(vx_idl idl)
  get_filename_component(name ${idl} NAME_WE)
  add_custom_command(
    OUTPUT ${VX_IDL_OUT}/${name}.h ${VX_IDL_OUT}/${name}_i.c ${VX_IDL_OUT}/${name}.tlb
    COMMAND ${VX_WIDL} --win32 -I${VX_WINE_IDL_DIR} -L${VX_WINE_TLB_DIR}
            -h -H ${VX_IDL_OUT}/${name}.h -u -U ${VX_IDL_OUT}/${name}_i.c
            -t -T ${VX_IDL_OUT}/${name}.tlb ${idl}
    DEPENDS ${idl}
    COMMENT "Compiling ${name}.idl")
endfunction()
vx_idl(${PROJECT_SOURCE_DIR}/com/DIVuravoduvaVidiz.idl)
vx_idl(${PROJECT_SOURCE_DIR}/host/win/Kestrane.idl)
# The generated files as a target, for the targets of other folders that include them (a custom
# command's outputs are known only in the folder that adds it).
add_custom_target(vx_idl_files DEPENDS
  ${VX_IDL_OUT}/DIVuravoduvaVidiz.h ${VX_IDL_OUT}/DIVuravoduvaVidiz_i.c
  ${VX_IDL_OUT}/Kestrane.h ${VX_IDL_OUT}/Kestrane_i.c)

# The reference viewer's core without GDAL: its object tree, host objects, window, faults and
# scene files. What reads or writes through GDAL (the import, the shapefile plug-in and what
# only they use) stays out; this target has a plug-in of its own.
vx_sources(VX_VIEWER_CORE ${PROJECT_SOURCE_DIR}/viewer/tree/*.cpp
  ${PROJECT_SOURCE_DIR}/viewer/host/*.cpp ${PROJECT_SOURCE_DIR}/viewer/import/scene_file.cpp)
add_library(vx_viewer_core STATIC ${VX_VIEWER_CORE})
target_link_libraries(vx_viewer_core PUBLIC vx_host vx_platform nlohmann_json::nlohmann_json)

# The control library, DIVuravoduvaVidiz.ocx: the panel as an in-process COM server, with its
# type library as a resource.
vx_sources(VX_COM_SOURCES ${PROJECT_SOURCE_DIR}/com/*.cpp)
add_library(vx_control SHARED ${VX_COM_SOURCES} ${PROJECT_SOURCE_DIR}/com/DIVuravoduvaVidiz.rc
  ${PROJECT_SOURCE_DIR}/com/DIVuravoduvaVidiz.def
  ${VX_IDL_OUT}/DIVuravoduvaVidiz_i.c ${VX_IDL_OUT}/Kestrane_i.c)
set_source_files_properties(${PROJECT_SOURCE_DIR}/com/DIVuravoduvaVidiz.rc PROPERTIES
  OBJECT_DEPENDS ${VX_IDL_OUT}/DIVuravoduvaVidiz.tlb)
set_target_properties(vx_control PROPERTIES OUTPUT_NAME DIVuravoduvaVidiz PREFIX "" SUFFIX ".ocx")
target_include_directories(vx_control PRIVATE ${VX_IDL_OUT})
target_link_libraries(vx_control PRIVATE vx_panel vx_platform)
target_compile_definitions(vx_control PRIVATE VX_WIN_OWN_ENGINES=$<BOOL:${VX_WIN_OWN_ENGINES}>)

# The host's COM server, KestraneHost.dll: the reference viewer's core with scene files as its
# data, its type library as a resource, and the export plug-in.
vx_sources(VX_HOST_COM_SOURCES ${PROJECT_SOURCE_DIR}/viewer/win/*.cpp)
add_library(vx_host_server SHARED ${VX_HOST_COM_SOURCES} ${PROJECT_SOURCE_DIR}/viewer/win/Kestrane.rc
  ${PROJECT_SOURCE_DIR}/viewer/win/Kestrane.def ${VX_IDL_OUT}/Kestrane_i.c)
set_source_files_properties(${PROJECT_SOURCE_DIR}/viewer/win/Kestrane.rc PROPERTIES
  OBJECT_DEPENDS ${VX_IDL_OUT}/Kestrane.tlb)
set_target_properties(vx_host_server PROPERTIES OUTPUT_NAME KestraneHost PREFIX "")
target_include_directories(vx_host_server PRIVATE ${VX_IDL_OUT})
target_link_libraries(vx_host_server PRIVATE vx_viewer_core vx_platform)

# vxhost.exe, the host program that hosts the control in place beside its map window, and the
# options and the script language it shares with the Linux programs.
add_subdirectory(${PROJECT_SOURCE_DIR}/app/options ${CMAKE_BINARY_DIR}/app/options)
add_subdirectory(${PROJECT_SOURCE_DIR}/app/script ${CMAKE_BINARY_DIR}/app/script)
add_subdirectory(${PROJECT_SOURCE_DIR}/app/win ${CMAKE_BINARY_DIR}/app/win)

# The area picker's cursor file beside the control library, where the panel looks for it: drawn
# by the project's tool, built for the machine that builds (the tool only writes a file).
find_program(VX_HOST_CXX NAMES c++ g++ DOC "The C++ compiler of the building machine")
if(VX_HOST_CXX)
  set(VX_CURSOR_TOOL ${CMAKE_BINARY_DIR}/host-tools/make_cursor)
  add_custom_command(OUTPUT ${VX_CURSOR_TOOL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
    COMMAND ${VX_HOST_CXX} -std=c++20 -O1 -o ${VX_CURSOR_TOOL}
            ${PROJECT_SOURCE_DIR}/tools/make_cursor.cpp
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_cursor.cpp
    COMMENT "Building the cursor tool for this machine")
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/cursor_m.cur
    COMMAND ${VX_CURSOR_TOOL} ${CMAKE_BINARY_DIR}/cursor_m.cur
    DEPENDS ${VX_CURSOR_TOOL}
    COMMENT "Drawing cursor_m.cur beside the control")
  add_custom_target(vx_win_cursor ALL DEPENDS ${CMAKE_BINARY_DIR}/cursor_m.cur)
else()
  message(WARNING "No C++ compiler for this machine: cursor_m.cur is not drawn beside the .ocx")
endif()

# vxsearch-setup.exe, where makensis is installed.
include(${PROJECT_SOURCE_DIR}/packaging/win/installer.cmake)

# The script engines side by side on this target (reported, never a test).
if(VX_BUILD_BENCH)
  add_executable(bench_script_engines ${PROJECT_SOURCE_DIR}/bench/win/bench_script_engines.cpp)
  target_link_libraries(bench_script_engines PRIVATE benchmark::benchmark vx_panel vx_viewer_core
    vx_platform shlwapi)
  # The control hosted in place on 10^5 rows, as vxhost hosts it.
  add_executable(bench_hosted_panel ${PROJECT_SOURCE_DIR}/bench/win/bench_hosted_panel.cpp)
  target_link_libraries(bench_hosted_panel PRIVATE benchmark::benchmark vx_host_program)
  add_dependencies(bench_hosted_panel vx_control vx_host_server)
endif()

if(VX_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
