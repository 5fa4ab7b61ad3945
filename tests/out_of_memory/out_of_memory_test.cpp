// Every allocating path of the libraries over the stand-in, with each of its
// allocations failed in turn: the call returns its out-of-memory result (or
// succeeds by a path that needs no memory), never ends the process, and leaves
// the library able to run the same call again.
#include <gtest/gtest.h>
#include <zorv_net.h>
#include <zorv_snd.h>
#include <zorvcore.h>
#include <zorvgraph.h>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "bmp_file.h"
#include "display_fixture.h"
#include "failing_allocator.h"
#include "wave_file.h"

namespace {

// Every export is declared noexcept, so its definition must be too: nothing
// unwinds out of a library into the game, on any target.
template <class F>
struct DeclaredNothrow : std::false_type {};
template <class R, class... A>
struct DeclaredNothrow<R (*)(A...) noexcept> : std::true_type {};
#define ZORV_NOTHROW_EXPORT(name) \
  static_assert(DeclaredNothrow<decltype(&name)>::value, #name " may throw into its caller");
ZORV_NOTHROW_EXPORT(fnCore)
ZORV_NOTHROW_EXPORT(zorv_accept)
ZORV_NOTHROW_EXPORT(zorv_assert_func)
ZORV_NOTHROW_EXPORT(zorv_avail_socket)
ZORV_NOTHROW_EXPORT(zorv_connect)
ZORV_NOTHROW_EXPORT(zorv_core_get_last_error)
ZORV_NOTHROW_EXPORT(zorv_die)
ZORV_NOTHROW_EXPORT(zorv_disconnect)
ZORV_NOTHROW_EXPORT(zorv_get_config)
ZORV_NOTHROW_EXPORT(zorv_graph_blit)
ZORV_NOTHROW_EXPORT(zorv_graph_create_virtual)
ZORV_NOTHROW_EXPORT(zorv_graph_flip)
ZORV_NOTHROW_EXPORT(zorv_graph_get_last_error)
ZORV_NOTHROW_EXPORT(zorv_graph_init)
ZORV_NOTHROW_EXPORT(zorv_graph_kill)
ZORV_NOTHROW_EXPORT(zorv_graph_load_bitmap)
ZORV_NOTHROW_EXPORT(zorv_graph_load_image)
ZORV_NOTHROW_EXPORT(zorv_graph_mapRGB)
ZORV_NOTHROW_EXPORT(zorv_graph_screenshot)
ZORV_NOTHROW_EXPORT(zorv_graph_set_mode)
ZORV_NOTHROW_EXPORT(zorv_graph_setpixel)
ZORV_NOTHROW_EXPORT(zorv_graph_virblit)
ZORV_NOTHROW_EXPORT(zorv_listen)
ZORV_NOTHROW_EXPORT(zorv_logerr)
ZORV_NOTHROW_EXPORT(zorv_logstd)
ZORV_NOTHROW_EXPORT(zorv_net_chmode)
ZORV_NOTHROW_EXPORT(zorv_net_get_local_IP)
ZORV_NOTHROW_EXPORT(zorv_net_getpeer)
ZORV_NOTHROW_EXPORT(zorv_net_init)
ZORV_NOTHROW_EXPORT(zorv_net_kill)
ZORV_NOTHROW_EXPORT(zorv_net_multiplex)
ZORV_NOTHROW_EXPORT(zorv_recv_msg)
ZORV_NOTHROW_EXPORT(zorv_send_msg)
ZORV_NOTHROW_EXPORT(zorv_set_config)
ZORV_NOTHROW_EXPORT(zorv_snd_get_pan)
ZORV_NOTHROW_EXPORT(zorv_snd_get_volume)
ZORV_NOTHROW_EXPORT(zorv_snd_init)
ZORV_NOTHROW_EXPORT(zorv_snd_kill)
ZORV_NOTHROW_EXPORT(zorv_snd_load)
ZORV_NOTHROW_EXPORT(zorv_snd_play)
ZORV_NOTHROW_EXPORT(zorv_snd_set_pan)
ZORV_NOTHROW_EXPORT(zorv_snd_set_volume)
ZORV_NOTHROW_EXPORT(zorv_snd_stop)
ZORV_NOTHROW_EXPORT(zorv_snd_unload)
ZORV_NOTHROW_EXPORT(zorv_text_out)
#undef ZORV_NOTHROW_EXPORT

// DDERR_OUTOFMEMORY and DSERR_OUTOFMEMORY are E_OUTOFMEMORY; the graphics
// library keeps its low 16 bits, negated.
constexpr int kOutOfMemoryLastError = -0x000E;
constexpr int kRegistryNoMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY
// More than any path here makes; reaching it means the seam does not end.
constexpr int kMostAllocations = 200;

int token;  // any non-null pointer names the window

// The settings store in a folder of the test's own, before its first use.
class ConfigHome : public ::testing::Environment {
  void SetUp() override { zorvtest::set_env("XDG_CONFIG_HOME", zorvtest::scratch_dir("config").string()); }
};
const auto* const kConfigHome = ::testing::AddGlobalTestEnvironment(new ConfigHome);

struct Path {
  const char* name;
  std::function<void()> before;    // unarmed: the state the call starts from
  std::function<int()> call;       // armed
  std::function<void(int)> after;  // unarmed, given the result: back to the start
  int out_of_memory;               // the call's result when an allocation fails
  int (*error)();                  // the library's last error after that result; null: none kept
  int expected_error;              // what it then holds
  bool always_succeeds = false;    // a fast path whose plain path needs no memory
  int also = 0;                    // a second result some allocation gives (a reader that cannot open)
};

void set_mode() { ASSERT_EQ(zorv_graph_set_mode(64, 48, 16), ZORV_GRAPH_DONE); }
void graphics_up() {
  ASSERT_EQ(zorv_graph_init(&token), ZORV_GRAPH_DONE);
  set_mode();
}
// After a failed set_mode the screen has switched but no mode is set: a mode
// set without failure lets kill release everything.
void graphics_down(int) {
  set_mode();
  EXPECT_EQ(zorv_graph_kill(), 0) << "a reference is left";
}

std::string file;  // made before the call: the test's own allocations stay out of the armed ones

std::string bitmap() {
  bmp::Picture p;
  p.width = 3;
  p.height = 2;
  p.pixels = bmp::rows24({{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}});
  const std::string path = bmp::temp_path("out_of_memory.bmp");
  bmp::write_file(path, bmp::encode(p));
  return path;
}

std::string wave() {
  static const wavetest::TempDir dir;
  return dir.write("out_of_memory.wav", wavetest::tone(4));
}

// A 16x8 sprite, half of it key, over a background, copied once keyed: the
// next keyed copy from it builds the source's run table.
constexpr int kKey = 0xF81F;
void sprite_seen() {
  graphics_up();
  ASSERT_EQ(zorv_graph_create_virtual(16, 8), 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(zorv_graph_setpixel(1, x, y, (x + y) % 3 ? 0x07E0 + x : kKey), ZORV_GRAPH_DONE);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(zorv_graph_setpixel(0, x, y, 0x001F * (x % 2)), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_blit(1, 0, 0, 16, 8, 40, 30, kKey), ZORV_GRAPH_DONE);
}
int keyed_copy() { return zorv_graph_blit(1, 0, 0, 16, 8, 5, 7, kKey); }

const Path kPaths[] = {
    {"GraphicsInit", [] {}, [] { return zorv_graph_init(&token); },
     [](int result) {
       if (result == ZORV_GRAPH_DONE) graphics_down(result);
     },
     ZORV_GRAPH_NO_DIRECTDRAW, zorv_graph_get_last_error, kOutOfMemoryLastError},
    {"SetMode", [] { ASSERT_EQ(zorv_graph_init(&token), ZORV_GRAPH_DONE); },
     [] { return zorv_graph_set_mode(64, 48, 16); }, graphics_down, ZORV_GRAPH_SURFACE_FAILED,
     zorv_graph_get_last_error, kOutOfMemoryLastError},
    {"CreateVirtual", graphics_up, [] { return zorv_graph_create_virtual(32, 32); }, graphics_down,
     ZORV_GRAPH_SURFACE_FAILED, zorv_graph_get_last_error, kOutOfMemoryLastError},
    {"LoadImage",
     [] {
       graphics_up();
       file = bitmap();
     },
     [] { return zorv_graph_load_image(file.c_str(), nullptr, nullptr); }, graphics_down, ZORV_GRAPH_SURFACE_FAILED,
     zorv_graph_get_last_error, kOutOfMemoryLastError},
    // Without a device context there is no text; the call still answers done.
    {"TextOut", graphics_up, [] { return zorv_text_out(1, 1, "Zorv", 4); }, graphics_down, ZORV_GRAPH_DONE, nullptr, 0,
     true},
    {"KeyedCopy", sprite_seen, keyed_copy, graphics_down, ZORV_GRAPH_DONE, nullptr, 0, true},
    {"SoundInit", [] {}, [] { return zorv_snd_init(&token); },
     [](int result) {
       if (result == ZORV_SND_DONE) zorv_snd_kill();
     },
     ZORV_SND_PLATFORM_FAILED, nullptr, 0},
    {"SoundLoad",
     [] {
       ASSERT_EQ(zorv_snd_init(&token), ZORV_SND_DONE);
       file = wave();
     },
     [] { return zorv_snd_load(file.c_str()); }, [](int) { zorv_snd_kill(); }, ZORV_SND_PLATFORM_FAILED, nullptr, 0,
     false, ZORV_SND_CANNOT_OPEN},
    // A key that does not open is created: one failed allocation never stops a store.
    {"SetConfig", [] {}, [] { return zorv_set_config("Zorv\\OutOfMemory\\Set", "value", "abcd", 4, 1); }, [](int) {},
     ZORV_CORE_DONE, nullptr, 0, true},
    {"GetConfig", [] { ASSERT_EQ(zorv_set_config("Zorv\\OutOfMemory\\Get", "value", "abcd", 4, 1), 0); },
     [] {
       char buffer[8];
       return zorv_get_config("Zorv\\OutOfMemory\\Get", "value", buffer, sizeof buffer, 1);
     },
     [](int) {}, ZORV_CORE_STORE_REFUSED, zorv_core_get_last_error, kRegistryNoMemory},
};

void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

class OutOfMemory : public ::testing::TestWithParam<Path> {};

TEST_P(OutOfMemory, EachAllocationFailedOnceGivesTheResult) {
  const Path& p = GetParam();
  int failed_runs = 0, answered_out_of_memory = 0;
  for (int n = 1; n <= kMostAllocations; ++n) {
    p.before();
    if (HasFatalFailure()) return;
    zorvtest::arm_allocation_failure(n);
    const int result = p.call();
    const bool failed = zorvtest::disarm_allocation_failure();
    if (!failed) {
      EXPECT_GT(n, 1) << "the path allocates nothing: the case shows nothing";
      EXPECT_GE(result, 0) << "with every allocation granted";
      p.after(result);
      break;
    }
    ++failed_runs;
    if (result == p.out_of_memory && !p.always_succeeds) {
      ++answered_out_of_memory;
      if (p.error) {
        EXPECT_EQ(p.error(), p.expected_error) << "allocation " << n;
      }
    } else if (p.also && result == p.also) {
      ++answered_out_of_memory;
    } else if (p.always_succeeds) {
      EXPECT_EQ(result, p.out_of_memory) << "allocation " << n;
    } else {
      // An allocation the call can do without (a debug line) leaves it done.
      EXPECT_GE(result, 0) << "allocation " << n << " failed: neither the out-of-memory result nor done";
    }
    p.after(result);
    ASSERT_LT(n, kMostAllocations);
  }
  EXPECT_GT(failed_runs, 0);
  if (!p.always_succeeds) {
    EXPECT_GT(answered_out_of_memory, 0) << "no failed allocation reached the result";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, OutOfMemory, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

// The keyed copy that finds no memory for its run table draws what the
// table would have drawn, now and at the copies after it.
TEST(OutOfMemoryKeyedCopy, DrawsAsWithItsTable) {
  sprite_seen();
  ASSERT_EQ(keyed_copy(), ZORV_GRAPH_DONE);
  ASSERT_EQ(keyed_copy(), ZORV_GRAPH_DONE);  // from the table
  const Screen with_table = capture("with_table.bmp");
  graphics_down(0);

  int failed_runs = 0;
  for (int n = 1; n <= kMostAllocations; ++n) {
    sprite_seen();
    zorvtest::arm_allocation_failure(n);
    ASSERT_EQ(keyed_copy(), ZORV_GRAPH_DONE);
    const bool failed = zorvtest::disarm_allocation_failure();
    ASSERT_EQ(keyed_copy(), ZORV_GRAPH_DONE);
    const Screen without = capture("without_table.bmp");
    EXPECT_EQ(without.pixels, with_table.pixels) << "allocation " << n;
    graphics_down(0);
    if (!failed) break;
    ++failed_runs;
  }
  // The table itself, its row starts, row pixel offsets, runs and pixels.
  EXPECT_GE(failed_runs, 5);
}

}  // namespace
