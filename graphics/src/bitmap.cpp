// Reading BMP files, and loading them into surfaces in the display's format.
#include <zorv_heap_block.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <zorv_bmp_format.h>
#include "row_convert.h"
#include "state.h"

namespace zorv {
namespace {

using namespace graph_status;
using bmp::kHeaderBytes;

struct BitmapInfo {
  long data_size;  // bytes from offset 54 to the end of the file
  int32_t width, height;
  uint32_t bit_count, pixel_offset, info_size, colours_used, compression;
};

// The compression field's values, for the line that refuses one.
const char* const kCompressionNames[] = {"none", "RLE8", "RLE4", "BITFIELDS", "JPEG", "PNG", "ALPHABITFIELDS"};

// What a file that is no BMP starts with, for the reader who renamed one.
const char* kind_of(const unsigned char* start) {
  if (start[0] == 0x89 && start[1] == 'P') return " (a PNG file)";
  if (start[0] == 0xFF && start[1] == 0xD8) return " (a JPEG file)";
  if (start[0] == 'G' && start[1] == 'I') return " (a GIF file)";
  return "";
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file's size (-1 when it cannot be told) and its two headers; false,
// with the reason, when they are not those of a BMP.
bool read_headers(std::FILE* f, const char* file_name, long* size, unsigned char (&headers)[kHeaderBytes],
                  Cause* fault) {
  *size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  if (*size - kHeaderBytes <= 0) {
    describe(fault, "%s holds %ld bytes: a BMP has more than its 54 bytes of headers", file_name, *size);
    return false;
  }
  const bool all_read = std::fseek(f, 0, SEEK_SET) == 0 && std::fread(headers, 1, kHeaderBytes, f) == kHeaderBytes;
  if (std::memcmp(headers + bmp::kSignature, bmp::kSignatureBytes, 2) != 0) {
    describe(fault, "%s is no BMP: it starts with %02X %02X, not 42 4D (\"BM\")%s", file_name, headers[0], headers[1],
             kind_of(headers));
    return false;
  }
  if (!all_read) {
    describe(fault, "reading the headers of %s failed", file_name);
    return false;
  }
  return true;
}

BitmapInfo decode_headers(const unsigned char (&headers)[kHeaderBytes], long size) {
  const unsigned char* info_header = headers + bmp::kFileHeaderBytes;
  BitmapInfo info;
  info.data_size = size - kHeaderBytes;
  info.width = static_cast<int32_t>(bmp::u32_at(info_header + bmp::kWidth));
  info.height = static_cast<int32_t>(bmp::u32_at(info_header + bmp::kHeight));
  info.bit_count = bmp::u16_at(info_header + bmp::kBitCount);
  info.pixel_offset = bmp::u32_at(headers + bmp::kPixelOffset);
  info.info_size = bmp::u32_at(info_header + bmp::kInfoSize);
  info.colours_used = bmp::u32_at(info_header + bmp::kColoursUsed);
  info.compression = bmp::u32_at(info_header + bmp::kCompression);
  return info;
}

// The bytes after the headers, in a block of the library's heap.
unsigned char* read_bitmap(const char* file_name, BitmapInfo* info, Cause* fault) {
  if (file_name == nullptr) {
    describe(fault, "file name is null");
    return nullptr;
  }
  const File f(std::fopen(file_name, "rb"));
  if (!f) {
    describe(fault, "cannot open %s: %s", file_name, std::strerror(errno));
    return nullptr;
  }
  unsigned char headers[kHeaderBytes] = {};
  long size;
  if (!read_headers(f.get(), file_name, &size, headers, fault)) return nullptr;
  const BitmapInfo read = decode_headers(headers, size);
  if (read.bit_count != 24 && read.bit_count != 8) {
    describe(fault, "%s: bit count %u, only 24 and 8 load", file_name, read.bit_count);
    return nullptr;
  }
  const size_t data = static_cast<size_t>(read.data_size);
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(data));
  if (!buffer) {
    describe(fault, "no memory for the %ld bytes of %s", read.data_size, file_name);
    return nullptr;
  }
  if (std::fread(buffer, 1, data, f.get()) != data) {
    describe(fault, "reading the %ld bytes after the headers of %s failed", read.data_size, file_name);
    std::free(buffer);
    return nullptr;
  }
  *info = read;
  return buffer;
}

// Where load_image finds the file's rows and, for 8-bit files, the palette.
// Not the display's PixelLayout: this is the source side of a load.
struct BitmapPixels {
  const unsigned char* pixels = nullptr;
  long stride = 0;
  int width = 0, rows = 0;
  bool top_down = false;
  uint32_t palette[256] = {};  // 8-bit files: each entry as blue | green << 8 | red << 16
};

// The rows' place and size; false when the file cannot hold what its header
// announces.
bool find_rows(const unsigned char* data, const BitmapInfo& info, BitmapPixels* out, Cause* fault) {
  // Compressed data read as rows would give wrong pixels, not a picture.
  if (info.compression != 0) {
    const uint32_t named = sizeof kCompressionNames / sizeof kCompressionNames[0];
    describe(fault, "compression %u (%s): only uncompressed BMPs load; save with -compress none", info.compression,
             info.compression < named ? kCompressionNames[info.compression] : "unknown");
    return false;
  }
  if (info.width <= 0) {
    describe(fault, "width %ld", static_cast<long>(info.width));
    return false;
  }
  if (info.height == 0) {
    describe(fault, "height 0");
    return false;
  }
  const int64_t rows = info.height < 0 ? -static_cast<int64_t>(info.height) : info.height;
  const int64_t bytes = info.bit_count / 8;
  // Larger info headers put the rows further on: bfOffBits says where.
  int64_t offset = kHeaderBytes;
  if (info.pixel_offset >= kHeaderBytes &&
      static_cast<int64_t>(info.pixel_offset) < kHeaderBytes + static_cast<int64_t>(info.data_size))
    offset = info.pixel_offset;
  const int64_t available = kHeaderBytes + info.data_size - offset;
  const int64_t stride = (bytes * info.width + 3) / 4 * 4;
  // Divided, not multiplied: the product may not fit in 64 bits.
  if (bytes * info.width > available || (rows > 1 && (available - bytes * info.width) / (rows - 1) < stride)) {
    describe(fault, "%ld rows of %ld pixels at %u bits need more than the %lld bytes from offset %lld",
             static_cast<long>(rows), static_cast<long>(info.width), info.bit_count, static_cast<long long>(available),
             static_cast<long long>(offset));
    return false;
  }
  out->pixels = data + (offset - kHeaderBytes);
  out->stride = static_cast<long>(stride);
  out->width = info.width;
  out->rows = static_cast<int>(rows);
  out->top_down = info.height < 0;
  return true;
}

// An 8-bit file's palette, after the info header; false when it is too long,
// runs past the file's end, or a pixel names a colour it lacks.
bool read_palette(const unsigned char* data, const BitmapInfo& info, BitmapPixels* out, Cause* fault) {
  const uint32_t count = info.colours_used == 0 ? 256 : info.colours_used;
  const int64_t palette_at =
      bmp::kFileHeaderBytes +
      static_cast<int64_t>(info.info_size < bmp::kInfoHeaderBytes ? bmp::kInfoHeaderBytes : info.info_size);
  if (count > 256) {
    describe(fault, "%u palette colours, at most 256", count);
    return false;
  }
  if (palette_at + 4 * static_cast<int64_t>(count) > kHeaderBytes + info.data_size) {
    describe(fault, "the palette of %u colours runs past the end of the file", count);
    return false;
  }
  const unsigned char* p = data + (palette_at - kHeaderBytes);
  for (uint32_t i = 0; i < count; ++i) out->palette[i] = p[4 * i] | p[4 * i + 1] << 8 | p[4 * i + 2] << 16;
  for (int r = 0; r < out->rows; ++r) {
    const unsigned char* row = out->pixels + r * out->stride;
    for (int x = 0; x < out->width; ++x) {
      if (row[x] >= count) {
        describe(fault, "pixel %d,%d is colour %u of a palette of %u", x, r, row[x], count);
        return false;
      }
    }
  }
  return true;
}

bool lay_out(const unsigned char* data, const BitmapInfo& info, BitmapPixels* out, Cause* fault) {
  return find_rows(data, info, out, fault) && (info.bit_count != 8 || read_palette(data, info, out, fault));
}

// Writes the low Bytes bytes of v. Three-byte pixels go byte by byte, since a four-byte write
// would touch the next pixel or run past the end of the last row; memcpy serves the others at any
// alignment.
template <int Bytes>
void store(uint8_t* d, uint32_t v) {
  if (Bytes == 3) {
    d[0] = static_cast<uint8_t>(v);
    d[1] = static_cast<uint8_t>(v >> 8);
    d[2] = static_cast<uint8_t>(v >> 16);
  } else if (Bytes == 2) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(d, &w, 2);
  } else {
    std::memcpy(d, &v, 4);
  }
}

const unsigned char* source_row(const BitmapPixels& in, int r) {
  return in.pixels + (in.top_down ? r : in.rows - 1 - r) * in.stride;
}

template <int Bytes, class Pixel>
void convert_rows(const BitmapPixels& in, uint8_t* surface, long pitch, Pixel pixel) {
  for (int r = 0; r < in.rows; ++r) {
    const unsigned char* row = source_row(in, r);
    uint8_t* d = surface + r * pitch;
    for (int x = 0; x < in.width; ++x) store<Bytes>(d + Bytes * x, pixel(row, x));
  }
}

// 24-bit rows onto 24 bits in the usual layout: the file's bytes are the
// display's, a row is one copy.
void copy_rows(const BitmapPixels& in, uint8_t* surface, long pitch) {
  for (int r = 0; r < in.rows; ++r)
    std::memcpy(surface + r * pitch, source_row(in, r), 3 * static_cast<size_t>(in.width));
}

// 24-bit rows onto 32 bits in the usual layout: each pixel its three bytes
// and a zero.
void rows_to_xrgb(const BitmapPixels& in, uint8_t* surface, long pitch) {
  const bool vector = vector_rows();
  for (int r = 0; r < in.rows; ++r) {
    if (vector)
      bgr_to_xrgb_vector(source_row(in, r), surface + r * pitch, in.width);
    else
      bgr_to_xrgb_plain(source_row(in, r), surface + r * pitch, in.width);
  }
}

// 24-bit rows onto 16 bits, in any layout.
void rows_to_16(const BitmapPixels& in, uint8_t* surface, long pitch, const PixelLayout& l) {
  if (!vector_rows()) {
    const ChannelTables t(l, true);
    for (int r = 0; r < in.rows; ++r) bgr_to_16_plain(source_row(in, r), surface + r * pitch, in.width, t);
    return;
  }
  for (int r = 0; r < in.rows; ++r) bgr_to_16_vector(source_row(in, r), surface + r * pitch, in.width, l);
}

template <int Bytes>
void convert_depth(const BitmapPixels& in, uint32_t bit_count, uint8_t* surface, long pitch, const ChannelTables& t) {
  if (bit_count == 24) {
    convert_rows<Bytes>(in, surface, pitch, [&t](const unsigned char* row, int x) { return t(row + 3 * x); });
    return;
  }
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) {
    const unsigned char bgr[3] = {static_cast<unsigned char>(in.palette[i]),
                                  static_cast<unsigned char>(in.palette[i] >> 8),
                                  static_cast<unsigned char>(in.palette[i] >> 16)};
    lut[i] = t(bgr);
  }
  convert_rows<Bytes>(in, surface, pitch, [&lut](const unsigned char* row, int x) { return lut[row[x]]; });
}

// Step 8 of loading: false at a depth with no conversion.
bool convert(const BitmapPixels& in, uint32_t bit_count, uint8_t* pixels, long pitch) {
  const PixelLayout& l = graph.layout;
  const bool usual = l.red_shift == 16 && l.green_shift == 8 && l.blue_shift == 0;
  switch (graph.depth) {
    case 16:
      if (bit_count == 24)
        rows_to_16(in, pixels, pitch, l);
      else
        convert_depth<2>(in, bit_count, pixels, pitch, ChannelTables(l, true));
      return true;
    case 24:
      if (bit_count == 24 && usual)
        copy_rows(in, pixels, pitch);
      else
        convert_depth<3>(in, bit_count, pixels, pitch, ChannelTables(l, false));
      return true;
    case 32:
      if (bit_count == 24 && usual)
        rows_to_xrgb(in, pixels, pitch);
      else
        convert_depth<4>(in, bit_count, pixels, pitch, ChannelTables(l, false));
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

ZORVGRAPH_API unsigned char* zorv_graph_load_bitmap(const char* file_name, int* width_out, int* height_out) noexcept {
  BitmapInfo info;
  Cause fault;
  unsigned char* buffer = read_bitmap(file_name, &info, &fault);
  if (!buffer) return fail.null(__func__, "%s", fault.text);
  if (width_out) *width_out = info.width;
  if (height_out) *height_out = info.height;
  return buffer;
}

ZORVGRAPH_API int zorv_graph_load_image(const char* file_name, int* width_out, int* height_out) noexcept {
  const int h = find_free_slot();
  if (!graph.initialised) return fail(__func__, kNotInitialised, "not initialised");
  if (h < 0) return fail(__func__, kNoFreeSlot, "all %d surface handles are in use", kSlotCount - 1);
  BitmapInfo info;
  Cause fault;
  // The file's bytes are the load's own: its block goes back on every return.
  const HeapBlock file_block(read_bitmap(file_name, &info, &fault));
  const unsigned char* buffer = file_block.get();
  if (!buffer) return fail(__func__, kUnreadableBitmap, "%s", fault.text);
  BitmapPixels in;
  if (!lay_out(buffer, info, &in, &fault)) return fail(__func__, kUnreadableBitmap, "%s: %s", file_name, fault.text);
  if (graph.depth == 0) {
    if (width_out) *width_out = info.width;
    if (height_out) *height_out = info.height;
    graph.slots[h].hold_nothing();
    fail.warn(__func__,
              "no display mode is set yet: handle %d for %s has no surface, so every blit of it fails; "
              "set the mode first",
              h, file_name);
    return h;
  }

  DDSURFACEDESC desc = sized_record<DDSURFACEDESC>();
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwHeight = static_cast<DWORD>(in.rows);
  desc.dwWidth = static_cast<DWORD>(in.width);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface* surface = nullptr;
  HRESULT hr = graph.directdraw->CreateSurface(&desc, &surface, nullptr);
  if (FAILED(hr)) {
    store_error(hr);
    return fail(__func__, kSurfaceFailed, "CreateSurface of %dx%d for %s refused: %s", in.width, in.rows, file_name,
                ddraw_error(hr).text);
  }
  graph.slots[h].hold(surface);
  surface_written(h);
  hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
  if (FAILED(hr)) {
    store_error(hr);
    surface->Release();  // the handle is not returned, so the slot goes back too
    graph.slots[h].free();
    return fail(__func__, kSurfaceFailed, "Lock of the new surface for %s refused: %s", file_name,
                ddraw_error(hr).text);
  }
  const int result =
      convert(in, info.bit_count, static_cast<uint8_t*>(desc.lpSurface), desc.lPitch) ? h : kNoConversion;
  surface->Unlock(nullptr);
  if (result < 0) {
    surface->Release();
    graph.slots[h].free();
  }
  if (width_out) *width_out = info.width;
  if (height_out) *height_out = in.rows;
  if (result == kNoConversion)
    return fail(__func__, kNoConversion, "no conversion to the display depth %d, only 16, 24 and 32", graph.depth);
  return result;
}

}  // extern "C"
}  // namespace zorv
