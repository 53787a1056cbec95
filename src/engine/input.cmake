# The accelerometer and the text input the host feeds.
target_sources(kelvoengine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Accelerometer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Accelerometer.h
    ${CMAKE_CURRENT_LIST_DIR}/AccelerometerDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/InputMethod.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputMethod.h
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldTTF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldTTF.h
)
