# cmake -DVERSION=<x.y.z> -DHEADERS=<a.h,b.h,...> -P header_version.cmake
#
# Each public header carries the project's version, in a block guarded by
# #ifndef ZORV_VERSION_MAJOR so that a game may include several of them.
string(REPLACE "," ";" HEADERS "${HEADERS}")
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
set(failures "")
foreach(h IN LISTS HEADERS)
  file(READ ${h} text)
  get_filename_component(name ${h} NAME)
  foreach(want "MAJOR ${major}" "MINOR ${minor}" "PATCH ${patch}" "STRING \"${VERSION}\"")
    string(FIND "${text}" "\n#define ZORV_VERSION_${want}\n" at)
    if(at EQUAL -1)
      string(APPEND failures "  ${name}: no #define ZORV_VERSION_${want} (the project is ${VERSION})\n")
    endif()
  endforeach()
  # The four defines sit inside the guard, which closes after them.
  if(NOT text MATCHES "\n#ifndef ZORV_VERSION_MAJOR\n(/\\*\\*[^\n]*\\*/\n#define ZORV_VERSION_[A-Z]+ [^\n]+\n)+#endif\n")
    string(APPEND failures "  ${name}: the ZORV_VERSION_ defines are not all inside one #ifndef ZORV_VERSION_MAJOR\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "version macros:\n${failures}")
endif()
message(STATUS "version macros ${VERSION}: ${HEADERS}")
