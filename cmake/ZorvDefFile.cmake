# cmake -DIN=<linker's .def> -DOUT=<.def> -DDLL=<file name> -P ZorvDefFile.cmake
# The linker's --output-def lists the exports but not the DLL they belong to;
# `lib /def` takes the DLL's name from the LIBRARY line.
file(READ ${IN} exports)
file(WRITE ${OUT} "LIBRARY \"${DLL}\"\n${exports}")
