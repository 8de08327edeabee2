# Prints the versions of the compilers the toolchain file TOOLCHAIN names:
#   cmake -DTOOLCHAIN=FILE -P compilers.cmake
include(${TOOLCHAIN})
foreach(compiler ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER})
  execute_process(COMMAND ${compiler} --version OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
  message("${compiler}: ${version}")
endforeach()
