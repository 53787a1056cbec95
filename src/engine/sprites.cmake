# Sprite batching: many sprites of one texture drawn from an atlas in one pass.
target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SpriteBatchNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpriteBatchNode.h)
# Nine-part pictures (border images).
target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/NinePatchNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NinePatchNode.h)
