target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FrameProfiler.h ${CMAKE_CURRENT_LIST_DIR}/FrameProfiler.cpp)
