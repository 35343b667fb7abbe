# The Debian package of the native saver: `cmake --build build/native
# --target package` makes imagesaver_VERSION_ARCH.deb of what the install
# rules put under /usr (the hack, its description, the MPEG library in a
# folder of its own, the manual page, the copyright file). Its dependencies
# are what dpkg-shlibdeps finds the programs and the library linked to.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME imagesaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The ImageSaver developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture slideshow screen saver with animated transitions")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Shows the pictures of a folder and its subfolders one after another,\n"
    "each brought on by one of 127 animated transitions, with captions and\n"
    "background music if asked. It runs standing alone or as an xscreensaver\n"
    "hack, and also shows savers built for ImageSaver from their settings\n"
    "files.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
