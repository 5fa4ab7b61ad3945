#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses: OUT/bmp, OUT/wav, OUT/settings.

Every seed is made here, byte by byte; none comes from elsewhere.
Usage: make_corpus.py OUT
"""
import math
import os
import struct
import sys


def bmp(width, height, bits=24, info_size=40, offset=None, colours=0, reserved=0, pixel=None, palette=None):
    """A BMP file; pixel(x, y) gives (b, g, r) or, at 8 bits, an index; y counts stored rows."""
    rows = abs(height)
    stride = (bits // 8 * width + 3) // 4 * 4
    if bits == 8 and palette is None:
        palette = [(i, 255 - i, (i * 7) & 255) for i in range(colours or 256)]
    pal = b"".join(bytes((b, g, r, 0)) for b, g, r in (palette or []))
    if offset is None:
        offset = 14 + info_size + len(pal)
    data = bytearray()
    for y in range(rows):
        row = bytearray()
        for x in range(width):
            if pixel:
                p = pixel(x, y)
            elif bits == 8:
                p = (x * 3 + y * 5) % (colours or 256)
            else:
                p = ((x * 40) & 255, (y * 60) & 255, (x * y * 13) & 255)
            row += bytes([p]) if bits == 8 else bytes(p)
        row += bytes(stride - len(row))
        data += row
    header = b"BM" + struct.pack("<IHHI", offset + len(data), reserved & 0xFFFF, reserved >> 16, offset)
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, 0, len(data), 2835, 2835, colours, 0)
    info += bytes(info_size - len(info))
    out = bytearray(header + info + pal)
    out += bytes(max(0, offset - len(out)))
    return bytes(out + data)


def bmp_seeds():
    yield "24bit_3x2", bmp(3, 2)
    yield "24bit_4x3", bmp(4, 3)
    yield "24bit_5x1_topdown", bmp(5, -1)
    yield "24bit_top_down_7x5", bmp(7, -5)
    yield "24bit_larger_than_display", bmp(70, 41, reserved=0x3700)
    yield "24bit_keyed", bmp(9, 9, reserved=0x0001, pixel=lambda x, y: (0, 0, 255) if (x + y) % 3 else (1, 2, 3))
    yield "24bit_v5_header", bmp(6, 4, info_size=124)
    yield "24bit_offset_past_gap", bmp(5, 3, offset=80)
    yield "8bit_full_palette", bmp(8, 8, bits=8)
    yield "8bit_short_palette", bmp(5, 3, bits=8, colours=4)
    yield "8bit_index_past_palette", bmp(4, 2, bits=8, colours=2, pixel=lambda x, y: 3)
    yield "8bit_top_down_keyed", bmp(11, -6, bits=8, colours=16, reserved=0x0001)
    yield "55_bytes", bmp(1, 1)[:55]
    yield "header_only", bmp(2, 2)[:54]
    yield "rows_cut_short", bmp(6, 6)[:90]
    yield "bit_count_32", bmp(2, 2)[:28] + struct.pack("<H", 32) + bmp(2, 2)[30:]
    yield "huge_sides", bmp(2, 2)[:18] + struct.pack("<ii", 0x7FFFFFFF, -0x80000000) + bmp(2, 2)[26:]
    # An 8-bit file marked RLE8: its bytes would pass as rows, but load_image refuses the compression.
    yield "8bit_rle8_marked", bmp(4, 2, bits=8)[:30] + struct.pack("<I", 1) + bmp(4, 2, bits=8)[34:]


def chunk(cid, body, size=None):
    data = cid + struct.pack("<I", len(body) if size is None else size) + body
    return data + (b"\0" if len(body) % 2 else b"")


def fmt(channels=1, rate=22050, bits=16, tag=1, extra=b"", align=None, byte_rate=None):
    align = channels * bits // 8 if align is None else align
    byte_rate = rate * align if byte_rate is None else byte_rate
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, byte_rate, align, bits) + extra)


def samples(channels, bits, frames):
    out = bytearray()
    for i in range(frames):
        for c in range(channels):
            v = math.sin(i * (c + 1) * 0.3)
            if bits == 8:
                out += bytes([int(128 + 100 * v)])
            else:
                n = bits // 8
                out += int(v * (2 ** (bits - 2))).to_bytes(n, "little", signed=True)
    return bytes(out)


def riff(*chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


def wav_seeds():
    for channels, bits, rate in ((1, 8, 8000), (2, 16, 44100), (1, 24, 48000), (6, 32, 22050), (2, 16, 11025)):
        yield f"pcm_{channels}ch_{bits}bit_{rate}", riff(fmt(channels, rate, bits),
                                                          chunk(b"data", samples(channels, bits, 64)))
    yield "fmt_18_bytes", riff(fmt(extra=b"\0\0"), chunk(b"data", samples(1, 16, 32)))
    yield "list_before_fmt", riff(chunk(b"LIST", b"INFOISFT\x05\0\0\0zorv\0"), fmt(), chunk(b"data", samples(1, 16, 8)))
    yield "odd_chunk_padded", riff(fmt(), chunk(b"junk", b"abc"), chunk(b"data", samples(1, 8, 33)))
    yield "data_before_fmt", riff(chunk(b"data", samples(1, 16, 4)), fmt())
    yield "float_tag", riff(fmt(1, 44100, 32, tag=3), chunk(b"data", bytes(64)))
    yield "extensible_tag", riff(fmt(2, 44100, 16, tag=0xFFFE, extra=struct.pack("<H", 22) + bytes(22)),
                                 chunk(b"data", bytes(64)))
    yield "bad_block_align", riff(fmt(2, 44100, 16, align=3), chunk(b"data", bytes(64)))
    yield "empty_data", riff(fmt(), chunk(b"data", b""))
    yield "data_cut_short", riff(fmt(), chunk(b"data", samples(1, 16, 64)))[:100]
    yield "data_declares_more", riff(fmt(), chunk(b"data", samples(1, 16, 8), size=0x7FFFFFF0))
    yield "riff_size_too_small", riff(fmt(), chunk(b"data", samples(1, 16, 8)), size=20)
    yield "no_data", riff(fmt())
    yield "rate_low", riff(fmt(1, 50, 16), chunk(b"data", samples(1, 16, 16)))
    yield "not_riff", b"RIFX" + riff(fmt())[4:]


def record(op, application, name, data):
    return bytes([op, len(data)]) + application + b"\0" + name + b"\0" + data


def settings_seeds():
    dword = struct.pack("<I", 1234)
    yield "set_get_dword", record(0, b"Zorv", b"Volume", dword) + record(1, b"Zorv", b"Volume", b"")
    yield "set_get_string", record(4, b"Zorv\\Demo", b"Name", b"player one\0") + record(5, b"Zorv\\Demo", b"Name", b"")
    yield "exact_string", record(4, b"Zorv", b"Title", b"no terminator") + record(5, b"Zorv", b"Title", b"")
    yield "case_changed", record(4, b"MyGame", b"Level", b"7") + record(2, b"mygame", b"LEVEL", bytes(200))
    yield "too_small", record(4, b"Game", b"Motto", b"a long motto") + record(3, b"Game", b"Motto", b"abc")
    yield "room_for_nul", record(4, b"Game", b"S", b"xyz") + record(7, b"Game", b"S", bytes(10))
    yield "missing", record(1, b"Nobody", b"x", b"") + record(0, b"A", b"v", b"") + record(1, b"A", b"w", b"")
    yield "separators", record(4, b"A\\\\B\\", b"v", b"1") + record(1, b"a\\b", b"V", b"")
    yield "bad_arguments", b"".join(record(op, b"A", b"v", b"data") for op in (0x20, 0x28, 0x30, 0x38, 0x31, 0x41))
    yield "long_path", record(0, b"x" * 246, b"v", dword) + record(0, b"x" * 247, b"v", dword)
    yield "empty_names", record(4, b"", b"", b"") + record(1, b"", b"", b"")
    yield "overwrite", record(0, b"G", b"v", dword) + record(4, b"G", b"V", b"longer value") + record(1, b"G", b"v", b"")
    yield "high_bytes", record(4, b"Spiel\xc3\x9c", b"\xc3\xa4\xff", b"\xff\xfe") + record(2, b"spiel\xc3\x9c", b"\xc3\xa4\xff", bytes(4))


def main():
    out = sys.argv[1]
    for name, seeds in (("bmp", bmp_seeds), ("wav", wav_seeds), ("settings", settings_seeds)):
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for seed, data in seeds():
            with open(os.path.join(folder, seed), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
