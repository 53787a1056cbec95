# `make package` (cpack): a Debian package of the installed tree. The shared-library dependencies of the runner
# and of Kelvo's libraries are found by dpkg-shlibdeps; the QML modules they load at run time and the development
# packages a game's own build needs (the CMake package finds them) are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "Kelvo")
set(CPACK_PACKAGE_CONTACT "Kelvo developers <kelvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D game engine for QML games: runner, QML module and development files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick-localstorage, libqt6sql6-sqlite, qt6-base-dev, qt6-base-private-dev, qt6-declarative-dev, qt6-declarative-private-dev, libqt6opengl6-dev, libbox2d-dev, libsdl2-mixer-dev, libssl-dev, zlib1g-dev, libminizip-dev, qt6-sensors-dev, libgstreamer1.0-dev, libgstreamer-plugins-base1.0-dev, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, pkg-config")
include(CPack)
