// Whole-file read and write, each outcome logged. Internal to the core library.
#pragma once

namespace zorv {

// Reads the whole file into a malloc'd block (release it with free); returns
// its size, or 0 on failure. *buffer_out is set to null first.
int zorv_readfile(const char* path, char** buffer_out);

// Writes length bytes; returns the count written (0 when the file cannot be opened).
int zorv_writefile(const char* path, const char* data, int length);

}  // namespace zorv
