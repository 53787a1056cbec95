# Sprite batching: many sprites of one texture drawn from an atlas in one pass.
target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SpriteBatchNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpriteBatchNode.h)
