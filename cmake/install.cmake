# What `cmake --install` puts where a Linux desktop looks for it.

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(APP_ID cn.tessaloft.quillnest)

install(TARGETS quillnest quillnest-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Found by the programs relative to themselves (`installed_decoder_program`).
install(TARGETS quillnest-photo-decoder RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quillnest)
install(FILES packaging/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(HICOLOR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${ICON_DIR}/32x32.png DESTINATION ${HICOLOR}/32x32/apps RENAME ${APP_ID}.png)
install(FILES ${ICON_DIR}/128x128.png DESTINATION ${HICOLOR}/128x128/apps RENAME ${APP_ID}.png)
install(FILES ${ICON_DIR}/128x128@2x.png DESTINATION ${HICOLOR}/256x256/apps RENAME ${APP_ID}.png)
install(FILES ${ICON_SOURCE} DESTINATION ${HICOLOR}/scalable/apps RENAME ${APP_ID}.svg)

# Manual pages and the changelog go in compressed, reproducibly (no name, no time stamp).
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(COMPRESSED)
foreach(file IN ITEMS quillnest.1 quillnest-cli.1 changelog)
  add_custom_command(
    OUTPUT ${PACKAGING_OUT}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_OUT}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${CMAKE_SOURCE_DIR}/packaging/${file} ${PACKAGING_OUT}/${file}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${file}
    VERBATIM)
  list(APPEND COMPRESSED ${PACKAGING_OUT}/${file}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${COMPRESSED})
install(FILES ${PACKAGING_OUT}/quillnest.1.gz ${PACKAGING_OUT}/quillnest-cli.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
