# The browser build: configured by the web preset with emscripten's toolchain.
# The demo's own folders build as they are; the platform builds with the
# page's backends (platform/CMakeLists.txt). Three programs run at build
# time, so they come from the native build named by RETRACE_NATIVE_BUILD: the
# asset embedder, render_song, the play stream that renders the song, and the
# demo itself, whose frames the site's pictures are and whose timeline the
# page's timeline bar draws.
set(RETRACE_NATIVE_BUILD "" CACHE PATH "The native build whose embed_files, render_song and retrace the build runs")
set(native_embed ${RETRACE_NATIVE_BUILD}/tools/embed/embed_files)
set(native_render ${RETRACE_NATIVE_BUILD}/platform/render_song)
set(native_retrace ${RETRACE_NATIVE_BUILD}/retrace)
if(NOT EXISTS ${native_embed} OR NOT EXISTS ${native_render} OR NOT EXISTS ${native_retrace})
  message(FATAL_ERROR "The browser build runs the native build's embed_files, render_song and retrace: build "
                      "them first (cmake --build --preset release --target embed_files render_song retrace), "
                      "then set RETRACE_NATIVE_BUILD")
endif()
# The hot loops' lane types run on wasm SIMD, which gives the same bits as
# their plain forms (the digests say so) in a third of the time.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/libcxx_compat.h" -msimd128)
add_executable(embed_files IMPORTED)
set_target_properties(embed_files PROPERTIES IMPORTED_LOCATION ${native_embed})

set(RETRACE_BACKENDS browser)  # platform/backends_browser.cmake
foreach(dir assets platform image engine shell scenes demo)
  add_subdirectory(${dir})
endforeach()

# retrace.js and retrace.wasm: a factory, createRetrace(settings), that makes
# one run of the demo with settings.arguments as its command line and
# settings.host as the page (platform/host/page_library.js). The demo's
# waits yield to the browser through Asyncify: the page's one thread runs
# the demo, its canvas and its audio (a worker would need shared memory,
# which a static server that sends no isolation headers does not give).
add_executable(retrace $<TARGET_OBJECTS:retrace_startup>)
target_link_libraries(retrace PRIVATE retrace_demo)
target_link_options(retrace PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createRetrace -sENVIRONMENT=web,node
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['page_wait_frame','page_wait_key','page_song_play']"
  -sASYNCIFY_STACK_SIZE=65536
  -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8MB
  "-sEXPORTED_RUNTIME_METHODS=['FS']")

# The site: the page, its scripts, the build, and the song rendered by the
# native build's play stream, compressed in parts by ffmpeg (Opus, which
# every current browser decodes).
set(site ${CMAKE_BINARY_DIR}/site)
set(song_wav ${CMAKE_BINARY_DIR}/vq-ru8r.wav)
find_program(FFMPEG ffmpeg REQUIRED)  # encode_song.sh runs it
add_custom_command(
  OUTPUT ${site}/vq-ru8r.ticks ${site}/vq-ru8r.song.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${native_render} ${PROJECT_SOURCE_DIR}/vq-ru8r.xm ${song_wav} ${site}/vq-ru8r.ticks
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/encode_song.sh ${song_wav} ${site} vq-ru8r
  DEPENDS ${native_render} ${PROJECT_SOURCE_DIR}/vq-ru8r.xm ${CMAKE_CURRENT_LIST_DIR}/encode_song.sh
  COMMENT "Rendering the song for the site")
# The still the page opens on and the preview of a link to it, from the
# native build's frames.
add_custom_command(
  OUTPUT ${site}/poster.png ${site}/card.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make_stills.sh ${native_retrace} ${PROJECT_SOURCE_DIR}/vq-ru8r.xm ${site}
  DEPENDS ${native_retrace} ${PROJECT_SOURCE_DIR}/vq-ru8r.xm ${CMAKE_CURRENT_LIST_DIR}/make_stills.sh
  COMMENT "Taking the site's pictures from the demo's frames")
# The scenes' names and ticks for the page's timeline bar, from the native
# build's own timeline.
find_program(NODE node REQUIRED)
add_custom_command(
  OUTPUT ${site}/timeline.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/make_timeline.js ${native_retrace} ${PROJECT_SOURCE_DIR}/vq-ru8r.xm
          ${site}/timeline.json
  DEPENDS ${native_retrace} ${PROJECT_SOURCE_DIR}/vq-ru8r.xm ${CMAKE_CURRENT_LIST_DIR}/make_timeline.js
  COMMENT "Writing the site's timeline from the demo's")
# Then the list of the site's files and their compressed copies
# (pack_site.js), made again whenever the site is put together.
set(page_files index.html player.css page.js player.js picture_view.js loading.js offline.js service_worker.js
    headless_host.js timeline_bar.js timeline_bar.css)
list(TRANSFORM page_files PREPEND ${CMAKE_CURRENT_LIST_DIR}/ OUTPUT_VARIABLE page_sources)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_sources} $<TARGET_FILE_DIR:retrace>/retrace.js
          $<TARGET_FILE_DIR:retrace>/retrace.wasm ${site}
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/pack_site.js ${site}
  DEPENDS retrace ${page_sources} ${CMAKE_CURRENT_LIST_DIR}/pack_site.js ${site}/vq-ru8r.ticks
          ${site}/vq-ru8r.song.json ${site}/poster.png ${site}/card.png ${site}/timeline.json
  COMMENT "Putting the site together in ${site}")
