# kelvo_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [ENV <VAR=value...>])
# Builds one Qt Test executable into build/bin/tests and registers it with CTest.
# Tests labelled "gl" draw and need an X display (the Makefile provides one).
function(kelvo_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE KELVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=xcb" "QML_NO_TOUCH_COMPRESSION=1" "SDL_AUDIODRIVER=dummy" ${T_ENV})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 300)
    # The disk audio driver mixes in real time: alone, a busy machine cannot starve it of the time it measures.
    if("SDL_AUDIODRIVER=disk" IN_LIST T_ENV)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()
