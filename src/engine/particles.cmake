# The quad particle system: emitters drawn in one pass each.
target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/QuadParticleSystem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuadParticleSystem.h)
