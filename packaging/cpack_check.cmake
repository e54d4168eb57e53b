# Read by cpack before it installs anything into its staging folder.
if(NOT CPACK_KX_INSTALL_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR "this build tree installs into ${CPACK_KX_INSTALL_PREFIX}, the package into "
    "${CPACK_PACKAGING_INSTALL_PREFIX}: configure a tree with -DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX} "
    "(./build.sh package does)")
endif()
