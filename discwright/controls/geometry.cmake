# The Windows-free geometry and state machines of the skinned frame, header, label and
# proportion bar: every build, tested natively and under Wine (discwright/tests/geometry).
target_sources(discwright_logic PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FrameGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeaderGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LabelLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProportionBarLayout.cpp)
