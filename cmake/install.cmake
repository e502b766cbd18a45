# Install rules: the programs in bin/, the manual pages, the shell
# completions, the README and the documents it leads to, the changelog and
# the copyright. An installed program looks for nothing in the
# source or build tree: the demonstration finds vx47sim beside zevo47 (or on
# PATH) and vx47sim makes the sample files itself.
#
# pagepng is left out: it draws the README's pictures from the program's
# screen page and is a tool for whoever works on this program, not for users.
include(GNUInstallDirs)

install(TARGETS zevo47 vx47sim vx47demo prn2png RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (--strip, and the package) also drops the compiler's
# notes that strip keeps (.comment, .note), as Debian's packages do.
foreach(program zevo47 vx47sim vx47demo prn2png)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endforeach()

# -DZEVO_DOC_GZIP=ON installs the manual pages, the changelog and the
# longer documents gzip-compressed, as Debian packages keep them
# (scripts/package.sh sets it): zevo_install_doc installs each file as it
# is or, then, its compressed copy made in the build tree.
option(ZEVO_DOC_GZIP "Install the manual pages, the changelog and the longer documents gzip-compressed" OFF)
if(ZEVO_DOC_GZIP)
  find_program(ZEVO_GZIP gzip REQUIRED)
endif()
# zevo_install_doc(DESTINATION FILE...)
function(zevo_install_doc destination)
  foreach(file ${ARGN})
    if(ZEVO_DOC_GZIP)
      get_filename_component(name ${file} NAME)
      set(copy ${CMAKE_BINARY_DIR}/doc-gz/${destination}/${name})
      add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
        COMMAND ${ZEVO_GZIP} -9 -n -f ${copy}
        DEPENDS ${file} VERBATIM)
      set_property(GLOBAL APPEND PROPERTY ZEVO_DOC_GZ ${copy}.gz)
      install(FILES ${copy}.gz DESTINATION ${destination})
    else()
      install(FILES ${file} DESTINATION ${destination})
    endif()
  endforeach()
endfunction()

# The manual pages carry the project's version: they are made from
# docs/man/*.1.in when the build is configured.
foreach(page zevo47 vx47sim vx47demo prn2png)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  zevo_install_doc(${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()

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

# The README with the pictures it shows, the command-line reference it
# names and the reference of the text formats that one names, where their
# links find them, the copyright and the changelog. (The install tests fail
# when an installed document names a docs/ file that is not installed.)
# The changelog's newest entry must be this version's.
file(STRINGS ${CMAKE_SOURCE_DIR}/docs/changelog zevo_changelog_top LIMIT_COUNT 1)
string(REGEX MATCH "^zevo47 \\(([^)]*)\\) " zevo_changelog_entry "${zevo_changelog_top}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "docs/changelog begins with '${zevo_changelog_top}': "
    "its newest entry must be for version ${PROJECT_VERSION}")
endif()
zevo_install_doc(${CMAKE_INSTALL_DOCDIR} ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/changelog)
install(FILES ${CMAKE_SOURCE_DIR}/docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
zevo_install_doc(${CMAKE_INSTALL_DOCDIR}/docs ${CMAKE_SOURCE_DIR}/docs/cli.md ${CMAKE_SOURCE_DIR}/docs/text-formats.md)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.png")
get_property(zevo_doc_gz GLOBAL PROPERTY ZEVO_DOC_GZ)
if(zevo_doc_gz)
  add_custom_target(zevo47_docs_gz ALL DEPENDS ${zevo_doc_gz})
endif()
