# What `cmake --install` puts where, and the Debian package made from it
# (`cpack -G DEB` in a build folder). The programs go to bin, the example case
# to share/orvane, the documents to share/doc/orvane, and the desktop program
# brings what a Linux desktop looks for: its menu entry, icon, file types,
# software-centre description and manual pages. Nothing else is installed.
include(GNUInstallDirs)

# The id of the desktop program: the name of its desktop entry, icon,
# file-type and software-centre files, and what Wayland compositors match
# its windows with (main.cpp sets it as the desktop file name).
set(ORVANE_APP_ID org.orvane.Orvane)

install(TARGETS orvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES examples/reactor.dtt examples/reactor.rls
        DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane/examples)
# The README links to the documents in docs/, so they keep that place beside it.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB ORVANE_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${ORVANE_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# Manual pages, made by help2man from the programs' own --help, so that they
# say what the programs say. The hand-written sections (files, examples, see
# also) are in man/.
find_program(ORVANE_HELP2MAN help2man)
find_program(ORVANE_GZIP gzip)
set(ORVANE_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(ORVANE_MAN_PAGES "")
# orvane_manual_page(PROGRAM "what it is" [COMMANDS]): COMMANDS adds a section
# with the --help of every command the program lists.
function(orvane_manual_page program summary)
  cmake_parse_arguments(ARG "COMMANDS" "" "" ${ARGN})
  set(page ${ORVANE_MAN_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${ORVANE_HELP2MAN} -DGZIP=${ORVANE_GZIP}
            -DPROGRAM=$<TARGET_FILE:${program}> -DSUMMARY=${summary}
            -DINCLUDE=${CMAKE_SOURCE_DIR}/man/${program}.h2m -DCOMMANDS=${ARG_COMMANDS} -DOUTPUT=${page}
            -P ${CMAKE_SOURCE_DIR}/cmake/ManualPage.cmake
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/man/${program}.h2m ${CMAKE_SOURCE_DIR}/cmake/ManualPage.cmake
    COMMENT "Manual page ${program}(1)"
    VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(ORVANE_MAN_PAGES ${ORVANE_MAN_PAGES} ${page} PARENT_SCOPE)
endfunction()

if(ORVANE_HELP2MAN AND ORVANE_GZIP)
  orvane_manual_page(orvane-cli "batch program for structured expert judgment" COMMANDS)
else()
  message(WARNING "help2man or gzip not found: no manual pages (scripts/setup-deps.sh installs them)")
endif()

if(ORVANE_GUI)
  install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(ORVANE_HELP2MAN AND ORVANE_GZIP)
    orvane_manual_page(orvane "desktop program for structured expert judgment")
  endif()

  # The icon: drawn once as SVG, rendered to the theme's sizes at build time.
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Svg)
  add_executable(make_icons ${CMAKE_SOURCE_DIR}/tools/MakeIcons.cpp)
  target_link_libraries(make_icons PRIVATE Qt6::Gui Qt6::Svg)
  target_compile_options(make_icons PRIVATE ${ORVANE_STRICT_WARNINGS})
  set(icon_svg ${CMAKE_SOURCE_DIR}/desktop/${ORVANE_APP_ID}.svg)
  set(icon_dir ${CMAKE_BINARY_DIR}/desktop/icons)
  # The sizes desktops ask the theme for: menus and title bars at 16 to 24,
  # docks and launchers at 32 to 64, file managers' large views up to 256.
  set(icon_sizes 16 22 24 32 48 64 128 256)
  set(icon_pngs "")
  set(icon_qrc_files "")
  foreach(size ${icon_sizes})
    set(png ${icon_dir}/${size}x${size}/apps/${ORVANE_APP_ID}.png)
    list(APPEND icon_pngs ${png})
    string(APPEND icon_qrc_files "    <file alias=\"${size}.png\">${png}</file>\n")
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  add_custom_command(
    OUTPUT ${icon_pngs}
    COMMAND make_icons ${icon_svg} ${icon_dir} ${icon_sizes}
    DEPENDS make_icons ${icon_svg}
    COMMENT "Rendering the program's icon"
    VERBATIM)

  # The same pictures inside the desktop program, as its window icon
  # (:/program-icon/SIZE.png). An object library, so that its resources
  # register themselves without a call.
  file(CONFIGURE OUTPUT ${icon_dir}/program-icon.qrc
       CONTENT "<RCC>\n  <qresource prefix=\"/program-icon\">\n${icon_qrc_files}  </qresource>\n</RCC>\n")
  add_custom_command(
    OUTPUT ${icon_dir}/qrc_program_icon.cpp
    COMMAND Qt6::rcc --name orvane_program_icon --output ${icon_dir}/qrc_program_icon.cpp
            ${icon_dir}/program-icon.qrc
    DEPENDS ${icon_dir}/program-icon.qrc ${icon_pngs}
    VERBATIM)
  add_library(orvane_program_icon OBJECT ${icon_dir}/qrc_program_icon.cpp)
  target_link_libraries(orvane_program_icon PRIVATE Qt6::Core)
  target_link_libraries(orvane PRIVATE orvane_program_icon)
  # The screenshot tour shows the windows as the program does.
  if(TARGET orvane_tour)
    target_link_libraries(orvane_tour PRIVATE orvane_program_icon)
  endif()

  # The menu entry, the case files' types and the software-centre entry,
  # whose screenshot must be a web address: the committed picture
  # desktop/screenshots/main-window.png where it is published.
  set(ORVANE_SCREENSHOT_URL "https://orvane.org/screenshots/main-window.png"
      CACHE STRING "Where the software centres find desktop/screenshots/main-window.png")
  configure_file(${CMAKE_SOURCE_DIR}/desktop/${ORVANE_APP_ID}.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/desktop/${ORVANE_APP_ID}.metainfo.xml @ONLY)
  install(FILES desktop/${ORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES desktop/${ORVANE_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ${ORVANE_APP_ID}.xml)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/${ORVANE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

if(ORVANE_MAN_PAGES)
  add_custom_target(orvane_manual_pages ALL DEPENDS ${ORVANE_MAN_PAGES})
endif()

# The Debian package: `cpack -G DEB` in the build folder writes
# orvane_VERSION_ARCH.deb. Its dependencies come from the shared libraries the
# programs link (dpkg-shlibdeps); the desktop's caches (menus, icons, file
# types, manual pages) are refreshed by those packages' own triggers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "structured expert judgment: scores, weights and decision makers")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvane scores experts on seed items whose true values are known, by\n"
    "calibration and information, turns the scores into weights and combines\n"
    "the experts' quantile assessments into a decision maker, optionally\n"
    "optimised over the significance level. Robustness analyses,\n"
    "discrepancy, Bayesian updates, parametric distributions, text reports,\n"
    "range graphs, plots and exports sit around that core.\n"
    "\n"
    "The package holds the desktop program orvane and the batch program\n"
    "orvane-cli, with an example case in /usr/share/orvane/examples.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(ORVANE_PACKAGE_MAINTAINER "Orvane developers <orvane@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${ORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The tests of all this need the whole installation, the desktop program's
# part included.
if(ORVANE_GUI)
  add_subdirectory(tests/install)
endif()
