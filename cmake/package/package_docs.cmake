# Run by CPack after it installed into its staging folder, before it packs:
# adds what a package carries besides the install, the licence, the
# third-party notices and the HTML reference (built here with scripts/docs.sh),
# and for the .deb what Debian asks of a package (the copyright file in the
# machine-readable format, the changelog, lintian's overrides, .pc files that
# name /usr itself).
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(src ${CPACK_ZORV_SOURCE})

execute_process(COMMAND ${src}/scripts/docs.sh ${CPACK_ZORV_BINARY}/docs
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the package carries the reference, which did not build (doxygen installed?):\n${out}")
endif()
set(html ${CPACK_ZORV_BINARY}/docs/html)

# A text as the body of a License paragraph: each line indented by one space,
# an empty line written as " .".
function(dep5_body var file)
  file(STRINGS ${file} lines)
  set(body "")
  foreach(l IN LISTS lines)
    string(REGEX REPLACE "[ \t]+$" "" l "${l}")
    if(l STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${l}\n")
    endif()
  endforeach()
  set(${var} "${body}" PARENT_SCOPE)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(doc ${root}/usr/share/doc/zorv)
  file(MAKE_DIRECTORY ${doc})
  file(COPY ${html} DESTINATION ${doc})
  file(COPY ${src}/THIRD-PARTY.txt DESTINATION ${doc})

  # The zlib text is LICENSE.txt after its heading and copyright lines; the
  # font's is the OFL after the Debian packager's preamble.
  file(READ ${src}/LICENSE.txt licence)
  string(REGEX REPLACE "^.*Copyright \\(C\\) ([^\n]*)\n\n" "" zlib "${licence}")
  string(REGEX MATCH "Copyright \\(C\\) ([^\n]*)" _ "${licence}")
  set(holders "${CMAKE_MATCH_1}")
  file(WRITE ${root}/zlib.txt "${zlib}")
  dep5_body(zlib ${root}/zlib.txt)
  file(REMOVE ${root}/zlib.txt)
  file(READ ${src}/platform/gdi/LICENSE-terminus.txt terminus)
  string(REGEX REPLACE "^.*\n(-+\nSIL OPEN FONT LICENSE)" "\\1" ofl "${terminus}")
  file(WRITE ${root}/ofl.txt "${ofl}")
  dep5_body(ofl ${root}/ofl.txt)
  file(REMOVE ${root}/ofl.txt)
  # The format's Format line as dpkg's own copyright file carries it (dpkg
  # builds the package, so it is on the machine).
  file(STRINGS /usr/share/doc/dpkg/copyright format REGEX "^Format: .*copyright-format/1\\.0/?$" LIMIT_COUNT 1)
  if(NOT format)
    message(FATAL_ERROR "no machine-readable copyright Format line in /usr/share/doc/dpkg/copyright (dpkg installed?)")
  endif()
  file(WRITE ${doc}/copyright
"${format}
Upstream-Name: Zorv
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
Comment: The libraries link SDL2 (zlib), SQLite (public domain) and
 libsamplerate (BSD-2-Clause), whose packages carry their notices;
 THIRD-PARTY.txt beside this file holds them too.

Files: *
Copyright: ${holders}
License: Zlib

Files: platform/gdi/font_terminus16.inc
Copyright: 2010-2014 Dimitar Toshkov Zhekov
Comment: Terminus Font, compiled into zorvgraph as its text font, with
 Reserved Font Name \"Terminus Font\".
License: OFL-1.1

License: Zlib
${zlib}
License: OFL-1.1
${ofl}")

  # Debian's changelog of this package, compressed as Debian wants it.
  configure_file(${src}/cmake/package/deb/changelog ${doc}/changelog COPYONLY)
  execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${src}/cmake/package/deb/lintian-overrides ${root}/usr/share/lintian/overrides/zorv COPYONLY)

  # The installed .pc files find the prefix from their own folder, which
  # pkg-config would print as /usr/lib/x86_64-linux-gnu/pkgconfig/../../..;
  # in /usr the prefix is known.
  file(GLOB pcs ${root}/usr/${CPACK_ZORV_LIBDIR}/pkgconfig/*.pc)
  foreach(pc IN LISTS pcs)
    file(READ ${pc} text)
    string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=/usr" text "${text}")
    file(WRITE ${pc} "${text}")
  endforeach()

  # Depends: the runtime packages the libraries link, as dpkg-shlibdeps names
  # them (it wants a debian/control where it runs). Variables set here reach
  # CPack's DEB generator.
  file(GLOB libs RELATIVE ${root} ${root}/usr/${CPACK_ZORV_LIBDIR}/lib*.so.*.*.*)
  file(MAKE_DIRECTORY ${root}/debian)
  file(TOUCH ${root}/debian/control)
  execute_process(COMMAND dpkg-shlibdeps -O ${libs} WORKING_DIRECTORY ${root}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE ${root}/debian)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps ${libs} (dpkg-dev installed?): ${err}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")

elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # CPack's ZIP staging folder is the zip's top folder.
  file(COPY ${html} ${src}/LICENSE.txt ${src}/THIRD-PARTY.txt DESTINATION ${root})
  set(ZORV_VERSION ${CPACK_PACKAGE_VERSION})
  set(ZORV_TRIPLET ${CPACK_ZORV_TRIPLET})
  set(ZORV_MACHINE ${CPACK_ZORV_MACHINE})
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" ZORV_FIND_VERSION "${ZORV_VERSION}")
  if(ZORV_MACHINE STREQUAL "x64")
    set(ZORV_WIDTH_TEXT 64-bit)
  else()
    set(ZORV_WIDTH_TEXT 32-bit)
  endif()
  configure_file(${src}/cmake/package/windows/README.txt ${root}/README.txt @ONLY NEWLINE_STYLE CRLF)
endif()
