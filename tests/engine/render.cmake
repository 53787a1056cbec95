kelvo_add_test(tst_render_renderer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_render_renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_render_support.h LIBS kelvoengine LABELS gl)
kelvo_add_test(tst_render_nodes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_render_nodes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_render_support.h LIBS kelvoengine LABELS gl)
kelvo_add_test(tst_render_triangulator SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_render_triangulator.cpp LIBS kelvoengine)
kelvo_add_test(tst_render_picturenode SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_render_picturenode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_render_support.h LIBS kelvoengine LABELS gl)
kelvo_add_test(tst_render_projection SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_render_projection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_render_support.h LIBS kelvoengine LABELS gl)
