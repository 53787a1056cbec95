kelvo_add_test(tst_sprites_batch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sprites_batch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_render_support.h LIBS kelvoengine LABELS gl)
