# The desktop app: the GTK shell around the core, with the page compiled in.

pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
find_program(NPM npm REQUIRED)

include(cmake/icons.cmake)

# Build-time helpers.
add_executable(embed_assets tools/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)
add_executable(render_window_icon tools/render_window_icon.cpp)
target_link_libraries(render_window_icon PRIVATE PkgConfig::RSVG)

# The page, built by Vite into the build tree.
set(PAGE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/web)
set(PAGE_DIST_DIR ${CMAKE_BINARY_DIR}/page)
file(GLOB_RECURSE PAGE_SOURCES CONFIGURE_DEPENDS
  ${PAGE_SOURCE_DIR}/src/*
  ${PAGE_SOURCE_DIR}/public/*)
add_custom_command(
  OUTPUT ${PAGE_DIST_DIR}/index.html
  COMMAND ${NPM} run --silent build -- --outDir ${PAGE_DIST_DIR} --emptyOutDir
  WORKING_DIRECTORY ${PAGE_SOURCE_DIR}
  DEPENDS ${PAGE_SOURCES}
    ${PAGE_SOURCE_DIR}/index.html
    ${PAGE_SOURCE_DIR}/package.json
    ${PAGE_SOURCE_DIR}/package-lock.json
    ${PAGE_SOURCE_DIR}/vite.config.ts
    ${PAGE_SOURCE_DIR}/first_screen_plugin.ts
    ${PAGE_SOURCE_DIR}/tsconfig.json
  COMMENT "Building the page"
  VERBATIM)

set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED_DIR})
add_custom_command(
  OUTPUT ${GENERATED_DIR}/page_assets.cpp
  COMMAND embed_assets ${PAGE_DIST_DIR} ${GENERATED_DIR}/page_assets.cpp
  DEPENDS embed_assets ${PAGE_DIST_DIR}/index.html
  COMMENT "Compiling the page into the program"
  VERBATIM)
add_custom_command(
  OUTPUT ${GENERATED_DIR}/window_icon.cpp
  COMMAND render_window_icon ${ICON_SOURCE} ${GENERATED_DIR}/window_icon.cpp
  DEPENDS render_window_icon ${ICON_SOURCE}
  COMMENT "Rendering the window icon"
  VERBATIM)
# Made while building, so kept out of the batches, which clang-tidy reads from a tree never built.
set_source_files_properties(${GENERATED_DIR}/page_assets.cpp ${GENERATED_DIR}/window_icon.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

add_executable(quillnest
  src/main.cpp
  src/app/run.cpp
  src/platform/gtk/shell.cpp
  src/platform/gtk/main_window.cpp
  src/platform/gtk/session_lock.cpp
  src/platform/gtk/page_scheme.cpp
  src/platform/gtk/page_zoom.cpp
  src/platform/gtk/printing.cpp
  src/platform/gtk/pdf_book.cpp
  src/platform/gtk/pdf_print.cpp
  src/platform/gtk/zoom_keys.cpp
  src/platform/gtk/bridge.cpp
  src/platform/gtk/command_runner.cpp
  src/platform/gtk/navigation.cpp
  src/platform/gtk/downloads.cpp
  src/platform/gtk/native_chooser.cpp
  src/platform/gtk/window_choosers.cpp
  src/platform/gtk/page_reply.cpp
  src/platform/gtk/sync_scheduler.cpp
  src/platform/gtk/daily_reminder.cpp
  src/platform/gtk/login_start.cpp
  src/platform/gtk/recovery_dialog.cpp
  ${GENERATED_DIR}/page_assets.cpp
  ${GENERATED_DIR}/window_icon.cpp)
target_include_directories(quillnest PRIVATE config)
target_link_libraries(quillnest PRIVATE quillnest_core PkgConfig::WEBKIT PkgConfig::BROTLI quillnest_flags)

include(cmake/install.cmake)
include(cmake/package.cmake)
