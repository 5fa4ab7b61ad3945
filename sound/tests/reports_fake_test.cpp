// What the sound exports tell the debug channel: one line for each failure,
// naming the export, the code and the cause; nothing for a success.
#include <gtest/gtest.h>
#include <zorv_snd.h>
#include <zorvfake/debug.h>
#include <zorvfake/mmio.h>

#include <functional>
#include <string>
#include <vector>

#include "wave_file.h"

namespace {

namespace debug = zorvfake::debug;
namespace dsound = zorvfake::dsound;
namespace mmio = zorvfake::mmio;
using Lines = std::vector<std::string>;

// A good file: its format read, then its six sample bytes.
void script_wave(const std::string& format = wavetest::pcm(1, 22050, 16) + wavetest::u16(0)) {
  // The declared size has to match the six bytes queued as the second read, because a load that
  // gets fewer bytes than the chunk declares answers ZORV_SND_CANNOT_READ.
  mmio::set_chunk_size(winplat::mmioFOURCC('d', 'a', 't', 'a'), 6);
  // Reads are answered in the order they are queued, so the 18-byte format (16 bytes from pcm plus
  // a two-byte tail) must go in before the samples.
  mmio::queue_read(format);
  mmio::queue_read("\x01\x02\x03\x04\x05\x06");
}

struct Case {
  const char* name;
  // May be null when the fixture's starting state is enough; the test checks before calling it.
  std::function<void()> arrange;  // runs with the device open and the sound a.wav in handle 1
  std::function<int()> call;
  int result;
  // The whole expected output in order, so an extra line fails a case just as a missing one does;
  // empty for a call that succeeds.
  Lines lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"load_done", [] { script_wave(); }, [] { return zorv_snd_load("b.wav"); }, 2, {}},
    {"play_done", nullptr, [] { return zorv_snd_play(1, 1); }, ZORV_SND_DONE, {}},
    {"init_twice",
     nullptr,
     [] { return zorv_snd_init(nullptr); },
     ZORV_SND_ALREADY_INITIALISED,
     {"sound: zorv_snd_init -5: already initialised"}},
    {"not_initialised",
     [] { zorv_snd_kill(); },
     [] { return zorv_snd_play(1, 0); },
     ZORV_SND_NOT_INITIALISED,
     {"sound: zorv_snd_play -4: not initialised"}},
    {"device_refused",
     [] {
       // SetUp has already opened the device, so without this kill the init would stop at -5 and
       // the queued refusal would not be reached.
       zorv_snd_kill();
       dsound::queue_result("DirectSoundCreate", winplat::DSERR_NODRIVER);
     },
     [] { return zorv_snd_init(nullptr); },
     ZORV_SND_PLATFORM_FAILED,
     {"sound: zorv_snd_init -101: DirectSoundCreate refused: DSERR_NODRIVER"}},
    {"handle_out_of_range",
     nullptr,
     [] { return zorv_snd_stop(128); },
     ZORV_SND_BAD_HANDLE,
     {"sound: zorv_snd_stop -1: handle 128 outside 0..127"}},
    {"empty_slot",
     nullptr,
     [] { return zorv_snd_set_volume(5, 50); },
     ZORV_SND_NO_SOUND,
     {"sound: zorv_snd_set_volume -2: handle 5 holds no sound"}},
    {"volume_too_loud",
     nullptr,
     [] { return zorv_snd_set_volume(1, 101); },
     ZORV_SND_BAD_VOLUME,
     {"sound: zorv_snd_set_volume -6: volume 101 outside 0..100"}},
    {"pan_too_far",
     nullptr,
     [] { return zorv_snd_set_pan(1, -101); },
     ZORV_SND_BAD_PAN,
     {"sound: zorv_snd_set_pan -7: pan -101 outside -100..100"}},
    {"play_refused",
     [] { dsound::queue_result("Play", winplat::DSERR_BUFFERLOST); },
     [] { return zorv_snd_play(1, 0); },
     ZORV_SND_PLATFORM_FAILED,
     {"sound: zorv_snd_play -101: Play on handle 1 refused: DSERR_BUFFERLOST"}},
    {"null_name",
     nullptr,
     [] { return zorv_snd_load(nullptr); },
     ZORV_SND_CANNOT_OPEN,
     {"sound: zorv_snd_load -201: file name is null"}},
    {"missing_file",
     [] { mmio::queue_result("mmioOpenA", 0); },
     [] { return zorv_snd_load("missing.wav"); },
     ZORV_SND_CANNOT_OPEN,
     {"sound: zorv_snd_load -201: cannot open missing.wav"}},
    {"extensible_format",
     [] { script_wave(wavetest::format16(0xFFFE, 1, 22050, 16) + wavetest::u16(0)); },
     [] { return zorv_snd_load("wide.wav"); },
     ZORV_SND_NOT_PCM_WAVE,
     {"sound: zorv_snd_load -203: wide.wav: format tag 65534 (WAVE_FORMAT_EXTENSIBLE), only 1 (PCM) loads: sox "
      "in.wav -t wavpcm out.wav makes one"}},
    {"short_data",
     [] {
       script_wave();
       // The first result answers the format read in full (18 bytes), the second cuts the sample
       // read to 5 of 6.
       mmio::queue_result("mmioRead", 18);
       mmio::queue_result("mmioRead", 5);
     },
     [] { return zorv_snd_load("cut.wav"); },
     ZORV_SND_CANNOT_READ,
     {"sound: zorv_snd_load -202: cut.wav: read 5 of the 6 data bytes"}},
    {"buffer_refused",
     [] {
       script_wave();
       // Queued after SetUp has loaded a.wav, so the refusal meets the buffer for b.wav.
       dsound::queue_result("CreateSoundBuffer", winplat::DSERR_INVALIDPARAM);
     },
     [] { return zorv_snd_load("b.wav"); },
     ZORV_SND_PLATFORM_FAILED,
     {"sound: zorv_snd_load -101: CreateSoundBuffer of a 6-byte buffer refused: DSERR_INVALIDPARAM"}},
};

class SoundReports : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The fakes keep their state outside the fixture, so both are cleared before init makes its
    // first call.
    dsound::reset();
    mmio::reset();
    ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
    // This script is used up by the load below; a case that loads again has to queue its own, and
    // gets handle 2.
    script_wave();
    ASSERT_EQ(zorv_snd_load("a.wav"), 1);
  }
  void TearDown() override { zorv_snd_kill(); }
};

TEST_P(SoundReports, EachFailureSaysWhyAndSuccessesSayNothing) {
  const Case& c = GetParam();
  if (c.arrange) c.arrange();
  // Comes after arrange so that nothing reported during the setup or by arrange itself counts
  // against the call under test.
  debug::reset();
  EXPECT_EQ(c.call(), c.result);
  EXPECT_EQ(debug::lines(), c.lines);
}

// The case name becomes the test's suffix, so it must be unique in the table and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Exports, SoundReports, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
