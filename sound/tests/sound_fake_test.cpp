// The library against scripted DirectSound and mmio: the calls made, the
// values passed, and every failure path with the table left as it was.
#include <gtest/gtest.h>
#include <zorv_snd.h>
#include <zorvfake/dsound.h>
#include <zorvfake/mmio.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "wave_file.h"

// A counting allocator around malloc and free (linked with --wrap): tracks and
// counts the blocks of one watched size and can refuse it.
extern "C" void* __real_malloc(size_t);
// With --wrap=malloc and --wrap=free the linker sends calls to the __wrap_ functions below and
// resolves the __real_ names to the allocator's own.
extern "C" void __real_free(void*);
namespace {
// Zero switches the watching or the refusing off. The two are independent, so a test can refuse
// the same size it watches.
size_t watched_size = 0, refused_size = 0;
void* watched_blocks[8];
// watched_live counts the blocks not yet freed and is also the number of used entries in
// watched_blocks; watched_made only grows until SetUp clears it.
int watched_live = 0, watched_made = 0;
}  // namespace
extern "C" void* __wrap_malloc(size_t size) {
  // A refused request returns before the real call and is not counted, so watched_made shows
  // blocks that were actually handed out.
  if (refused_size && size == refused_size) return nullptr;
  void* p = __real_malloc(size);
  // The limit of 8 keeps the index inside watched_blocks; a block made while eight are live is
  // handed out without being recorded.
  if (p && watched_size && size == watched_size && watched_live < 8) {
    watched_blocks[watched_live++] = p;
    ++watched_made;
  }
  return p;
}
extern "C" void __wrap_free(void* p) {
  // Matches by address, not size, so a block recorded earlier is still struck off after a test
  // changes watched_size.
  for (int i = 0; i < watched_live; ++i)
    if (watched_blocks[i] == p) {
      // Fills the gap with the last entry: with three live blocks, freeing entry 0 lowers the
      // count to 2 and moves entry 2 into place 0. Order does not matter here.
      watched_blocks[i] = watched_blocks[--watched_live];
      break;
    }
  __real_free(p);
}

namespace {
using namespace zorvfake;
using Journal = std::vector<std::string>;
// The load treats the two codes differently: a lost buffer is restored and locked once more, while
// kFail from Lock gives up at once.
constexpr winplat::HRESULT kLost = winplat::DSERR_BUFFERLOST;
constexpr winplat::HRESULT kFail = winplat::DSERR_GENERIC;
// Must stay equal to the length of kSamples, since the scripts use it both as the watched block
// size and to work out where the data ends.
constexpr uint32_t kDataSize = 6;
// The first form of the buffer description: 20 bytes on 32-bit Windows, wider where pointers are.
const std::string kCreate = "CreateSoundBuffer(size=" + std::to_string(sizeof(winplat::DSBUFFERDESC)) +
                            ",";  // a size nothing else in the process allocates

// 18 bytes, the size of the load's format read. The last two are deliberately not zero, so a test
// can tell that they reach DirectSound unchanged.
const std::string kFormat = wavetest::pcm(1, 22050, 16) + wavetest::u16(0x4444);
const std::string kSamples = "\x01\x02\x03\x04\x05\x06";

// SetUp clears the fakes and the allocator counters, and TearDown kills the library and then looks
// for anything still held. Tests therefore get a leak check without asking. The members are public
// because the failure table's lambdas, which stand outside the class, call script_wave.
class SoundFake : public ::testing::Test {
 public:
  void SetUp() override {
    dsound::reset();
    mmio::reset();
    watched_size = kDataSize;
    refused_size = 0;
    watched_live = 0;
    watched_made = 0;
  }
  void TearDown() override {
    // Has to come before the checks, because kill is what releases the device and the loaded
    // buffers.
    zorv_snd_kill();
    EXPECT_EQ(watched_live, 0) << "sample block held past kill";
    EXPECT_EQ(dsound::live_devices(), 0);
    EXPECT_EQ(dsound::live_buffers(), 0);
  }
  void init() {
    ASSERT_EQ(zorv_snd_init(reinterpret_cast<void*>(0x1234)), ZORV_SND_DONE);
    // Drops the calls made by init, so a test's journal starts with its own first action.
    journal().clear();
  }
  // Scripts mmio for a good file: the format read, then the sample read.
  static void script_wave(const std::string& format = kFormat, const std::string& samples = kSamples) {
    // Taken from the samples themselves, so the declared size and the queued read agree for
    // whatever length a test passes.
    mmio::set_chunk_size(winplat::mmioFOURCC('d', 'a', 't', 'a'), static_cast<winplat::DWORD>(samples.size()));
    mmio::queue_read(format);
    mmio::queue_read(samples);
  }
  // Returns the handle and clears the journal, so a caller can both check the slot and compare the
  // calls that follow from an empty start. Tests that inspect the load itself call zorv_snd_load
  // directly.
  int load_good() {
    script_wave();
    int handle = zorv_snd_load("a.wav");
    journal().clear();
    return handle;
  }
  static Journal tail(size_t from) {
    const Journal& j = journal();
    // The start is clamped to the size, so a start past the end yields an empty journal. That also
    // covers size() - 4 on a shorter journal, where the unsigned subtraction wraps to a huge
    // number.
    return Journal(j.begin() + static_cast<long>(std::min(from, j.size())), j.end());
  }
};

TEST_F(SoundFake, EveryExportButInitKillAndFnCoreNeedsTheDevice) {
  // Handles in and out of range, along with volumes and pans of 500, all give the same code: the
  // device check comes before the handle and value checks.
  for (int handle : {-1, 0, 1, 127, 500}) {
    int out = 77;
    EXPECT_EQ(zorv_snd_play(handle, 1), ZORV_SND_NOT_INITIALISED);
    EXPECT_EQ(zorv_snd_stop(handle), ZORV_SND_NOT_INITIALISED);
    EXPECT_EQ(zorv_snd_unload(handle), ZORV_SND_NOT_INITIALISED);
    EXPECT_EQ(zorv_snd_set_volume(handle, 500), ZORV_SND_NOT_INITIALISED);
    EXPECT_EQ(zorv_snd_get_volume(handle, &out), ZORV_SND_NOT_INITIALISED);
    EXPECT_EQ(zorv_snd_set_pan(handle, 500), ZORV_SND_NOT_INITIALISED);
    EXPECT_EQ(zorv_snd_get_pan(handle, &out), ZORV_SND_NOT_INITIALISED);
    // The getters leave the output alone when they fail.
    EXPECT_EQ(out, 77);
  }
  EXPECT_EQ(zorv_snd_load("missing.wav"), ZORV_SND_NOT_INITIALISED);
  // The device check also comes before the name check; with a device open the same call answers
  // ZORV_SND_CANNOT_OPEN.
  EXPECT_EQ(zorv_snd_load(nullptr), ZORV_SND_NOT_INITIALISED);
  EXPECT_EQ(fnCore(), 42);
  EXPECT_EQ(nCore, 0);
  // Kill without a device is allowed and makes no platform call, as the empty journal shows.
  zorv_snd_kill();
  EXPECT_TRUE(journal().empty());
  init();
  EXPECT_EQ(fnCore(), 42);
}

TEST_F(SoundFake, InitCreatesTheDefaultDeviceAtTheNormalLevel) {
  // Calls the export rather than the init() helper, which would clear the journal this test
  // compares.
  ASSERT_EQ(zorv_snd_init(reinterpret_cast<void*>(0x1234)), ZORV_SND_DONE);
  EXPECT_EQ(journal(), (Journal{"DirectSoundCreate(null,out,null)", "SetCooperativeLevel(0x1234,1)"}));
  journal().clear();
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_ALREADY_INITIALISED);
  // The second init is turned away before it reaches DirectSound, so the window passed with it has
  // no effect.
  EXPECT_TRUE(journal().empty());
}

TEST_F(SoundFake, FailedCreateLeavesTheLibraryUninitialised) {
  dsound::queue_result("DirectSoundCreate", kFail);
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_PLATFORM_FAILED);
  EXPECT_EQ(journal(), Journal{"DirectSoundCreate(null,out,null)"});
  EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_NOT_INITIALISED);
  // The queued failure was used up by the first attempt. Success here, not
  // ZORV_SND_ALREADY_INITIALISED, shows that the failed create left no state behind.
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
}

// Unlike a failed create, this failure still counts as initialised: the caller gets
// ZORV_SND_PLATFORM_FAILED, yet a further init is refused until kill has released the device.
TEST_F(SoundFake, RefusedCooperativeLevelKeepsTheDevice) {
  dsound::queue_result("SetCooperativeLevel", kFail);
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_PLATFORM_FAILED);
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_ALREADY_INITIALISED);
  EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_NO_SOUND);  // initialised: the handle check runs
  journal().clear();
  zorv_snd_kill();
  EXPECT_EQ(journal(), Journal{"device.Release()"});
  EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_NOT_INITIALISED);
}

// The setters get 500, which is out of range for both volume and pan, so a handle code in the
// answer proves which check ran first.
TEST_F(SoundFake, HandleCheckComesBeforeValueChecks) {
  init();
  ASSERT_EQ(load_good(), 1);
  struct Op {
    const char* name;
    std::function<int(int)> call;
  };
  int out = 0;
  const Op ops[] = {
      {"play", [](int h) { return zorv_snd_play(h, 1); }},
      {"stop", [](int h) { return zorv_snd_stop(h); }},
      {"unload", [](int h) { return zorv_snd_unload(h); }},
      {"set_volume", [](int h) { return zorv_snd_set_volume(h, 500); }},
      {"get_volume", [&](int h) { return zorv_snd_get_volume(h, &out); }},
      {"set_pan", [](int h) { return zorv_snd_set_pan(h, 500); }},
      {"get_pan", [&](int h) { return zorv_snd_get_pan(h, &out); }},
  };
  for (const Op& op : ops) {
    EXPECT_EQ(op.call(-1), ZORV_SND_BAD_HANDLE) << op.name;
    EXPECT_EQ(op.call(128), ZORV_SND_BAD_HANDLE) << op.name;
    // Handle 0 lies inside 0..127, so it passes the range check and fails as an empty slot, just
    // like the unused handle 2.
    EXPECT_EQ(op.call(0), ZORV_SND_NO_SOUND) << op.name;
    EXPECT_EQ(op.call(2), ZORV_SND_NO_SOUND) << op.name;
  }
  EXPECT_TRUE(journal().empty());
  // With a loaded handle the value check is reached. 101 and -1 are the first values outside
  // 0..100, and the empty journal below shows that none was passed on.
  EXPECT_EQ(zorv_snd_set_volume(1, 101), ZORV_SND_BAD_VOLUME);
  EXPECT_EQ(zorv_snd_set_volume(1, -1), ZORV_SND_BAD_VOLUME);
  EXPECT_EQ(zorv_snd_set_pan(1, 101), ZORV_SND_BAD_PAN);
  EXPECT_EQ(zorv_snd_set_pan(1, -101), ZORV_SND_BAD_PAN);
  EXPECT_TRUE(journal().empty());
}

TEST_F(SoundFake, VolumeAndPanConversions) {
  init();
  ASSERT_EQ(load_good(), 1);
  // Volume maps to (volume - 100) * 30 in DirectSound's hundredths of a decibel: 50 gives -1500,
  // or 15 dB down, and 0 gives -3000, which is quiet but not DirectSound's silence of -10000.
  const std::pair<int, int> volumes[] = {{100, 0}, {50, -1500}, {1, -2970}, {0, -3000}, {70, -900}};
  for (auto [volume, passed] : volumes) {
    journal().clear();
    // Starts outside the volume range, so a getter that wrote nothing would be noticed.
    int recorded = -1;
    EXPECT_EQ(zorv_snd_set_volume(1, volume), ZORV_SND_DONE);
    EXPECT_EQ(journal(), Journal{"b1.SetVolume(" + std::to_string(passed) + ")"});
    EXPECT_EQ(zorv_snd_get_volume(1, &recorded), ZORV_SND_DONE);
    EXPECT_EQ(recorded, volume);
  }
  // Pan maps to pan * 100, so 37 gives 3700 and the ends reach DirectSound's limits of -10000 and
  // 10000.
  const std::pair<int, int> pans[] = {{-100, -10000}, {37, 3700}, {100, 10000}, {0, 0}, {-5, -500}};
  for (auto [pan, passed] : pans) {
    journal().clear();
    int recorded = 99;
    EXPECT_EQ(zorv_snd_set_pan(1, pan), ZORV_SND_DONE);
    EXPECT_EQ(journal(), Journal{"b1.SetPan(" + std::to_string(passed) + ")"});
    EXPECT_EQ(zorv_snd_get_pan(1, &recorded), ZORV_SND_DONE);
    EXPECT_EQ(recorded, pan);
  }
}

TEST_F(SoundFake, RefusedSettersKeepTheRecordedValues) {
  init();
  ASSERT_EQ(load_good(), 1);
  int volume = -1, pan = -1;
  EXPECT_EQ(zorv_snd_get_volume(1, &volume), ZORV_SND_DONE);
  EXPECT_EQ(zorv_snd_get_pan(1, &pan), ZORV_SND_DONE);
  // A fresh load records 0 for both values without calling SetVolume or SetPan, so this 0 does not
  // mean that the buffer was turned down.
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(pan, 0);
  ASSERT_EQ(zorv_snd_set_volume(1, 70), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_set_pan(1, -30), ZORV_SND_DONE);
  dsound::queue_result("SetVolume", kLost);
  dsound::queue_result("SetPan", kFail);
  // 20 is a valid value, so the call gets as far as DirectSound and is refused there. The table is
  // expected to keep 70 and -30, the last values the platform accepted.
  EXPECT_EQ(zorv_snd_set_volume(1, 20), ZORV_SND_PLATFORM_FAILED);
  EXPECT_EQ(zorv_snd_set_pan(1, 20), ZORV_SND_PLATFORM_FAILED);
  EXPECT_EQ(zorv_snd_get_volume(1, &volume), ZORV_SND_DONE);
  EXPECT_EQ(zorv_snd_get_pan(1, &pan), ZORV_SND_DONE);
  EXPECT_EQ(volume, 70);
  EXPECT_EQ(pan, -30);
  // A null output is accepted, which lets a caller use the getter just to ask whether a handle
  // holds a sound.
  EXPECT_EQ(zorv_snd_get_volume(1, nullptr), ZORV_SND_DONE);
  EXPECT_EQ(zorv_snd_get_pan(1, nullptr), ZORV_SND_DONE);
}

TEST_F(SoundFake, PlayStopsThenPlaysLoopingOnlyForOne) {
  init();
  ASSERT_EQ(load_good(), 1);
  // Only the value 1 sets the looping flag; 2 and -1 play once, so a caller cannot pass just any
  // non-zero value as true.
  const std::pair<int, int> loops[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
  for (auto [loop, flags] : loops) {
    journal().clear();
    EXPECT_EQ(zorv_snd_play(1, loop), ZORV_SND_DONE);
    EXPECT_EQ(journal(), (Journal{"b1.Stop()", "b1.Play(0,0," + std::to_string(flags) + ")"})) << loop;
  }
  dsound::queue_result("Stop", kFail);  // ignored by play
  EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_DONE);
  dsound::queue_result("Play", kLost);
  EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_PLATFORM_FAILED);
  journal().clear();
  EXPECT_EQ(zorv_snd_stop(1), ZORV_SND_DONE);
  EXPECT_EQ(journal(), Journal{"b1.Stop()"});
  // The same failure that play ignores is reported when stop is the call that was asked for.
  dsound::queue_result("Stop", kFail);
  EXPECT_EQ(zorv_snd_stop(1), ZORV_SND_PLATFORM_FAILED);
}

TEST_F(SoundFake, UnloadStopsReleasesAndForgetsTheSlot) {
  init();
  ASSERT_EQ(load_good(), 1);
  ASSERT_EQ(zorv_snd_set_volume(1, 40), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_set_pan(1, 40), ZORV_SND_DONE);
  journal().clear();
  // Neither refusal stops the unload: it answers ZORV_SND_DONE and empties the slot, as the second
  // unload below confirms.
  dsound::queue_result("Stop", kFail);
  dsound::queue_result("Release", kFail);
  EXPECT_EQ(zorv_snd_unload(1), ZORV_SND_DONE);
  EXPECT_EQ(journal(), (Journal{"b1.Stop()", "b1.Release()"}));
  EXPECT_EQ(zorv_snd_unload(1), ZORV_SND_NO_SOUND);
  EXPECT_EQ(zorv_snd_get_volume(1, nullptr), ZORV_SND_NO_SOUND);
  // The sound lands in the same slot again, and the zeros read below show that the earlier 40s
  // were cleared with it.
  ASSERT_EQ(load_good(), 1);
  int volume = -1, pan = -1;
  zorv_snd_get_volume(1, &volume);
  zorv_snd_get_pan(1, &pan);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(pan, 0);
}

TEST_F(SoundFake, KillReleasesBuffersInSlotOrderThenTheDevice) {
  init();
  ASSERT_EQ(load_good(), 1);
  ASSERT_EQ(load_good(), 2);
  ASSERT_EQ(load_good(), 3);
  // Leaves a gap in the table, which kill must step over: the journal below goes from b1 to b3.
  ASSERT_EQ(zorv_snd_unload(2), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_set_volume(3, 90), ZORV_SND_DONE);
  journal().clear();
  zorv_snd_kill();
  // Kill releases the buffers without the Stop that unload makes first, and the device goes last
  // because the buffers were created from it.
  EXPECT_EQ(journal(), (Journal{"b1.Release()", "b3.Release()", "device.Release()"}));
  EXPECT_EQ(zorv_snd_get_volume(3, nullptr), ZORV_SND_NOT_INITIALISED);
  journal().clear();
  zorv_snd_kill();
  EXPECT_TRUE(journal().empty());
  init();
  EXPECT_EQ(zorv_snd_get_volume(3, nullptr), ZORV_SND_NO_SOUND);
  ASSERT_EQ(load_good(), 1);
  ASSERT_EQ(load_good(), 2);
  ASSERT_EQ(load_good(), 3);
  int volume = -1;
  zorv_snd_get_volume(3, &volume);
  // Slot 3 had a volume of 90 before the kill; 0 shows that the recorded values did not carry over
  // into the new session.
  EXPECT_EQ(volume, 0);
}

TEST_F(SoundFake, SecondInitKeepsTheTable) {
  init();
  ASSERT_EQ(load_good(), 1);
  ASSERT_EQ(zorv_snd_set_pan(1, 12), ZORV_SND_DONE);
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_ALREADY_INITIALISED);
  // Starts at 0, the value of a fresh slot, so reading 12 can only come from the entry made before
  // the second init.
  int pan = 0;
  EXPECT_EQ(zorv_snd_get_pan(1, &pan), ZORV_SND_DONE);
  EXPECT_EQ(pan, 12);
}

TEST_F(SoundFake, SlotsAreHandedOutLowestFirstAndNeverSlotZero) {
  init();
  // The table has handles 0..127 and slot 0 is not given out, which leaves 127 loads before it is
  // full.
  for (int expected = 1; expected <= 127; ++expected) ASSERT_EQ(load_good(), expected);
  // No file is scripted, because the search for a free slot comes before the file is opened.
  EXPECT_EQ(zorv_snd_load("a.wav"), ZORV_SND_NO_FREE_SLOT);
  EXPECT_TRUE(journal().empty());  // nothing opened
  ASSERT_EQ(zorv_snd_unload(2), ZORV_SND_DONE);
  EXPECT_EQ(load_good(), 2);
  EXPECT_EQ(zorv_snd_play(0, 0), ZORV_SND_NO_SOUND);
}

TEST_F(SoundFake, LoadWalksTheFileThenFillsOneBuffer) {
  init();
  // The journal below fixes the order: the seek to the end and back measures the file before the
  // samples are read, and the file is closed before the buffer is created, so a refused buffer has
  // no file left to close.
  script_wave();
  EXPECT_EQ(zorv_snd_load("dir/a.wav"), 1);
  EXPECT_EQ(journal(), (Journal{
                           "mmioOpenA(dir/a.wav,null,0x10000)",
                           "mmioDescend(ckid=0,size=0,type=WAVE,offset=0,flags=0,parent=null,0x20)",
                           "mmioDescend(ckid=fmt ,size=0,type=0,offset=0,flags=0,parent=RIFF,0x10)",
                           "mmioRead(18)",
                           "mmioAscend(0)",
                           "mmioDescend(ckid=data,size=16,type=0,offset=12,flags=0,parent=RIFF,0x10)",
                           "mmioSeek(0,2)",
                           "mmioSeek(12,0)",
                           "mmioRead(6)",
                           "mmioClose(0)",
                           kCreate + "flags=0xea,bytes=6,reserved=0,null)",
                           "b1.Lock(0,6,0)",
                           "b1.Unlock(start,6,null,0)",
                       }));
  winplat::WAVEFORMATEX f = dsound::last_format();
  // Compares the 18 bytes read from the file; sizeof the structure may be larger where the
  // compiler pads it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f), 18), kFormat);
  EXPECT_EQ(f.cbSize, 0x4444);
  EXPECT_EQ(dsound::last_description().dwSize, sizeof(winplat::DSBUFFERDESC));
  auto bytes = dsound::contents(1);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kSamples);
  // One block made and none live means that the samples went through a single allocation, already
  // freed when the load returned.
  EXPECT_EQ(watched_made, 1);
  EXPECT_EQ(watched_live, 0) << "the sample block is held past its load";
  EXPECT_EQ(mmio::open_files(), 0);
}

// Each load reads into a block of its own and gives it back before it returns.
TEST_F(SoundFake, EachLoadGivesItsSampleBlockBack) {
  init();
  EXPECT_EQ(load_good(), 1);
  EXPECT_EQ(watched_live, 0);
  EXPECT_EQ(load_good(), 2);
  // Two blocks for two loads: the second did not reuse memory kept from the first.
  EXPECT_EQ(watched_made, 2);
  EXPECT_EQ(watched_live, 0);
  EXPECT_EQ(dsound::contents(2), dsound::contents(1));
}

// A large file (past the 32 MiB a block was once kept up to) goes back the same way.
TEST_F(SoundFake, ALargeSampleBlockIsGivenBackAfterItsLoad) {
  init();
  const std::string large((size_t{32} << 20) + 2, '\x5A');
  // SetUp watches 6-byte blocks, so the watched size has to follow the new data length for the
  // counts to mean anything.
  watched_size = large.size();
  script_wave(kFormat, large);
  EXPECT_EQ(zorv_snd_load("a.wav"), 1);
  EXPECT_EQ(watched_made, 1);
  EXPECT_EQ(watched_live, 0);
  auto bytes = dsound::contents(1);
  // The sizes are compared first because std::equal takes its length from bytes alone and would
  // run past a shorter string. A plain true or false also keeps a failure from printing 32 MiB.
  EXPECT_TRUE(bytes.size() == large.size() && std::equal(bytes.begin(), bytes.end(), large.begin()));
}

TEST_F(SoundFake, LoadCopiesIntoBothRegionsOfTheLock) {
  init();
  // Lock may answer with two regions when a range wraps round the buffer. Splitting at 4 makes the
  // six bytes come as 4 and 2, and both sizes must be handed back to Unlock.
  dsound::set_lock_split(4);
  script_wave();
  EXPECT_EQ(zorv_snd_load("a.wav"), 1);
  EXPECT_EQ(journal().back(), "b1.Unlock(start,4,second,2)");
  auto bytes = dsound::contents(1);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kSamples);
}

TEST_F(SoundFake, EmptyDataReachesTheBufferCreation) {
  init();
  script_wave(kFormat, "");
  // Makes the TearDown check cover a one-byte block, should the load ask for one when there are no
  // samples.
  watched_size = 1;
  dsound::queue_result("CreateSoundBuffer", winplat::DSERR_INVALIDPARAM);
  EXPECT_EQ(zorv_snd_load("a.wav"), ZORV_SND_PLATFORM_FAILED);
  // Skips the eight calls up to the seek back to the data. A length of 0 is not refused by the
  // load itself: it still reads, closes the file and leaves the verdict to CreateSoundBuffer.
  EXPECT_EQ(tail(8), (Journal{"mmioRead(0)", "mmioClose(0)", kCreate + "flags=0xea,bytes=0,reserved=0,null)"}));
}

struct Failure {
  const char* name;
  // Runs after SetUp and init, so the results it queues meet the load, and the refused_size it
  // sets is not cleared again.
  std::function<void()> script;
  int code;
  Journal ending;  // the last calls made
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

// Joins the fixture to the parameter, so each failure path also passes through the leak checks in
// TearDown.
class LoadFailure : public SoundFake, public ::testing::WithParamInterface<Failure> {};

// Builds a complete 18-byte format whose other fields are valid, which leaves the tag as the sole
// reason for a refusal.
std::string format_with_tag(unsigned tag) { return wavetest::format16(tag, 1, 22050, 16) + wavetest::u16(0); }

// The cases follow the load from opening to Unlock. Each one lets the earlier steps succeed and
// breaks a single later one, and the expected ending shows what was cleaned up after it.
const Failure kFailures[] = {
    {"open_refused",
     [] { mmio::queue_result("mmioOpenA", 0); },
     ZORV_SND_CANNOT_OPEN,
     {"mmioOpenA(a.wav,null,0x10000)"}},
    {"no_wave_form", [] { mmio::queue_result("mmioDescend", 265); }, ZORV_SND_NOT_PCM_WAVE, {"mmioClose(0)"}},
    {"no_format_chunk",
     [] {
       // The first 0 lets the descent into the WAVE form succeed, so the error meets the search
       // for the format chunk.
       mmio::queue_result("mmioDescend", 0);
       mmio::queue_result("mmioDescend", 265);
     },
     ZORV_SND_NOT_PCM_WAVE,
     {"mmioDescend(ckid=fmt ,size=0,type=0,offset=0,flags=0,parent=RIFF,0x10)", "mmioClose(0)"}},
    {"short_format",
     [] { mmio::queue_read(kFormat.substr(0, 16)); },
     ZORV_SND_CANNOT_READ,
     {"mmioRead(18)", "mmioClose(0)"}},
    {"tag_2", [] { mmio::queue_read(format_with_tag(2)); }, ZORV_SND_NOT_PCM_WAVE, {"mmioRead(18)", "mmioClose(0)"}},
    {"tag_3", [] { mmio::queue_read(format_with_tag(3)); }, ZORV_SND_NOT_PCM_WAVE, {"mmioRead(18)", "mmioClose(0)"}},
    {"tag_fffe",
     [] { mmio::queue_read(format_with_tag(0xFFFE)); },
     ZORV_SND_NOT_PCM_WAVE,
     {"mmioRead(18)", "mmioClose(0)"}},
    {"ascend_fails",
     [] {
       mmio::queue_read(kFormat);
       mmio::queue_result("mmioAscend", 262);
     },
     ZORV_SND_NOT_PCM_WAVE,
     {"mmioAscend(0)", "mmioClose(0)"}},
    {"no_data_chunk",
     [] {
       mmio::queue_read(kFormat);
       // The load descends three times, into the form, the format and the data; two successes put
       // the error on the third.
       for (long r : {0L, 0L, 265L}) mmio::queue_result("mmioDescend", r);
     },
     ZORV_SND_NOT_PCM_WAVE,
     {"mmioDescend(ckid=data,size=16,type=0,offset=12,flags=0,parent=RIFF,0x10)", "mmioClose(0)"}},
    // A file shorter than its data chunk declares: refused before the block is
    // asked for (the refused size would answer -204).
    {"data_past_file_end",
     [] {
       SoundFake::script_wave();
       // The data starts at 12, and 12 + 0xFFFFFFF0 is 0xFFFFFFFC, which still fits in 32 bits, so
       // the refusal comes from comparing it with the 44-byte file and not from a wrapped sum.
       mmio::set_chunk_size(winplat::mmioFOURCC('d', 'a', 't', 'a'), 0xFFFFFFF0u);
       mmio::set_file_size(44);
       refused_size = 0xFFFFFFF0u;
     },
     ZORV_SND_CANNOT_READ,
     {"mmioSeek(0,2)", "mmioClose(0)"}},
    {"data_one_byte_past_file_end",
     [] {
       SoundFake::script_wave();
       // The data would end at 12 + 6 = 18 and the file ends at 17, the nearest miss; the load
       // closes the file without seeking back.
       mmio::set_file_size(12 + kDataSize - 1);
       refused_size = kDataSize;
     },
     ZORV_SND_CANNOT_READ,
     {"mmioSeek(0,2)", "mmioClose(0)"}},
    {"seek_to_end_fails",
     [] {
       SoundFake::script_wave();
       mmio::queue_result("mmioSeek", -1);
       refused_size = kDataSize;
     },
     ZORV_SND_CANNOT_READ,
     {"mmioSeek(0,2)", "mmioClose(0)"}},
    {"seek_back_fails",
     [] {
       SoundFake::script_wave();
       // 18 is exactly where the data ends (12 + 6), so the length check passes and the load goes
       // on to the second seek, which then fails.
       mmio::queue_result("mmioSeek", 18);
       mmio::queue_result("mmioSeek", -1);
       // If the load carried on past the failed seek, it would meet this refusal and answer
       // ZORV_SND_NO_MEMORY instead.
       refused_size = kDataSize;
     },
     ZORV_SND_CANNOT_READ,
     {"mmioSeek(0,2)", "mmioSeek(12,0)", "mmioClose(0)"}},
    {"no_memory",
     [] {
       SoundFake::script_wave();
       refused_size = kDataSize;
     },
     ZORV_SND_NO_MEMORY,
     {"mmioSeek(0,2)", "mmioSeek(12,0)", "mmioClose(0)"}},
    {"short_data",
     [] {
       SoundFake::script_wave();
       // Results are used in call order: 18 completes the format read, and the 5 falls on the six
       // sample bytes.
       mmio::queue_result("mmioRead", 18);
       mmio::queue_result("mmioRead", 5);
     },
     ZORV_SND_CANNOT_READ,
     {"mmioRead(6)", "mmioClose(0)"}},
    {"create_refused",
     [] {
       SoundFake::script_wave();
       dsound::queue_result("CreateSoundBuffer", winplat::DSERR_INVALIDPARAM);
     },
     ZORV_SND_PLATFORM_FAILED,
     {"mmioClose(0)", kCreate + "flags=0xea,bytes=6,reserved=0,null)"}},
    {"lock_fails_without_restore",
     [] {
       SoundFake::script_wave();
       dsound::queue_result("Lock", kFail);
     },
     ZORV_SND_PLATFORM_FAILED,
     {"b1.Lock(0,6,0)", "b1.Release()"}},
    {"lock_lost_twice",
     [] {
       SoundFake::script_wave();
       // The first loss leads to a Restore and another Lock; the second is final, so a buffer that
       // stays lost cannot keep the load in a loop.
       dsound::queue_result("Lock", kLost);
       dsound::queue_result("Lock", kLost);
     },
     ZORV_SND_PLATFORM_FAILED,
     {"b1.Lock(0,6,0)", "b1.Restore()", "b1.Lock(0,6,0)", "b1.Release()"}},
    {"lock_lost_then_refused",
     [] {
       SoundFake::script_wave();
       dsound::queue_result("Lock", kLost);
       dsound::queue_result("Restore", kFail);  // ignored
       dsound::queue_result("Lock", kFail);
     },
     ZORV_SND_PLATFORM_FAILED,
     {"b1.Lock(0,6,0)", "b1.Restore()", "b1.Lock(0,6,0)", "b1.Release()"}},
    {"unlock_fails",
     [] {
       SoundFake::script_wave();
       // The samples are already copied by now, yet the buffer is still released and no handle is
       // given out.
       dsound::queue_result("Unlock", kFail);
     },
     ZORV_SND_PLATFORM_FAILED,
     {"b1.Lock(0,6,0)", "b1.Unlock(start,6,null,0)", "b1.Release()"}},
};

TEST_P(LoadFailure, LeavesTheTableAsItWas) {
  const Failure& f = GetParam();
  init();
  f.script();
  EXPECT_EQ(zorv_snd_load("a.wav"), f.code);
  // Compares as many final calls as the case lists; the min keeps the start at 0 when the journal
  // is shorter than that.
  EXPECT_EQ(tail(journal().size() - std::min(journal().size(), f.ending.size())), f.ending);
  EXPECT_EQ(mmio::open_files(), 0) << "file left open";
  EXPECT_EQ(watched_live, 0) << "the sample block is held past the failed load";
  EXPECT_EQ(dsound::live_buffers(), 0) << "buffer not released";
  EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_NO_SOUND) << "slot not empty";
  // Some scripts leave a refused size, a shortened file or unread samples behind. They must go
  // before the load below, which shows that slot 1 is still the first one free.
  refused_size = 0;
  mmio::reset();
  EXPECT_EQ(load_good(), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, LoadFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFake, NullNameIsRefusedWithoutOpening) {
  init();
  EXPECT_EQ(zorv_snd_load(nullptr), ZORV_SND_CANNOT_OPEN);
  // The name is checked before mmioOpenA, so a null pointer does not reach the platform.
  EXPECT_TRUE(journal().empty());
}

TEST_F(SoundFake, LostLockIsRestoredOnceAndLoads) {
  init();
  script_wave();
  // One queued loss: the first Lock takes it, and the Lock after the Restore succeeds.
  dsound::queue_result("Lock", kLost);
  EXPECT_EQ(zorv_snd_load("a.wav"), 1);
  EXPECT_EQ(tail(journal().size() - 4),
            (Journal{"b1.Lock(0,6,0)", "b1.Restore()", "b1.Lock(0,6,0)", "b1.Unlock(start,6,null,0)"}));
  auto bytes = dsound::contents(1);
  // The samples are copied after the second Lock, so they are whole even though the buffer was
  // lost in between.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kSamples);
}

}  // namespace
