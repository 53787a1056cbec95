# Simple audio engine: sound effects and one music stream on SDL2_mixer.
target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioEngine.h)

