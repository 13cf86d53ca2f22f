# Installing numkit as a Linux program, and its Debian package (make package).
#
#   cmake --install build --prefix /usr          (DESTDIR=... for a staging folder)
#     bin/numkit
#     share/man/man1/numkit.1                    docs/numkit.1.in with the version filled in
#     share/man/zh_CN/man1/numkit.1              docs/numkit.zh_CN.1.in likewise, the page man
#                                                shows where the locale is Chinese
#     share/applications/numkit.desktop
#     share/icons/hicolor/128x128/apps/numkit.png
#     share/doc/numkit/README.md, LICENSE, docs/plot.png (the README's picture),
#     docs/accuracy.md and docs/benchmarks.md (its sections kept apart)
#
# The version everywhere is PROJECT_VERSION, from project() in CMakeLists.txt.
if(WIN32)
  return()
endif()

include(GNUInstallDirs)

configure_file(${CMAKE_SOURCE_DIR}/docs/numkit.1.in ${CMAKE_BINARY_DIR}/numkit.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/numkit.zh_CN.1.in ${CMAKE_BINARY_DIR}/numkit.zh_CN.1 @ONLY)

install(TARGETS numkit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/numkit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/numkit.zh_CN.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1
        RENAME numkit.1)
install(FILES ${CMAKE_SOURCE_DIR}/res/numkit.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/res/numkit.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/plot.png ${CMAKE_SOURCE_DIR}/docs/accuracy.md
              ${CMAKE_SOURCE_DIR}/docs/benchmarks.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The Debian package: build/numkit_<version>_<arch>.deb, its Depends worked out from the
# libraries the binary links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the numkit developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console toolbox of numerical methods")
set(CPACK_PACKAGE_DESCRIPTION
    "numkit computes determinants, solves linear systems by Gauss-Jordan elimination,\n\
multiplies, raises to powers and inverts matrices, finds polynomial roots, applies the\n\
Hurwitz stability test, fits least-squares lines and convolves sequences (circular and\n\
overlap-add, shown as stem plots). Menus and prompts are in Chinese; it runs in a\n\
terminal and can be scripted with an answer file.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the numkit developers")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The install tree, the man page, the desktop entry and the package, on the real build.
if(NUMKIT_TESTS)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    foreach(check InstallTree ManPage DesktopEntry DebianPackage)
      add_test(NAME Install.${check}
               COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/install_check.py ${check}
                       --build ${CMAKE_BINARY_DIR} --source ${CMAKE_SOURCE_DIR}
                       --version ${PROJECT_VERSION} --cmake ${CMAKE_COMMAND}
                       --cpack ${CMAKE_CPACK_COMMAND} --sdl2 ${NUMKIT_HAVE_SDL2})
    endforeach()
  endif()
endif()
