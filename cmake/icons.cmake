# Every icon the app ships, drawn at build time from the one committed SVG.

set(ICON_SOURCE ${CMAKE_SOURCE_DIR}/config/icons/icon.svg)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PNG2ICNS png2icns REQUIRED)
find_program(IMAGEMAGICK convert REQUIRED)

set(ICON_PNGS)
foreach(icon IN ITEMS "32x32:32" "128x128:128" "128x128@2x:256")
  string(REPLACE ":" ";" parts ${icon})
  list(GET parts 0 name)
  list(GET parts 1 pixels)
  add_custom_command(
    OUTPUT ${ICON_DIR}/${name}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}
    COMMAND ${RSVG_CONVERT} --width=${pixels} --height=${pixels} --output=${ICON_DIR}/${name}.png ${ICON_SOURCE}
    DEPENDS ${ICON_SOURCE}
    VERBATIM)
  list(APPEND ICON_PNGS ${ICON_DIR}/${name}.png)
endforeach()

# The macOS and Windows containers, for the shells that will use them.
add_custom_command(
  OUTPUT ${ICON_DIR}/icon.icns
  COMMAND ${PNG2ICNS} ${ICON_DIR}/icon.icns ${ICON_PNGS}
  DEPENDS ${ICON_PNGS}
  VERBATIM)
add_custom_command(
  OUTPUT ${ICON_DIR}/icon.ico
  COMMAND ${IMAGEMAGICK} ${ICON_PNGS} ${ICON_DIR}/icon.ico
  DEPENDS ${ICON_PNGS}
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${ICON_PNGS} ${ICON_DIR}/icon.icns ${ICON_DIR}/icon.ico)
