# Installation: the program and everything it reads from its own folder live
# together in lib/tessavo-varenth/ (it finds its data beside the executable);
# bin/tessavo is a relative link to it, so an install into a staging folder
# (DESTDIR, a package) keeps working once moved into place.
set(TESSAVO_LIB_DIR lib/tessavo-varenth)

install(TARGETS tessavo RUNTIME DESTINATION ${TESSAVO_LIB_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${TESSAVO_LIB_DIR} PATTERN .gitkeep EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/ZedurIruzazadu.ico DESTINATION ${TESSAVO_LIB_DIR})

# A link made at configure time is installed as a link.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-link)
file(CREATE_LINK ../${TESSAVO_LIB_DIR}/tessavo ${CMAKE_BINARY_DIR}/install-link/tessavo SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-link/tessavo DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/dist/tessavo-varenth.desktop DESTINATION share/applications)
foreach(size ${TESSAVO_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/tessavo-varenth-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tessavo-varenth.png)
endforeach()

# The Debian package (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessavo-varenth)
set(CPACK_PACKAGE_VENDOR "Tessavo Varenth")
set(CPACK_PACKAGE_CONTACT "Tessavo Varenth developers <tessavo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Translates Skype chats as they come and go")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwxgtk3.2-1, libwxbase3.2-1, libx11-6, libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mplayer, apertium-eng-spa, espeak-ng")
set(CPACK_STRIP_FILES ON)
include(CPack)
