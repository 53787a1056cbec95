# Simple audio engine: sound effects and one music stream on SDL2_mixer.
include_guard(GLOBAL)

target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioEngine.h)

# The engine calls SDL itself (audio subsystem, driver hints), and SDL2_mixer's target does not
# bring SDL along. Global, because everything linking the engine needs to see the target.
find_package(SDL2 REQUIRED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_GLOBAL TRUE)
target_link_libraries(kelvoengine PUBLIC SDL2::SDL2)
