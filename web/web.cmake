# The browser build: configured by the web preset with emscripten's toolchain.
# The demo's own folders build as they are; the platform builds with the
# page's backends (platform/web.cmake). The asset embedder runs at build
# time, so it comes from the native build named by RETRACE_NATIVE_BUILD.
set(RETRACE_NATIVE_BUILD "" CACHE PATH "The native build whose embed_files tool embeds the assets")
set(native_embed ${RETRACE_NATIVE_BUILD}/tools/embed/embed_files)
if(NOT EXISTS ${native_embed})
  message(FATAL_ERROR "The browser build runs the native build's embed_files: build it first "
                      "(cmake --build --preset release --target embed_files), then set RETRACE_NATIVE_BUILD")
endif()
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/libcxx_compat.h")
add_executable(embed_files IMPORTED)
set_target_properties(embed_files PROPERTIES IMPORTED_LOCATION ${native_embed})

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
