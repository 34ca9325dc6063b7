# The browser's backends: the page's canvas, Web Audio and text screen
# (page_library.js), and the song rendered ahead of time in place of the
# tracker player.
set(backend_sources
  music/player_web.cpp
  host/display_web.cpp
  host/audio_web.cpp
  host/terminal_web.cpp
  host/png_file_web.cpp
  host/recorder_web.cpp)

function(link_backends target)
  set(page_library ${CMAKE_CURRENT_SOURCE_DIR}/host/page_library.js)
  target_link_options(${target} INTERFACE "SHELL:--js-library ${page_library}")
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${page_library})
endfunction()
