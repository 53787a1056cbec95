target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Texture.h ${CMAKE_CURRENT_LIST_DIR}/Texture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureAtlas.h ${CMAKE_CURRENT_LIST_DIR}/PictureAtlas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlyphAtlas.h ${CMAKE_CURRENT_LIST_DIR}/GlyphAtlas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Renderer.h ${CMAKE_CURRENT_LIST_DIR}/Renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Triangulator.h ${CMAKE_CURRENT_LIST_DIR}/Triangulator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShaderProgram.h ${CMAKE_CURRENT_LIST_DIR}/ShaderProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderTexture.h ${CMAKE_CURRENT_LIST_DIR}/RenderTexture.cpp)
