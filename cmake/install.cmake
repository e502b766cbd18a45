# Install rules: the programs in bin/, the manual pages, the shell
# completions and the README. An installed program looks for nothing in the
# source or build tree: the demonstration finds vx47sim beside zevo47 (or on
# PATH) and vx47sim makes the sample files itself.
#
# pagepng is left out: it draws the README's pictures from the program's
# screen page and is a tool for whoever works on this program, not for users.
include(GNUInstallDirs)

install(TARGETS zevo47 vx47sim vx47demo prn2png RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages carry the project's version: they are made from
# docs/man/*.1.in when the build is configured. -DZEVO_MAN_GZIP=ON installs
# them compressed, as Debian packages keep them (scripts/package.sh sets it).
option(ZEVO_MAN_GZIP "Install the manual pages gzip-compressed" OFF)
set(zevo_man_pages)
foreach(page zevo47 vx47sim vx47demo prn2png)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND zevo_man_pages ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()
if(ZEVO_MAN_GZIP)
  find_program(ZEVO_GZIP gzip REQUIRED)
  set(zevo_man_gz)
  foreach(page ${zevo_man_pages})
    add_custom_command(OUTPUT ${page}.gz COMMAND ${ZEVO_GZIP} -9 -n -f -k ${page} DEPENDS ${page} VERBATIM)
    list(APPEND zevo_man_gz ${page}.gz)
  endforeach()
  add_custom_target(zevo47_man_pages ALL DEPENDS ${zevo_man_gz})
  set(zevo_man_pages ${zevo_man_gz})
endif()
install(FILES ${zevo_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# bash-completion loads completions/NAME on first use of NAME. zsh finds
# _zevo47 on its fpath: Debian's zsh searches share/zsh/vendor-completions
# under /usr and share/zsh/site-functions under /usr/local, so the directory
# follows the prefix.
# (-DZEVO_ZSH_COMPLETION_DIR=DIR, relative to the prefix, overrides it; the
# default follows a prefix changed later in the same build directory.)
if(NOT DEFINED ZEVO_ZSH_COMPLETION_DIR)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(ZEVO_ZSH_COMPLETION_DIR share/zsh/vendor-completions)
  else()
    set(ZEVO_ZSH_COMPLETION_DIR share/zsh/site-functions)
  endif()
endif()
install(FILES ${CMAKE_SOURCE_DIR}/completions/zevo47.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zevo47)
install(FILES ${CMAKE_SOURCE_DIR}/completions/_zevo47 DESTINATION ${ZEVO_ZSH_COMPLETION_DIR})

# The README with the pictures it shows and the command-line reference it
# names, where its links find them.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/cli.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.png")
