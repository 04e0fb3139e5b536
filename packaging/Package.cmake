# What the Debian package installs, and CPack's settings for it: `cmake --build build --target package`.
# The sample print service is a development tool and stays out of it.
include(GNUInstallDirs)

install(TARGETS vxprint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/vxprint.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/vxprint.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/vxprint-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vxprint.png)
endforeach()

set(vx_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vxprint)
set(vx_pkg_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${vx_pkg_out})

# The manual page from --help (so it follows the options) and the sections of vxprint.h2m.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  add_custom_command(OUTPUT ${vx_pkg_out}/vxprint.1.gz
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${CMAKE_CURRENT_LIST_DIR}/vxprint.h2m
            --output=${vx_pkg_out}/vxprint.1 $<TARGET_FILE:vxprint>
    COMMAND gzip -9nf ${vx_pkg_out}/vxprint.1
    DEPENDS vxprint ${CMAKE_CURRENT_LIST_DIR}/vxprint.h2m
    COMMENT "Manual page vxprint.1 from --help")
  add_custom_target(vxprint-man ALL DEPENDS ${vx_pkg_out}/vxprint.1.gz)
  install(FILES ${vx_pkg_out}/vxprint.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man not found: the package is built without its manual page (scripts/setup.sh installs it)")
endif()

add_custom_command(OUTPUT ${vx_pkg_out}/changelog.Debian.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${vx_pkg_out}/changelog.Debian.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(vxprint-changelog ALL DEPENDS ${vx_pkg_out}/changelog.Debian.gz)
install(FILES ${vx_pkg_out}/changelog.Debian.gz ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${vx_doc_dir})

# The user guide (docs/guide/), installed as HTML: the help button of the settings panel opens it in
# the desktop's web browser, which every office that prints from the web system has and which shows
# the pages with their pictures (a Markdown file would open as plain text). README.md there is the
# maintainers' page and stays out.
find_program(CMARK_GFM cmark-gfm)
file(GLOB vx_guide_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide/*.md)
list(FILTER vx_guide_pages EXCLUDE REGEX "/README\\.md$")
file(GLOB vx_guide_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide/images/*.png)
if(CMARK_GFM)
  set(vx_guide_html)
  foreach(page ${vx_guide_pages})
    get_filename_component(name ${page} NAME_WE)
    add_custom_command(OUTPUT ${vx_pkg_out}/guide/${name}.html
      COMMAND ${CMAKE_COMMAND} -DCMARK=${CMARK_GFM} -DIN=${page} -DOUT=${vx_pkg_out}/guide/${name}.html
              -P ${CMAKE_CURRENT_LIST_DIR}/guide_html.cmake
      DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/guide_html.cmake)
    list(APPEND vx_guide_html ${vx_pkg_out}/guide/${name}.html)
  endforeach()
  add_custom_target(vxprint-guide ALL DEPENDS ${vx_guide_html})
  install(FILES ${vx_guide_html} DESTINATION ${vx_doc_dir}/guide)
  install(FILES ${vx_guide_images} DESTINATION ${vx_doc_dir}/guide/images)
else()
  message(WARNING "cmark-gfm not found: the package is built without the user guide (scripts/setup.sh installs it)")
endif()

# The machine's settings (the trusted print services), an administrator's to edit: a conffile.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/system.ini DESTINATION /etc/vxprint)
file(WRITE ${vx_pkg_out}/conffiles "/etc/vxprint/system.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${vx_pkg_out}/conffiles)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vxprint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VXPrint developers <vxprint@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop print helper of the business-management system")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The system's web pages start it through its URL scheme to print business
documents (to a printer, the preview window or a PDF) and to keep their
print templates in the visual designer. `vxprint --doctor` checks what
printing needs.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by dpkg-shlibdeps: Qt's window-system plugins, Qt's own translations (its dialogs on a
# Chinese desktop; ours are built into the program) and the font the reports are laid out with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, cups")
include(CPack)
