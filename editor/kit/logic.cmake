# The kit's Windows-free rules (time codes and the time-code edit's typing and stepping),
# built in every configuration so that their tests also run natively under ASan/UBSan.
add_library(rskit_logic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TimeCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeCodeModel.cpp
)
reelsmith_module_flags(rskit_logic)
target_include_directories(rskit_logic PUBLIC ${PROJECT_SOURCE_DIR})

add_executable(rskit_logic_tests ${CMAKE_CURRENT_LIST_DIR}/tests/logic/TimeCodeModel_test.cpp)
reelsmith_module_flags(rskit_logic_tests)
target_link_libraries(rskit_logic_tests PRIVATE rskit_logic gtest_main)
add_test(NAME rskit_logic_tests COMMAND rskit_logic_tests)
