# Where `cmake --install` puts things; known before the targets and tests that name these places are made.
# Beside Qt's own modules, so that qmllint, qmlls and Qt Creator find Kelvo without an extra import path.
execute_process(COMMAND qtpaths6 --query QT_INSTALL_QML OUTPUT_VARIABLE _qt_qml_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND qtpaths6 --query QT_INSTALL_PREFIX OUTPUT_VARIABLE _qt_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
if(_qt_qml_dir AND _qt_prefix)
    file(RELATIVE_PATH _qt_qml_relative ${_qt_prefix} ${_qt_qml_dir})
else()
    set(_qt_qml_relative ${CMAKE_INSTALL_LIBDIR}/qt6/qml)
endif()
set(KELVO_INSTALL_QMLDIR ${_qt_qml_relative} CACHE STRING "Where the QML module descriptions are installed")
set(KELVO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvo)
