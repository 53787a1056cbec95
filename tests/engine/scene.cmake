# Scene-graph tests: node tree, actions, scheduling, caches and labels. None of them needs GL.
foreach(suite node actions director resources label)
    kelvo_add_test(tst_scene_${suite} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scene_${suite}.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_scene_support.h LIBS kelvoengine)
    target_compile_definitions(tst_scene_${suite} PRIVATE SCENE_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/scene_fixtures")
endforeach()
qt_add_resources(tst_scene_resources scene_fixtures PREFIX / BASE ${CMAKE_CURRENT_LIST_DIR}
    FILES ${CMAKE_CURRENT_LIST_DIR}/scene_fixtures/hello.txt ${CMAKE_CURRENT_LIST_DIR}/scene_fixtures/quad_alpha.png)
qt_add_resources(tst_scene_label label_fonts PREFIX / BASE ${CMAKE_CURRENT_LIST_DIR}
    FILES ${CMAKE_CURRENT_LIST_DIR}/scene_fixtures/not_a_font.ttf)
