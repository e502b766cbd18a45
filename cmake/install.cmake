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
# docs/man/*.1.in when the build is configured.
foreach(page zevo47 vx47sim prn2png)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/vx47demo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/cli.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.png")
