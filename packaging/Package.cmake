# Installation and the Debian package ("make package", CPack).
#
# Installed under /usr: the program and its commands in bin, skin files in
# share/qinghe/skins (the program recognises an installed layout by that folder
# and then keeps its data in the user's data folder), the desktop entry, icons
# in the usual sizes and AppStream metadata.
include(GNUInstallDirs)

set(QINGHE_APP_ID cn.qinghe.Qinghe)
set(QINGHE_SHARE ${CMAKE_INSTALL_DATADIR}/qinghe)

install(TARGETS qinghe qinghe_newdb qinghe_gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The sample skin files, and the built-in looks as skin files of their own.
file(GLOB QINGHE_SKIN_FILES ${CMAKE_SOURCE_DIR}/src/maintenance/samples/*.skn)
install(FILES ${QINGHE_SKIN_FILES} DESTINATION ${QINGHE_SHARE}/skins)
foreach(look qinghe winxp mac lunix)
  install(FILES ${CMAKE_SOURCE_DIR}/src/maintenance/skins/${look}.qss
          DESTINATION ${QINGHE_SHARE}/skins RENAME ${look}.skn)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QINGHE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QINGHE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/src/maintenance/icons/qinghe-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME qinghe.png)
endforeach()

# Debian wants the copyright and a compressed changelog in the package's doc
# folder, and compressed manual pages.
set(QINGHE_GZ_DIR ${CMAKE_BINARY_DIR}/packaging)
set(QINGHE_GZ_FILES)
foreach(f changelog qinghe.1 qinghe_newdb.1 qinghe_gen.1)
  add_custom_command(OUTPUT ${QINGHE_GZ_DIR}/${f}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QINGHE_GZ_DIR}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/${f} > ${QINGHE_GZ_DIR}/${f}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${f}
    COMMENT "Compressing ${f}")
  list(APPEND QINGHE_GZ_FILES ${QINGHE_GZ_DIR}/${f}.gz)
endforeach()
add_custom_target(qinghe_package_docs ALL DEPENDS ${QINGHE_GZ_FILES})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${QINGHE_GZ_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${QINGHE_GZ_DIR}/qinghe.1.gz ${QINGHE_GZ_DIR}/qinghe_newdb.1.gz
              ${QINGHE_GZ_DIR}/qinghe_gen.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qinghe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qinghe developers")
set(CPACK_PACKAGE_CONTACT "Qinghe developers <dev@qinghe.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personnel files of a company (Chinese user interface)")
# CPack puts the summary first and indents these lines; an empty line parts
# two paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop program in which a company keeps its personnel files on one
machine: departments in a two-level tree, employees with some thirty fields
and a photo, six kinds of history, queries, charts, a printable card,
exports and backup. The user interface is in Simplified Chinese.

Each user's database lives in ~/.local/share/qinghe/data.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://qinghe.cn/")
# The libraries linked in come from dpkg-shlibdeps; the plug-ins, translations and
# fonts the program loads at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-noto-cjk")
# Backup and restore of a database on a server run the server's own pg_dump and pg_restore.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
