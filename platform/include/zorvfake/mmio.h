// A scripted multimedia file I/O for tests, journaling into the same
// zorvfake::journal() as the DirectSound fake so tests see the order across both.
#pragma once

#include <zorvfake/dsound.h>
#include <zorvplat/mmio.h>

#include <string>

namespace zorvfake {
namespace mmio {

// Clears the queues and the chunk sizes (not the journal: dsound::reset does).
void reset();
// Queues the result of the next call of the named function; for "mmioOpenA"
// 0 means the open fails, for "mmioRead" the count returned.
void queue_result(const std::string& function, long result);
// The bytes the next mmioRead delivers; a read asks for more gets a short count.
void queue_read(const std::string& bytes);
// The size a successful descend reports for a chunk (defaults: fmt 16, data 8).
void set_chunk_size(winplat::FOURCC id, winplat::DWORD size);
// Where mmioSeek puts the end of the file (default: the end of the furthest
// chunk a descend has reported, so the file holds what its chunks declare).
void set_file_size(long size);
// Files opened and not closed.
int open_files();

}  // namespace mmio
}  // namespace zorvfake
