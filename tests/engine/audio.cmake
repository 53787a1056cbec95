set(_audio_tools ${CMAKE_CURRENT_LIST_DIR}/../audio/AudioTestTools.h ${CMAKE_CURRENT_LIST_DIR}/../audio/data/sounds.qrc)

kelvo_add_test(tst_audio_engine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_audio_engine.cpp ${_audio_tools}
    LIBS kelvoengine)

# The disk driver writes the mixed output to a file in real time.
kelvo_add_test(tst_audio_output
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_audio_output.cpp ${_audio_tools}
    LIBS kelvoengine
    ENV SDL_AUDIODRIVER=disk)

# A driver that does not exist stands for a machine without any audio device.
kelvo_add_test(tst_audio_nodevice
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_audio_nodevice.cpp ${_audio_tools}
    LIBS kelvoengine
    ENV SDL_AUDIODRIVER=nosuchdriver)
