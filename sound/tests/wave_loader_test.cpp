// The loader on files written here, walked by the stand-in's mmio, with a
// scripted DirectSound that shows the format and the bytes it was given.
#include <gtest/gtest.h>
#include <zorv_snd.h>
#include <zorvfake/dsound.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "wave_file.h"

namespace {
using namespace wavetest;
using zorvfake::dsound::contents;
using zorvfake::dsound::last_description;
using zorvfake::dsound::last_format;

// Feeds small hand-built files to zorv_snd_load and checks the handle or error code it returns.
// For files that load, the fake DirectSound then shows which format, size and bytes reached the
// buffer. Files that fit one pattern are rows of a table run by a parameterised test; the others,
// such as pipes, huge files and sox output, have tests of their own on the same fixture, which
// starts each test with a reset fake and a fresh zorv_snd_init.
const std::string kSamples = sine16(1, 22050, 440, 0.5, 50);  // 100 bytes
const std::string kFmt = chunk("fmt ", pcm(1, 22050, 16));
const std::string kFmt18 = chunk("fmt ", pcm(1, 22050, 16) + u16(0));
const std::string kData = chunk("data", kSamples);

// One file and its expected result. A positive code is the handle, 1 because each case loads a
// single sound after a fresh init; otherwise it is the error.
struct Case {
  const char* name;
  std::string file;
  int code;
  int cb_size = -1;  // the cbSize passed to the buffer, when loaded
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure prints the case name
// instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The cbSize values show that 18 bytes of format are read even from a 16-byte chunk: the last two
// then come from the next header, 'd' 0x64 and 'a' 0x61, little-endian 0x6164. In
// ends_after_format those two bytes do not exist, hence the read error. Data must follow the
// format inside the same form, and a declared data size may not pass the end of the file, not even
// by one byte (101 against 100). A form size past the end is tolerated.
const Case kCases[] = {
    {"plain", riff("WAVE", kFmt + kData), 1, 0x6164},  // "da" of the next header
    {"format_of_18", riff("WAVE", kFmt18 + kData), 1, 0},
    {"ends_after_format", riff("WAVE", kFmt), ZORV_SND_CANNOT_READ},
    {"odd_junk_and_list_around_format", riff("WAVE", chunk("JUNK", "abc") + kFmt + chunk("LIST", "INFOx") + kData), 1,
     0x494c},  // "LI"
    {"odd_format_chunk_with_pad", riff("WAVE", chunk("fmt ", pcm(1, 22050, 16) + "\x07") + kData), 1, 0x07},
    {"data_before_format", riff("WAVE", kData + kFmt18), ZORV_SND_NOT_PCM_WAVE},
    {"avi_form_first", riff("AVI ", chunk("avih", "1234")) + riff("WAVE", kFmt + kData), 1, 0x6164},
    {"list_at_top_first", chunk("LIST", "INFO") + riff("WAVE", kFmt + kData), 1, 0x6164},
    {"avi_only", riff("AVI ", kFmt + kData), ZORV_SND_NOT_PCM_WAVE},
    {"tag_2", riff("WAVE", chunk("fmt ", format16(2, 1, 22050, 4)) + kData), ZORV_SND_NOT_PCM_WAVE},
    {"tag_3", riff("WAVE", chunk("fmt ", format16(3, 1, 22050, 32)) + kData), ZORV_SND_NOT_PCM_WAVE},
    {"tag_fffe", riff("WAVE", chunk("fmt ", format16(0xFFFE, 1, 22050, 16) + u16(22) + std::string(22, '\0')) + kData),
     ZORV_SND_NOT_PCM_WAVE},
    {"data_longer_than_file", riff("WAVE", kFmt + chunk_declaring("data", 1000, kSamples)), ZORV_SND_CANNOT_READ},
    {"data_one_byte_longer_than_file", riff("WAVE", kFmt + chunk_declaring("data", 101, kSamples)),
     ZORV_SND_CANNOT_READ},
    {"data_declaring_4_gib", riff("WAVE", kFmt + chunk_declaring("data", 0xFFFFFFF0u, kSamples)), ZORV_SND_CANNOT_READ},
    {"data_past_form_end", chunk("RIFF", "WAVE" + kFmt) + kData, ZORV_SND_NOT_PCM_WAVE},
    {"form_size_past_file", chunk_declaring("RIFF", 0xFFFFFFF0u, "WAVE" + kFmt + kData), 1, 0x6164},
    {"huge_chunk_before_format", riff("WAVE", chunk_declaring("JUNK", 0xFFFFFFF0u, "") + kFmt + kData),
     ZORV_SND_NOT_PCM_WAVE},
    {"no_format", riff("WAVE", kData), ZORV_SND_NOT_PCM_WAVE},
    {"not_riff", "0123456789", ZORV_SND_NOT_PCM_WAVE},
    {"empty_file", "", ZORV_SND_NOT_PCM_WAVE},
    {"stereo_8_bit", riff("WAVE", chunk("fmt ", pcm(2, 11025, 8) + u16(0)) + kData), 1, 0},
};

class WaveLoader : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The fake's state is global to the process, so whatever the previous test left is cleared
    // before init.
    zorvfake::dsound::reset();
    ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
  }
  void TearDown() override {
    zorv_snd_kill();
    // The tests may leave sounds loaded, so this holds only if zorv_snd_kill releases their
    // buffers.
    EXPECT_EQ(zorvfake::dsound::live_buffers(), 0);
  }
  TempDir dir;
};

TEST_P(WaveLoader, LoadsOrRefusesWithItsCode) {
  const Case& c = GetParam();
  std::string path = dir.write("a.wav", c.file);
  ASSERT_EQ(zorv_snd_load(path.c_str()), c.code);
  if (c.code > 0) {
    EXPECT_EQ(last_format().cbSize, c.cb_size);
    EXPECT_EQ(last_description().dwBufferBytes, kSamples.size());
    auto bytes = contents(1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kSamples);
  } else {
    EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_NO_SOUND);  // the slot stayed empty
  }
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, WaveLoader, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A separate name for the TEST_F tests, which run once and have no parameter: GetParam must not be
// called in them.
class WaveLoaderFiles : public WaveLoader {};

TEST_F(WaveLoaderFiles, MissingFileOrFolderCannotBeOpened) {
  EXPECT_EQ(zorv_snd_load(dir.file("missing.wav").c_str()), ZORV_SND_CANNOT_OPEN);
  // Joining an empty name to the path gives the temporary folder itself.
  EXPECT_EQ(zorv_snd_load(dir.file("").c_str()), ZORV_SND_CANNOT_OPEN);
  EXPECT_EQ(zorv_snd_load(""), ZORV_SND_CANNOT_OPEN);
  EXPECT_EQ(zorv_snd_load(nullptr), ZORV_SND_CANNOT_OPEN);
  // A named pipe with no writer: refused at once, not waited on.
  std::string pipe = dir.file("pipe.wav");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(zorv_snd_load(pipe.c_str()), ZORV_SND_CANNOT_OPEN);
}

// The read system calls the process has made so far; -1 where the kernel does not count them.
long read_calls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = -1;
  // Each line reads "name: number" and >> stops at the space, so the colon stays in the key.
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

TEST_F(WaveLoaderFiles, EmptyChunksAreSkippedInsideTheBuffer) {
  // 64 MiB of zero bytes: 8 Mi empty chunks, none of them a form.
  constexpr long kSize = 64L << 20;
  std::string path = dir.file("zeros.wav");
  { std::ofstream create(path); }
  // Extends the empty file with zeros without writing 64 MiB. Each 8 zero bytes read as a chunk
  // header with size 0.
  ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
  // The count covers the whole process, so only the difference matters. The limit is 8192 + 16 =
  // 8208 reads, while one read per header would take over 8 million.
  long before = read_calls();
  if (before < 0) GTEST_SKIP() << "no read count in /proc/self/io";
  EXPECT_EQ(zorv_snd_load(path.c_str()), ZORV_SND_NOT_PCM_WAVE);
  // One read per 8 KiB of the file, and a few for the count itself.
  EXPECT_LE(read_calls() - before, kSize / 8192 + 16);
}

TEST_F(WaveLoaderFiles, EmptyDataReachesTheBufferWithSizeZero) {
  std::string path = dir.write("a.wav", riff("WAVE", kFmt18 + chunk("data", "")));
  EXPECT_EQ(zorv_snd_load(path.c_str()), 1);
  EXPECT_EQ(last_description().dwBufferBytes, 0u);
}

TEST_F(WaveLoaderFiles, PassesTheFormatAsRead) {
  // Three channels of 24 bits give a block of 3 * 24 / 8 = 9 bytes. The cbSize of 9 promises extra
  // bytes that the chunk lacks, and the 100 data bytes are no multiple of 9, yet the file loads
  // with its fields unchanged.
  std::string path = dir.write("a.wav", riff("WAVE", chunk("fmt ", format16(1, 3, 12345, 24) + u16(9)) + kData));
  ASSERT_EQ(zorv_snd_load(path.c_str()), 1);
  winplat::WAVEFORMATEX f = last_format();
  EXPECT_EQ(f.nChannels, 3);
  EXPECT_EQ(f.nSamplesPerSec, 12345u);
  EXPECT_EQ(f.nAvgBytesPerSec, 12345u * 9);
  EXPECT_EQ(f.nBlockAlign, 9);
  EXPECT_EQ(f.wBitsPerSample, 24);
  EXPECT_EQ(f.cbSize, 9);
}

// Files written by sox, a widely used writer: plain PCM loads; its
// extensible format (more than two channels or more than 16 bits) does not,
// until the conversion the reference gives (-t wavpcm) makes it plain PCM.
TEST_F(WaveLoaderFiles, FilesWrittenBySox) {
  if (std::system("sox --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox not installed";
  struct Sox {
    const char* args;
    bool converted;
    int code;
    unsigned channels, rate, bits;
  };
  const Sox files[] = {
      {"-r 22050 -c 1 -b 16", false, 1, 1, 22050, 16},
      {"-r 11025 -c 2 -e unsigned-integer -b 8", false, 1, 2, 11025, 8},
      {"-r 44100 -c 1 -b 24", false, ZORV_SND_NOT_PCM_WAVE, 0, 0, 0},
      {"-r 44100 -c 6 -b 16", false, ZORV_SND_NOT_PCM_WAVE, 0, 0, 0},
      {"-r 44100 -c 1 -b 24", true, 1, 1, 44100, 24},
      {"-r 48000 -c 6 -b 16", true, 1, 6, 48000, 16},
  };
  for (const Sox& s : files) {
    std::string path = dir.file("sox.wav");
    std::string command = std::string("sox -n ") + s.args + " '" + path + "' synth 0.1 sine 440";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    if (s.converted) {
      std::string plain = dir.file("sox-plain.wav");
      command = "sox '" + path + "' -t wavpcm '" + plain + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      path = plain;
    }
    int handle = zorv_snd_load(path.c_str());
    // Any handle counts as 1, so the check does not depend on which slot was used.
    EXPECT_EQ(handle < 0 ? handle : 1, s.code) << s.args << (s.converted ? " converted" : "");
    // After a refusal last_format() would not describe this file.
    if (handle < 0) continue;
    winplat::WAVEFORMATEX f = last_format();
    EXPECT_EQ(f.nChannels, s.channels);
    EXPECT_EQ(f.nSamplesPerSec, s.rate);
    EXPECT_EQ(f.wBitsPerSample, s.bits);
    // 0.1 s rounded to whole frames: at 11025 Hz (11025 + 5) / 10 = 1103 frames, times 2 channels
    // of 8 bits is 2206 bytes.
    EXPECT_EQ(last_description().dwBufferBytes, (s.rate + 5) / 10 * s.channels * s.bits / 8) << s.args;
    zorv_snd_unload(handle);
  }
}

}  // namespace
