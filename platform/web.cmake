# The platform of the browser build: the port, the machine and the kit as on
# the desktop, with the page's backends under them and the rendered song in
# place of the tracker player.
add_library(retrace_platform STATIC
  port/port.cpp
  port/options.cpp
  port/scene_records.cpp
  port/digest.cpp
  port/frame_capture.cpp
  dos/memory.cpp
  dos/interrupts.cpp
  dos/keyboard.cpp
  video/adapter.cpp
  music/kit.cpp
  music/player_web.cpp
  music/song_table.cpp
  music/timer.cpp
  music/setup_dialog.cpp
  music/xm_layout.cpp
  host/display_headless.cpp
  host/display_web.cpp
  host/audio_web.cpp
  host/terminal_web.cpp
  host/png_file_web.cpp
  host/recorder_web.cpp)
target_include_directories(retrace_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_options(retrace_platform INTERFACE "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/host/page_library.js")
set_property(TARGET retrace_platform APPEND PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/page_library.js)

add_library(retrace_startup OBJECT port/main.cpp)
target_include_directories(retrace_startup PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(retrace_startup PRIVATE RETRACE_VERSION="${PROJECT_VERSION}")
