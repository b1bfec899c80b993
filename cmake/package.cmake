# `make package`: a Debian package of the installed files, its library dependencies worked out
# from the binaries by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillnest)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Corvalee)
set(CPACK_PACKAGE_CONTACT "Corvalee <corvalee@tessaloft.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Inkmoss - 每日记录支持全文搜索")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Inkmoss is a password-locked desktop diary for one person. Entries keep a\ntitle, the day's story, a mood, the weather and tags, and can be searched by\nany word. Everything stays in one SQLite file in the user's data directory.\n\nThe package holds the desktop app (GTK 3 and WebKitGTK) and quillnest-cli, a\nJSON Lines interface to the same diary.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page names these fonts for Chinese text and colour emoji; imports of other journals read
# the time zones of the system's database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-noto-color-emoji, tzdata")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 2)
include(CPack)
