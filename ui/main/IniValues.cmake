# The settings file's value conversions as a library of their own, so that their tests link
# them without the main window.
add_library(inivalues STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IniValues.h
  ${CMAKE_CURRENT_LIST_DIR}/IniValues.cpp
)
target_link_libraries(inivalues PUBLIC Qt6::Core mofune_includes PRIVATE mofune_warnings)
