# The Debian package `cpack` (./build.sh package) builds from this tree's
# install rules. Its version is the one project() names.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kx-dsp-audio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KX DSP Audio")
set(CPACK_PACKAGE_CONTACT "KX DSP Audio developers <dev@kxdspaudio.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for the ${KX_MODEL_NAME} car-audio amplifier")
# Kept in lines of the width Debian's control files use.
set(CPACK_PACKAGE_DESCRIPTION [=[
Connects to the amplifier over USB, reads back every setting and tunes its
eight outputs: gains, delays, crossovers and a 31-band equaliser, input
routing, scenes stored in the amplifier, profile files and firmware update.
A simulated amplifier (--demo) lets it run without the hardware.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The skin's layouts name DejaVu Sans; its Chinese texts want a CJK font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The udev rule's folder was chosen from the prefix at configure time, so a
# package is only right from a tree configured for /usr.
set(CPACK_KX_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cpack_check.cmake)

include(CPack)
