# Scene-graph tests: node tree, actions, scheduling, caches and labels. None of them needs GL.
foreach(suite node)
    kelvo_add_test(tst_scene_${suite} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scene_${suite}.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_scene_support.h LIBS kelvoengine)
endforeach()
