# Installation: the program and everything it reads from its own folder live
# together in lib/tessavo-varenth/ (it finds its data beside the executable);
# bin/tessavo is a relative link to it, so an install into a staging folder
# (DESTDIR, a package) keeps working once moved into place.
set(TESSAVO_LIB_DIR lib/tessavo-varenth)
# Everything installed here is the desktop program's; the chat-client plugin
# (purple/) installs itself as a component of its own, packaged apart, so
# that installing the program does not pull in libpurple.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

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

# The manual page and the changelog are installed compressed, as Debian wants
# them: gzip -9 without a name or time stamp, so that the same sources give
# the same bytes.
set(TESSAVO_DOCS ${CMAKE_SOURCE_DIR}/dist/tessavo.1 ${CMAKE_SOURCE_DIR}/dist/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSAVO_DOCS} ${CMAKE_SOURCE_DIR}/dist/description
  ${CMAKE_SOURCE_DIR}/dist/description-purple)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-docs)
foreach(doc ${TESSAVO_DOCS})
  get_filename_component(name ${doc} NAME)
  execute_process(COMMAND gzip -9 -n -c INPUT_FILE ${doc} OUTPUT_FILE ${CMAKE_BINARY_DIR}/install-docs/${name}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The changelog's newest entry names the version being packaged.
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tessavo-varenth \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "dist/changelog: the newest entry is not version ${PROJECT_VERSION}: ${newest}")
endif()
install(FILES ${CMAKE_BINARY_DIR}/install-docs/tessavo.1.gz DESTINATION share/man/man1)
# A package without a Debian revision is a native one: its changelog is changelog.gz.
install(FILES ${CMAKE_BINARY_DIR}/install-docs/changelog.gz ${CMAKE_SOURCE_DIR}/dist/copyright
  DESTINATION share/doc/tessavo-varenth)
if(TARGET tessavo-varenth)
  install(FILES ${CMAKE_BINARY_DIR}/install-docs/changelog.gz ${CMAKE_SOURCE_DIR}/dist/copyright
    DESTINATION share/doc/tessavo-varenth-purple COMPONENT purple)
endif()

# The Debian packages (scripts/package): the program, and the plugin where it
# is built.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tessavo-varenth)
set(CPACK_DEBIAN_PROGRAM_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_NAME tessavo-varenth)
set(CPACK_PACKAGE_VENDOR "Tessavo Varenth")
set(CPACK_PACKAGE_CONTACT "Tessavo Varenth developers <maintainers@tessavo-varenth.example>")
# Each package's first description line is its own summary; a package-wide
# summary would be put in front of both.
# Read here rather than named as CPACK_PACKAGE_DESCRIPTION_FILE, which cpack
# escapes for XML ("partner's" would become "partner&apos;s").
file(READ ${CMAKE_SOURCE_DIR}/dist/description CPACK_DEBIAN_PROGRAM_DESCRIPTION)
string(PREPEND CPACK_DEBIAN_PROGRAM_DESCRIPTION "Translates Skype chats as they come and go\n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries come from the binary itself (dpkg-shlibdeps); the helpers it
# starts when the user turns their features on are only recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "mplayer, apertium-eng-spa, espeak-ng")
if(TARGET tessavo-varenth)
  list(APPEND CPACK_COMPONENTS_ALL purple)
  set(CPACK_DEBIAN_PURPLE_PACKAGE_NAME tessavo-varenth-purple)
  set(CPACK_DEBIAN_PURPLE_FILE_NAME DEB-DEFAULT)
  file(READ ${CMAKE_SOURCE_DIR}/dist/description-purple CPACK_DEBIAN_PURPLE_DESCRIPTION)
  string(PREPEND CPACK_DEBIAN_PURPLE_DESCRIPTION "Translates Pidgin and Finch conversations as they happen\n")
  set(CPACK_DEBIAN_PURPLE_PACKAGE_RECOMMENDS "apertium-eng-spa")
  set(CPACK_DEBIAN_PURPLE_PACKAGE_ENHANCES "pidgin, finch")
endif()
# Control files 0644/0755 and every folder 0755 (cmake/PackageStaging.cmake),
# whatever the umask of whoever packs.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageStaging.cmake)
set(CPACK_STRIP_FILES ON)
include(CPack)
