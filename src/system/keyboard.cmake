add_library(talvo_keyboard STATIC ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/keyboard_bios.cpp)
target_include_directories(talvo_keyboard PUBLIC ${CMAKE_CURRENT_LIST_DIR})
