# The desktop's backends: an SDL2 window and audio device, the tracker player
# over libxmp, PNG frames through libpng, the ffmpeg recorder and the POSIX
# terminal.
set(backend_sources
  music/player.cpp
  host/display_sdl.cpp
  host/overlay_font.cpp
  host/audio_sdl.cpp
  host/png_file.cpp
  host/recorder.cpp
  host/recorder_encoder.cpp
  host/recorder_files.cpp
  host/recorder_progress.cpp
  host/video_planes.cpp
  host/picture_scaler.cpp
  host/scale_taps.cpp
  host/terminal.cpp)

# What tests make these backends do.
set(backend_testing_sources host/audio_sdl_testing.cpp)

# The window scales a million pixels and more a picture: let the compiler
# vectorise it fully.
set_source_files_properties(host/picture_scaler.cpp host/video_planes.cpp PROPERTIES COMPILE_OPTIONS -O3)

function(link_backends target)
  target_link_libraries(${target} PRIVATE PkgConfig::SDL2 PkgConfig::XMP PNG::PNG PUBLIC Threads::Threads)

  # The song for the browser build, which has no tracker player: its heard
  # sound and the table of its ticks, rendered here by the play stream.
  add_executable(render_song music/render_song.cpp)
  target_link_libraries(render_song PRIVATE ${target})
endfunction()
