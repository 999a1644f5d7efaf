# The one place that tells which system the program is built for. Per-system files are named for
# the system they serve (Name_win.cpp, Name_unix.cpp, Name_x11.cpp, Name_qt.cpp); the targets pick
# them through these suffixes:
#   MOFUNE_SYSTEM         the window system: win (Win32), x11 (X11 through xcb) or qt (only what
#                         Qt itself offers, e.g. a Unix without the xcb headers)
#   MOFUNE_OS_SUFFIX      the operating system's own calls (signals, files, fonts, line ends):
#                         win or unix
#   MOFUNE_NATIVE_SUFFIX  Win32's own service where it has one, Qt's portable one elsewhere
#                         (the shell, the CP932 tables): win or qt
#   MOFUNE_SYSTEM_INCLUDE_DIRS, MOFUNE_SYSTEM_LIBRARIES  what the per-system files build against
if(WIN32)
  set(MOFUNE_SYSTEM win)
  set(MOFUNE_OS_SUFFIX win)
  set(MOFUNE_NATIVE_SUFFIX win)
  set(MOFUNE_SYSTEM_INCLUDE_DIRS "")
  set(MOFUNE_SYSTEM_LIBRARIES user32 shell32 advapi32)
elseif(UNIX)
  set(MOFUNE_OS_SUFFIX unix)
  set(MOFUNE_NATIVE_SUFFIX qt)
  find_library(MOFUNE_XCB_LIBRARY xcb)
  find_path(MOFUNE_XCB_INCLUDE xcb/xcb.h)
  if(NOT APPLE AND MOFUNE_XCB_LIBRARY AND MOFUNE_XCB_INCLUDE)
    set(MOFUNE_SYSTEM x11)
    set(MOFUNE_SYSTEM_INCLUDE_DIRS ${MOFUNE_XCB_INCLUDE})
    set(MOFUNE_SYSTEM_LIBRARIES ${MOFUNE_XCB_LIBRARY})
  else()
    set(MOFUNE_SYSTEM qt)
    set(MOFUNE_SYSTEM_INCLUDE_DIRS "")
    set(MOFUNE_SYSTEM_LIBRARIES "")
  endif()
  # The forms' fonts are looked up by every name fontconfig has for them (Qt lists one a family).
  find_package(Fontconfig REQUIRED)
  list(APPEND MOFUNE_SYSTEM_LIBRARIES Fontconfig::Fontconfig)
else()
  message(FATAL_ERROR "No per-system files for ${CMAKE_SYSTEM_NAME}")
endif()
