# What `cmake --install` puts where (the Debian package of debian/ is made
# from it). The three programs and the TWAIN source manager share one program
# folder, lib/borvane, since the program loads the source manager from its own
# folder; bin holds links to the programs. No TAMBRA.GDB ever lies in that
# folder, so an installed program keeps its archive in the user's data folder.
# Man pages are made from the programs' own --help by help2man, and the icon's
# fixed sizes from its SVG by rsvg-convert, when those tools are present.
set(BORVANE_PROGRAM_DIR lib/borvane)
set(BORVANE_PROGRAMS borvane borvane-img borvane-admin)

install(TARGETS ${BORVANE_PROGRAMS} RUNTIME DESTINATION ${BORVANE_PROGRAM_DIR})
install(TARGETS borvane_twain LIBRARY DESTINATION ${BORVANE_PROGRAM_DIR})
foreach(p IN LISTS BORVANE_PROGRAMS)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${BORVANE_PROGRAM_DIR}/${p} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${p}\" SYMBOLIC)")
endforeach()

set(here ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${here}/org.borvane.Borvane.desktop DESTINATION share/applications)
install(FILES ${here}/org.borvane.Borvane.metainfo.xml DESTINATION share/metainfo)
install(FILES ${here}/icons/borvane.svg DESTINATION share/icons/hicolor/scalable/apps)

find_program(BORVANE_RSVG rsvg-convert)
if(BORVANE_RSVG)
  foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
    install(CODE "
      set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/${size}x${size}/apps\")
      file(MAKE_DIRECTORY \"\${dir}\")
      execute_process(COMMAND ${BORVANE_RSVG} -w ${size} -h ${size} -o \"\${dir}/borvane.png\" ${here}/icons/borvane.svg
                      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

find_program(BORVANE_HELP2MAN help2man)
if(BORVANE_HELP2MAN)
  foreach(p IN LISTS BORVANE_PROGRAMS)
    install(CODE "
      set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/man1\")
      file(MAKE_DIRECTORY \"\${dir}\")
      execute_process(COMMAND ${BORVANE_HELP2MAN} --no-info --no-discard-stderr --include ${here}/man/${p}.h2m
                              --output \"\${dir}/${p}.1\" \"$<TARGET_FILE:${p}>\"
                      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
