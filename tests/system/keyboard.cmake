add_executable(keyboard_tests ${CMAKE_CURRENT_LIST_DIR}/test_keyboard.cpp)
target_link_libraries(keyboard_tests PRIVATE talvo_keyboard GTest::gtest_main)
gtest_discover_tests(keyboard_tests DISCOVERY_TIMEOUT 30)
