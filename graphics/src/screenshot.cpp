// Saving the visible page as a 24-bit BMP file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zorv_bmp_format.h>
#include "state.h"

namespace zorv {
namespace {

// Collects the file's bytes and hands them to the stream in large writes; the
// bytes are those of one write per pixel. Lives on the stack: no heap.
class Output {
 public:
  explicit Output(std::FILE* f) : f_(f) {}
  // Returns room for n bytes that the caller must fill before the next reserve or flush, since
  // either may reuse the space. n must not exceed the buffer's 32768 bytes: flushing makes room
  // but never enlarges it.
  unsigned char* reserve(size_t n) {
    if (used_ + n > sizeof buffer_) flush();
    unsigned char* p = buffer_ + used_;
    used_ += n;
    return p;
  }
  void flush() {
    // A short write is remembered, not returned, and the count is reset either way, so later
    // reserves still have room and the caller asks failed() once at the end.
    if (used_ && std::fwrite(buffer_, 1, used_, f_) != used_) failed_ = true;
    used_ = 0;
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* f_;
  size_t used_ = 0;
  bool failed_ = false;
  unsigned char buffer_[32768];
};

// One channel of a 16-bit pixel, where the display's layout puts it.
uint32_t field(uint32_t pixel, int shift, int bits) { return widen((pixel >> shift) & ((1u << bits) - 1), bits); }

// Walks the locked surface from its last row to its first, because a BMP with a positive height
// stores the bottom row first. stride is the file's row length and pitch the surface's, and the
// two may differ.
void write_rows(Output& out, const uint8_t* base, long pitch, int width, int height, long stride) {
  const PixelLayout& l = graph.layout;
  const size_t filler = static_cast<size_t>(stride - 3L * width);
  for (int r = height - 1; r >= 0; --r) {
    const uint8_t* row = base + r * pitch;
    // A row goes out in pieces that fit the buffer.
    for (int x0 = 0; x0 < width;) {
      // 8192 pixels take 24576 bytes, which fits the buffer; a row of 10000 goes out as 8192 and
      // then 1808.
      const int n = width - x0 < 8192 ? width - x0 : 8192;
      unsigned char* d = out.reserve(3 * static_cast<size_t>(n));
      const uint8_t* s = row;
      switch (graph.depth) {
        case 16:
          for (int x = 0; x < n; ++x) {
            uint32_t p = static_cast<uint32_t>(s[2 * (x0 + x)] | s[2 * (x0 + x) + 1] << 8);
            // The file wants blue, green, red. Widening leaves the low bits zero, so a full 5-bit
            // field of 31 becomes 248, not 255.
            d[3 * x] = static_cast<unsigned char>(field(p, l.blue_shift, l.blue_bits));
            d[3 * x + 1] = static_cast<unsigned char>(field(p, l.green_shift, l.green_bits));
            d[3 * x + 2] = static_cast<unsigned char>(field(p, l.red_shift, l.red_bits));
          }
          break;
        case 24:
          std::memcpy(d, s + 3 * x0, 3 * static_cast<size_t>(n));
          break;
        // The first three bytes of each pixel are copied in memory order and the fourth is
        // dropped; the layout is not consulted.
        case 32:
          for (int x = 0; x < n; ++x) {
            d[3 * x] = s[4 * (x0 + x)];
            d[3 * x + 1] = s[4 * (x0 + x) + 1];
            d[3 * x + 2] = s[4 * (x0 + x) + 2];
          }
          break;
      }
      x0 += n;
    }
    std::memset(out.reserve(filler), 0, filler);
  }
}

}  // namespace

extern "C" ZORVGRAPH_API int zorv_graph_screenshot(const char* file_name) noexcept {
  using namespace graph_status;
  // Nothing on screen to save: refuse before any file is made.
  if (!graph.initialised) return fail(__func__, kNotInitialised, "not initialised");
  if (graph.depth == 0 || graph.primary == nullptr)
    return fail(__func__, kNotInitialised, "no display mode is set: nothing is on screen");
  if (file_name == nullptr) return fail(__func__, kNotWritable, "file name is null");
  std::FILE* f = std::fopen(file_name, "wb");
  if (!f) return fail(__func__, kNotWritable, "cannot create %s: %s", file_name, std::strerror(errno));

  const int w = graph.width, h = graph.height;
  // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, stride 16 and one
  // filler byte.
  const long stride = (3L * w + 3) / 4 * 4;
  // Zeroed first, so header fields not set below, such as the compression, stay 0.
  unsigned char headers[bmp::kHeaderBytes] = {};
  std::memcpy(headers + bmp::kSignature, bmp::kSignatureBytes, sizeof bmp::kSignatureBytes);
  bmp::put32(headers + bmp::kFileSize, static_cast<uint32_t>(bmp::kHeaderBytes + stride * h));
  bmp::put32(headers + bmp::kPixelOffset, bmp::kHeaderBytes);
  unsigned char* info_header = headers + bmp::kFileHeaderBytes;
  bmp::put32(info_header + bmp::kInfoSize, bmp::kInfoHeaderBytes);
  bmp::put32(info_header + bmp::kWidth, static_cast<uint32_t>(w));
  bmp::put32(info_header + bmp::kHeight, static_cast<uint32_t>(h));
  bmp::put16(info_header + bmp::kPlanes, 1);
  bmp::put16(info_header + bmp::kBitCount, 24);
  bool failed = std::fwrite(headers, sizeof headers, 1, f) != 1;

  DDSURFACEDESC desc = sized_record<DDSURFACEDESC>();
  HRESULT hr;
  // The surface may still be busy with a blit, so the lock is retried until it gives another
  // result.
  do {
    hr = graph.primary->Lock(nullptr, &desc, DDLOCK_READONLY, nullptr);
  } while (hr == DDERR_WASSTILLDRAWING);
  if (FAILED(hr)) {
    store_error(hr);
    std::fclose(f);
    return fail(__func__, kSurfaceFailed, "Lock of the visible page refused: %s", ddraw_error(hr).text);
  }
  if (graph.depth == 16 || graph.depth == 24 || graph.depth == 32) {
    Output out(f);
    write_rows(out, static_cast<const uint8_t*>(desc.lpSurface), desc.lPitch, w, h, stride);
    // Output has no destructor that flushes, so the last bytes go out here, before failed() is
    // read.
    out.flush();
    failed |= out.failed();
  }
  graph.primary->Unlock(nullptr);
  // Closing writes what the stream still buffers, so its result counts too; |= makes the close run
  // even after an earlier failure.
  failed |= std::fclose(f) != 0;
  if (failed) return fail(__func__, kNotWritable, "writing %s failed: %s", file_name, std::strerror(errno));
  return kDone;
}

}  // namespace zorv
