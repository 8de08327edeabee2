# Included after each project() of the stack's builds (CMAKE_PROJECT_INCLUDE): the libraries
# already installed into the stack's prefix are searched there, beside the cross-compiler's own.
if(NOT VX_GDAL_PREFIX IN_LIST CMAKE_FIND_ROOT_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VX_GDAL_PREFIX})
endif()
