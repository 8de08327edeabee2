# The Windows installer, vxsearch-setup.exe in the build folder, made by NSIS's makensis from
# vxsearch-setup.nsi: the control, the host's server and vxhost.exe (stripped of their debug
# information), the picking cursor beside the control, the sample data and the sample scene.
# Built with the rest of the build where makensis is installed (the `windows` group of
# scripts/install-deps.sh); VX_INSTALLER names it then, and is empty otherwise.
set(VX_INSTALLER "")
find_program(VX_MAKENSIS makensis DOC "NSIS's compiler, which makes the Windows installer")
if(NOT VX_MAKENSIS OR NOT TARGET vx_win_cursor)
  message(STATUS "vxsearch-setup.exe is not built: it needs makensis (scripts/install-deps.sh "
                 "windows installs it) and the cursor tool's C++ compiler")
  return()
endif()

set(vx_stage ${CMAKE_BINARY_DIR}/installer)
set(vx_nsi ${CMAKE_CURRENT_LIST_DIR}/vxsearch-setup.nsi)
set(vx_scene ${PROJECT_SOURCE_DIR}/tests/windows/scenes/places.json)

# What the installer puts into its folder, in one list that both the install and the uninstall
# read: the stripped binaries from the stage, the rest as the tree has it.
set(vx_binaries vx_control vx_host_server vxhost)
set(vx_files ${CMAKE_BINARY_DIR}/cursor_m.cur ${VX_SAMPLE_DATA} ${vx_scene})
set(vx_file_list "")
foreach(target ${vx_binaries})
  list(APPEND vx_file_list ${vx_stage}/$<TARGET_FILE_NAME:${target}>)
endforeach()
list(APPEND vx_file_list ${vx_files})
set(vx_install "")
set(vx_remove "")
foreach(file ${vx_file_list})
  string(APPEND vx_install "  File \"${file}\"\n")
  string(REGEX REPLACE ".*/" "" name "${file}")
  string(APPEND vx_remove "  Delete \"$INSTDIR\\${name}\"\n")
endforeach()
get_filename_component(vx_scene_name ${vx_scene} NAME)
file(GENERATE OUTPUT ${vx_stage}/files.nsh CONTENT
"; Made by packaging/win/installer.cmake: the files of the install folder.
!define VX_CONTROL_FILE \"$<TARGET_FILE_NAME:vx_control>\"
!define VX_HOST_SERVER_FILE \"$<TARGET_FILE_NAME:vx_host_server>\"
!define VX_HOST_PROGRAM_FILE \"$<TARGET_FILE_NAME:vxhost>\"
!define VX_SAMPLE_SCENE \"${vx_scene_name}\"
!macro VxInstallFiles
${vx_install}!macroend
!macro VxRemoveFiles
${vx_remove}!macroend
")

set(VX_INSTALLER ${CMAKE_BINARY_DIR}/vxsearch-setup.exe)
set(vx_strip_commands "")
foreach(target ${vx_binaries})
  list(APPEND vx_strip_commands COMMAND ${CMAKE_STRIP} -o ${vx_stage}/$<TARGET_FILE_NAME:${target}>
       $<TARGET_FILE:${target}>)
endforeach()
add_custom_command(OUTPUT ${VX_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vx_stage}
  ${vx_strip_commands}
  COMMAND ${VX_MAKENSIS} -V2 $<$<BOOL:${VX_WERROR}>:-WX> -DVX_FILES=${vx_stage}/files.nsh
          -DVX_VERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
          -DVX_OUTFILE=${VX_INSTALLER} ${vx_nsi}
  DEPENDS ${vx_binaries} vx_win_cursor ${vx_files} ${vx_nsi} ${vx_stage}/files.nsh
  COMMENT "Making vxsearch-setup.exe"
  VERBATIM)
add_custom_target(vx_installer ALL DEPENDS ${VX_INSTALLER})
