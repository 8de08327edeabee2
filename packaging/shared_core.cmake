# The code both programs share: the platform pieces, the panel and the reference viewer.
#
# vx_core is what the programs' own libraries (vx_cli_lib, vx_qt_lib) link. A target marked by
# vx_use_shared_core() (the two programs, on Linux) gets that code from one shared library,
# libvxsearch.so, made of the very objects of the static libraries; every other target (tests,
# benchmarks, fuzzers) links the static libraries. The panel looks for its cursor file beside
# the loaded file that holds its code, so the cursor is drawn beside the library in the build
# and installed beside it, in a private folder that the installed programs' RUNPATH names.

# Where the library and the cursor are installed, below the prefix.
set(VX_INSTALL_PRIVATE_LIBDIR lib/vxsearch)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VX_INSTALL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/vxsearch)
endif()

# vx_use_shared_core(TARGET): the program TARGET links the shared library (when there is one)
# and, once installed in bin/, finds it in the private folder.
function(vx_use_shared_core target)
  if(VX_SHARED_CORE)
    set_target_properties(${target} PROPERTIES VX_SHARED_CORE ON
      INSTALL_RPATH "\$ORIGIN/../${VX_INSTALL_PRIVATE_LIBDIR}")
    # All symbols bound at start, so that the loader can make the whole GOT read-only.
    target_link_options(${target} PRIVATE -Wl,-z,now)
  endif()
endfunction()

add_library(vx_core INTERFACE)
if(NOT VX_SHARED_CORE)
  target_link_libraries(vx_core INTERFACE vx_panel vx_viewer)
  return()
endif()

set(vx_core_static vx_platform vx_panel vx_viewer)
# Position-independent, so that the same objects make the shared library; without semantic
# interposition, so that calls inside them are inlined and bound as in a program.
set_target_properties(${vx_core_static} PROPERTIES POSITION_INDEPENDENT_CODE ON)
foreach(lib IN LISTS vx_core_static)
  target_compile_options(${lib} PRIVATE -fno-semantic-interposition)
endforeach()

add_library(vx_core_shared SHARED
  $<TARGET_OBJECTS:vx_platform> $<TARGET_OBJECTS:vx_panel> $<TARGET_OBJECTS:vx_viewer>)
set_target_properties(vx_core_shared PROPERTIES OUTPUT_NAME vxsearch)
target_link_options(vx_core_shared PRIVATE -Wl,-z,now)
# What those objects use from outside the project (GDAL, pugixml, ...), read from the
# static libraries so that the two cannot disagree.
set(vx_core_external)
foreach(lib IN LISTS vx_core_static)
  get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
  if(deps)
    list(APPEND vx_core_external ${deps})
  endif()
endforeach()
list(FILTER vx_core_external EXCLUDE REGEX "^(\\$<LINK_ONLY:)?(vx_platform|vx_panel|vx_viewer|vx_host)>?$")
list(REMOVE_DUPLICATES vx_core_external)
target_link_libraries(vx_core_shared PUBLIC ${vx_core_external})

vx_cursor_beside_binaries()
add_dependencies(vx_core_shared ${VX_CURSOR_TARGET})
install(TARGETS vx_core_shared LIBRARY DESTINATION ${VX_INSTALL_PRIVATE_LIBDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cursor_m.cur DESTINATION ${VX_INSTALL_PRIVATE_LIBDIR})

set(vx_shared "$<BOOL:$<TARGET_PROPERTY:VX_SHARED_CORE>>")
target_link_libraries(vx_core INTERFACE
  "$<${vx_shared}:vx_core_shared>"
  "$<$<NOT:${vx_shared}>:vx_panel>" "$<$<NOT:${vx_shared}>:vx_viewer>")
