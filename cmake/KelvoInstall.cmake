# `cmake --install`: the libraries (shared, the module's compiled documents inside), the runner, the headers a
# game's own code includes, the QML module's descriptions for tools, and the package find_package(Kelvo) reads.
include(CMakePackageConfigHelpers)

set_target_properties(kelvoengine PROPERTIES EXPORT_NAME engine)
set_target_properties(kelvohost PROPERTIES EXPORT_NAME host)
set_target_properties(kelvocore PROPERTIES EXPORT_NAME core)
set_target_properties(kelvorunner PROPERTIES EXPORT_NAME runner)
get_property(_kelvo_qml_targets GLOBAL PROPERTY KELVO_QML_OUTPUT_TARGETS)
install(TARGETS kelvoengine kelvohost kelvocore kelvo kelvorunner ${_kelvo_qml_targets}
    EXPORT KelvoTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/kelvo-objects)
install(TARGETS kelvo-runner RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo
    FILES_MATCHING PATTERN "*.h" PATTERN "qml" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/tools/kelvo/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo/runner
    FILES_MATCHING PATTERN "*.h" PATTERN "template" EXCLUDE)

get_property(_kelvo_qml_build_dir GLOBAL PROPERTY KELVO_QML_MODULE_BINARY_DIR)
install(FILES ${_kelvo_qml_build_dir}/qmldir ${_kelvo_qml_build_dir}/kelvo.qmltypes
    DESTINATION ${KELVO_INSTALL_QMLDIR}/Kelvo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/qml/Kelvo/ DESTINATION ${KELVO_INSTALL_QMLDIR}/Kelvo
    PATTERN "CMakeLists.txt" EXCLUDE)
install(FILES ${_kelvo_qml_build_dir}/../Box2D/qmldir ${_kelvo_qml_build_dir}/../Box2D/box2d.qmltypes
    DESTINATION ${KELVO_INSTALL_QMLDIR}/Box2D)

install(EXPORT KelvoTargets NAMESPACE Kelvo:: DESTINATION ${KELVO_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KelvoConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KelvoConfig.cmake INSTALL_DESTINATION ${KELVO_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelvoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelvoConfig.cmake ${CMAKE_BINARY_DIR}/KelvoConfigVersion.cmake
    ${CMAKE_SOURCE_DIR}/cmake/KelvoGame.cmake ${CMAKE_SOURCE_DIR}/cmake/KelvoGameMain.cpp.in
    DESTINATION ${KELVO_INSTALL_CMAKEDIR})
