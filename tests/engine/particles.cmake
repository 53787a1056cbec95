# The quad particle system's emission and life; no GL needed.
kelvo_add_test(tst_particles_system SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_particles_system.cpp LIBS kelvoengine)
