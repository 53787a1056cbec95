# kelvo_add_game(<target> [GAME_DIR <folder>])
# A program of its own for the game in <folder> (default: the current source folder): the Kelvo runner with the
# game's qml/ folder built into its resources, so `<target>` plays the game and takes the runner's options
# (--headless, --frames N, --screenshot FILE.png, ...). The program is installed into the binary folder.
set(_KELVO_GAME_MAIN_IN ${CMAKE_CURRENT_LIST_DIR}/KelvoGameMain.cpp.in)

function(kelvo_add_game target)
    cmake_parse_arguments(GAME "" "GAME_DIR" "" ${ARGN})
    if(NOT GAME_GAME_DIR)
        set(GAME_GAME_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    get_filename_component(GAME_GAME_DIR ${GAME_GAME_DIR} ABSOLUTE)
    if(NOT EXISTS ${GAME_GAME_DIR}/qml/main.qml)
        message(FATAL_ERROR "kelvo_add_game: ${GAME_GAME_DIR} has no qml/main.qml")
    endif()
    file(GLOB_RECURSE game_files CONFIGURE_DEPENDS ${GAME_GAME_DIR}/qml/*)

    set(main_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_main.cpp)
    configure_file(${_KELVO_GAME_MAIN_IN} ${main_source} @ONLY)
    add_executable(${target} ${main_source})
    qt_add_resources(${target} ${target}_documents PREFIX / BASE ${GAME_GAME_DIR} FILES ${game_files})
    target_link_libraries(${target} PRIVATE Kelvo::runner)
    # Installed, the game still finds Kelvo's shared libraries wherever Kelvo itself was installed.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH_USE_LINK_PATH TRUE)
    include(GNUInstallDirs)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
