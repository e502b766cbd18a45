# The Debian package, made by CPack (scripts/package.sh builds it): the
# files of the install rules under /usr, stripped, with the runtime
# dependencies that dpkg-shlibdeps finds in the programs. Name and version
# are the project's, the one place the version is set.
#
# Whoever builds the package for others names themselves as its maintainer:
# -DZEVO_PACKAGE_MAINTAINER="Name <address>".
set(ZEVO_PACKAGE_MAINTAINER "ZEVO-47 team <zevo47@example.org>" CACHE STRING
  "The Debian package's Maintainer field, Name <address>")
if(NOT ZEVO_PACKAGE_MAINTAINER MATCHES "^[^<>,]*[^<>, ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "ZEVO_PACKAGE_MAINTAINER is '${ZEVO_PACKAGE_MAINTAINER}': "
    "give a name and an address, as in \"Jane Doe <jane@example.org>\"")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zevo47)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZEVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "link program for the VX-47 graphing calculator")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZEVO-47 joins a PC to a VX-47 graphing calculator through a serial link
cable. A full-screen text-mode program sends variable files, group files
and backups to the calculator, receives what it sends, copies its screen
into TIFF and EPS files or to the printer, prints listings of variable
files, imports and exports ASCII text, and keeps comments, groups and
settings. A command line does the same jobs from scripts.

The package also holds vx47sim, a simulated calculator on a
pseudo-terminal, with vx47demo, which makes sample files of every kind
(zevo47 --demo runs the program on them), and prn2png, which draws
Epson or LaserJet printer output as PNG pages.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
