# The Debian package: `cpack -G DEB` in the build folder (after building) makes
# qavimor_<version>_<arch>.deb with everything `cmake --install` puts in place under /usr.

install(FILES common/resources/qavimor-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME qavimor.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qavimor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0)
set(CPACK_PACKAGE_VENDOR "Qavimor")
set(CPACK_PACKAGE_CONTACT "Qavimor developers <qavimor@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Qavimor developers <qavimor@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack wraps the long description and puts the summary before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reminds you of anniversaries")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Qavimor 2.0 keeps birthdays, wedding days, name days and dates of events in collections (.qav files). \
A resident in the notification area watches the date and shows the anniversaries due within a preview \
window of days, with the days to go, weekday, age, zodiac sign and remark. Five cooperating programs: \
the tray resident, the controller, the output, the collector (the editor of collections) and the control centre.")
# The Qt libraries and the C++ runtime come from what the programs link. The suite's own two
# libraries lie in the package itself, beside the programs: dpkg-shlibdeps finds them through
# the programs' $ORIGIN run path, and is told where they are built in case it does not.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${QAV_INSTALL_FOLDER}")
# German button texts of Qt's own dialogs, the desktop's opener of the tips file, and Qt's
# Wayland plugin, so the programs run natively in a Wayland session (else through XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, qt6-wayland")
include(CPack)
