// Device, mode, surface table, flip and shutdown against the scripted DirectDraw.
#include "fake_fixture.h"

using winplat::DDERR_SURFACELOST;
using winplat::DDERR_WASSTILLDRAWING;
using winplat::E_INVALIDARG;
using winplat::E_NOTIMPL;

namespace {

// Takes the library through init, set_mode, surface creation, flip and kill, and checks both what
// the caller gets and which DirectDraw calls are made, in what order and with what values.
// queue_result sets the outcome of a coming call to the named function, and calls without one
// succeed. trace gives the names and calls the arguments, at matching indices, since the last
// clear_calls. The stored last error and the slot table outlive single calls, so several tests
// rely on what earlier steps left in them.
TEST_F(FakeGraph, InitCreatesDirectDrawAndSetsExclusiveFullscreen) {
  EXPECT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  EXPECT_EQ(fake::trace(), expect_trace({"DirectDrawCreate", "dd.SetCooperativeLevel"}));
  EXPECT_TRUE(fake::calls()[0].null_args);
  EXPECT_EQ(fake::calls()[1].window, reinterpret_cast<winplat::HWND>(test_window()));
  EXPECT_EQ(fake::calls()[1].flags, 0x11u);
  EXPECT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_ALREADY_INITIALISED);
  EXPECT_EQ(fake::calls().size(), 2u);
}

TEST_F(FakeGraph, InitWithoutWindowTouchesNoPlatform) {
  // A null window still counts as initialised, but no DirectDraw object exists, so everything
  // after it has to cope without one.
  EXPECT_EQ(zorv_graph_init(nullptr), ZORV_GRAPH_DONE);
  EXPECT_TRUE(fake::calls().empty());
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_MODE_REFUSED);  // no DirectDraw to switch
  // The refusal comes from the library itself, so no platform error is stored.
  EXPECT_EQ(zorv_graph_get_last_error(), 0);
  EXPECT_EQ(zorv_graph_flip(), 0);
  // With no display mode set, kill does nothing and returns 0. It does not undo the init either,
  // which is why the next init is turned down.
  EXPECT_EQ(zorv_graph_kill(), 0);
  EXPECT_TRUE(fake::calls().empty());
  EXPECT_EQ(zorv_graph_init(nullptr), ZORV_GRAPH_ALREADY_INITIALISED);
}

// The last error is the low 16 bits of the HRESULT, negated: E_INVALIDARG is 0x80070057, and 0x57
// is 87, so -87 is stored.
struct InitFailure {
  const char* function;
  winplat::HRESULT hr;
  int last_error;
  std::vector<std::string> trace;
};

class InitFails : public FakeGraph, public ::testing::WithParamInterface<InitFailure> {};

TEST_P(InitFails, ReturnsMinus8WithTheLastErrorAndMayBeRetried) {
  // Only one result is queued, so the failure hits the first init and the retry at the end goes
  // through.
  fake::queue_result(GetParam().function, GetParam().hr);
  EXPECT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_NO_DIRECTDRAW);
  EXPECT_EQ(zorv_graph_get_last_error(), GetParam().last_error);
  EXPECT_EQ(fake::trace(), GetParam().trace);
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 16), ZORV_GRAPH_NOT_INITIALISED);  // still not initialised
  EXPECT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, InitFails,
    ::testing::Values(InitFailure{"DirectDrawCreate", winplat::DDERR_NODIRECTDRAWHW, -563, {"DirectDrawCreate"}},
                      // The object that could not be bound is released, not leaked.
                      InitFailure{"SetCooperativeLevel",
                                  E_INVALIDARG,
                                  -87,
                                  {"DirectDrawCreate", "dd.SetCooperativeLevel", "dd.Release"}}));

// The pixel format is asked for last, when the primary surface exists. The index used on c below
// is the position in this trace.
TEST_F(FakeGraph, SetModeBuildsTheFlippingChainInOrderWithItsValues) {
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  fake::clear_calls();
  EXPECT_EQ(zorv_graph_set_mode(320, 200, 16), ZORV_GRAPH_DONE);
  EXPECT_EQ(fake::trace(), expect_trace({"dd.SetDisplayMode", "dd.CreateSurface", "primary.GetAttachedSurface",
                                         "primary.Blt", "back.Blt", "primary.GetPixelFormat"}));
  const auto& c = fake::calls();
  EXPECT_EQ(c[0].width, 320u);
  EXPECT_EQ(c[0].height, 200u);
  EXPECT_EQ(c[0].bpp, 16u);
  // DirectDraw tells versions of its records apart by their size field, so it has to be filled in
  // before each call that takes one.
  EXPECT_EQ(c[1].record_size, sizeof(winplat::DDSURFACEDESC));
  EXPECT_EQ(c[1].flags, 0x21u);
  EXPECT_EQ(c[1].back_buffers, 1u);
  EXPECT_EQ(c[1].caps, 0x218u);
  EXPECT_TRUE(c[1].null_args);
  EXPECT_EQ(c[2].caps, 0x4u);
  // Calls 3 and 4 are the fills of the front and back buffers. Both cover the whole mode with 0,
  // so neither the first picture nor the first flip shows old memory.
  for (int i : {3, 4}) {
    EXPECT_EQ(c[i].flags, 0x1000400u);
    EXPECT_EQ(c[i].record_size, sizeof(winplat::DDBLTFX));
    EXPECT_EQ(c[i].fill_colour, 0u);
    EXPECT_TRUE(c[i].has_rect);
    EXPECT_EQ(c[i].rect.left, 0);
    EXPECT_EQ(c[i].rect.top, 0);
    EXPECT_EQ(c[i].rect.right, 320);
    EXPECT_EQ(c[i].rect.bottom, 200);
    EXPECT_TRUE(c[i].null_args);
  }
  EXPECT_EQ(c[5].record_size, sizeof(winplat::DDPIXELFORMAT));
  // White as 0xFFFF means the layout was read as 5-6-5; 5-5-5 would give 0x7FFF.
  EXPECT_EQ(zorv_graph_mapRGB(255, 255, 255), 0xFFFF);
  // Slot 0 is the back buffer: a pixel written there lands in "back".
  EXPECT_EQ(zorv_graph_setpixel(0, 1, 1, 0x1234), ZORV_GRAPH_DONE);
  EXPECT_EQ(get("back", 1, 1), 0x1234u);
}

struct ModeFailure {
  const char* function;
  winplat::HRESULT hr;
  int result, last_error;
  std::vector<std::string> released;  // by the next set_mode, before its new chain
};

class SetModeFails : public FakeGraph, public ::testing::WithParamInterface<ModeFailure> {};

// Fails one step of set_mode, checks that the library acts as if no mode was ever set, then sets a
// mode again to see what is cleaned up.
TEST_P(SetModeFails, ReturnsItsCodeStoresTheErrorAndSetsNoDisplay) {
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  fake::queue_result(GetParam().function, GetParam().hr);
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), GetParam().result);
  EXPECT_EQ(zorv_graph_get_last_error(), GetParam().last_error);
  // No display mode: handles are placeholders and kill releases nothing.
  fake::clear_calls();
  // The handle is a placeholder with no surface behind it, so the blit that follows refuses it.
  EXPECT_EQ(zorv_graph_create_virtual(8, 8), 1);
  EXPECT_EQ(zorv_graph_blit(1, 0, 0, 1, 1, 0, 0, -1), ZORV_GRAPH_BAD_HANDLE);
  // kill acts only when a display mode is set, so after the failure it must leave the DirectDraw
  // object in place for the set_mode below.
  EXPECT_EQ(zorv_graph_kill(), 0);
  EXPECT_TRUE(fake::calls().empty());
  // A later mode lets go of whatever the failed one left, once.
  ASSERT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_DONE);
  // Only the releases are picked out of the trace. Comparing the whole list also catches a surface
  // released twice.
  std::vector<std::string> released;
  for (const std::string& call : fake::trace())
    if (call.find(".Release") != std::string::npos) released.push_back(call);
  EXPECT_EQ(released, GetParam().released);
  EXPECT_EQ(zorv_graph_setpixel(0, 0, 0, 1), ZORV_GRAPH_DONE);
}

// The first two failures come before any surface exists, so nothing is left over. In the third the
// primary was already created, and the next set_mode has to release it.
INSTANTIATE_TEST_SUITE_P(
    Platform, SetModeFails,
    ::testing::Values(ModeFailure{"SetDisplayMode", E_NOTIMPL, -6, -16385, {}},
                      ModeFailure{"CreateSurface", DDERR_SURFACELOST, -3, -450, {}},
                      ModeFailure{"GetAttachedSurface", DDERR_WASSTILLDRAWING, -3, -540, {"primary.Release"}}));

TEST_F(FakeGraph, LastErrorSurvivesSuccessAndIsOverwrittenByTheNextFailure) {
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  fake::queue_result("SetDisplayMode", DDERR_SURFACELOST);
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_MODE_REFUSED);
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_create_virtual(4, 4), 1);
  // Two calls have succeeded since the failure and the error is still there: success does not
  // clear it.
  EXPECT_EQ(zorv_graph_get_last_error(), -450);
  fake::queue_result("CreateSurface", E_INVALIDARG);
  // The width of 0 is passed on to DirectDraw, and the stored error is the one queued for
  // CreateSurface.
  EXPECT_EQ(zorv_graph_create_virtual(0, 4), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_get_last_error(), -87);
}

TEST_F(FakeGraph, FailedPixelFormatQueryKeepsTheOldLayoutAndSucceeds) {
  display(640, 480, 16);
  // The mode itself has been set by the time this query fails, so set_mode reports success, yet
  // the error is stored.
  fake::queue_result("GetPixelFormat", DDERR_SURFACELOST);
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_get_last_error(), -450);
  EXPECT_EQ(zorv_graph_mapRGB(255, 0, 0), 0xF800);  // still 5-6-5
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_mapRGB(255, 0, 0), 0xFF0000);
  fake::set_reported_bit_count(8);  // an unrecognised count keeps the layout too
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 8), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_mapRGB(255, 0, 0), 0xFF0000);
}

TEST_F(FakeGraph, NewModeReplacesTheChainAndKeepsOffscreenSurfaces) {
  display(640, 480, 32);
  ASSERT_EQ(zorv_graph_create_virtual(4, 4), 1);
  fake::clear_calls();
  EXPECT_EQ(zorv_graph_set_mode(800, 600, 32), ZORV_GRAPH_DONE);
  // The old chain is released only after SetDisplayMode has succeeded, back buffer before primary,
  // and before the new one is created. That order is what lets a refused mode leave the old
  // display usable. The fake numbers the surfaces of the second chain.
  EXPECT_EQ(fake::trace(),
            expect_trace({"dd.SetDisplayMode", "back.Release", "primary.Release", "dd.CreateSurface",
                          "primary2.GetAttachedSurface", "primary2.Blt", "back2.Blt", "primary2.GetPixelFormat"}));
  EXPECT_EQ(zorv_graph_setpixel(0, 0, 0, 7), ZORV_GRAPH_DONE);
  EXPECT_EQ(get("back2", 0, 0), 7u);
  // Surface 1 was made under the old mode and still works with the new back buffer.
  EXPECT_EQ(zorv_graph_virblit(1, 0, 0, 0, 4, 4, 0, 0, -1), ZORV_GRAPH_DONE);

  // A refused mode leaves the display as it was.
  fake::clear_calls();
  fake::queue_result("SetDisplayMode", E_NOTIMPL);
  EXPECT_EQ(zorv_graph_set_mode(1024, 768, 32), ZORV_GRAPH_MODE_REFUSED);
  EXPECT_EQ(fake::trace(), expect_trace({"dd.SetDisplayMode"}));
  EXPECT_EQ(zorv_graph_setpixel(0, 0, 0, 9), ZORV_GRAPH_DONE);
  EXPECT_EQ(get("back2", 0, 0), 9u);
}

TEST_F(FakeGraph, CreateVirtualDescribesAnOffscreenSystemMemorySurfaceAndClearsIt) {
  display(640, 480, 32);
  EXPECT_EQ(zorv_graph_create_virtual(30, 20), 1);
  EXPECT_EQ(fake::trace(), expect_trace({"dd.CreateSurface", "surface1.Blt"}));
  const auto& c = fake::calls();
  EXPECT_EQ(c[0].flags, 0x7u);
  EXPECT_EQ(c[0].caps, 0x840u);
  EXPECT_EQ(c[0].width, 30u);
  EXPECT_EQ(c[0].height, 20u);
  // The clearing Blt covers the full 30 x 20, and the pixel read below is the last one, at the far
  // corner.
  EXPECT_EQ(c[1].rect.right, 30);
  EXPECT_EQ(c[1].rect.bottom, 20);
  EXPECT_EQ(get("surface1", 29, 19), 0u);
  EXPECT_EQ(zorv_graph_create_virtual(1, 1), 2);
}

TEST_F(FakeGraph, ChecksComeInTheirOrder) {
  // The table is filled directly because create_virtual refuses to work before init. Each call
  // below has a second reason to fail, such as a full table, a missing file or a handle out of
  // range, and the missing init must win.
  for (int i = 1; i < 512; ++i) zorv::graph.slots[i] = zorv::placeholder();
  EXPECT_EQ(zorv_graph_create_virtual(1, 1), ZORV_GRAPH_NOT_INITIALISED);  // not initialised beats a full table
  EXPECT_EQ(zorv_graph_load_image("missing.bmp", nullptr, nullptr), ZORV_GRAPH_NOT_INITIALISED);
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_NOT_INITIALISED);
  EXPECT_EQ(zorv_graph_blit(-1, 0, 0, 1, 1, 0, 0, -1), ZORV_GRAPH_NOT_INITIALISED);
  EXPECT_EQ(zorv_graph_setpixel(600, 0, 0, 0), ZORV_GRAPH_NOT_INITIALISED);
  // flip and kill have no error code for this case; they return 0.
  EXPECT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(zorv_graph_kill(), 0);
  EXPECT_TRUE(fake::calls().empty());
}

TEST_F(FakeGraph, TableHandsOutPlaceholdersWithoutADisplayUntilFull) {
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  // Slot 0 is the back buffer's, so a table of 512 gives out 511 handles, in rising order.
  for (int i = 1; i < 512; ++i) ASSERT_EQ(zorv_graph_create_virtual(8, 8), i);
  EXPECT_EQ(zorv_graph_create_virtual(8, 8), ZORV_GRAPH_NO_FREE_SLOT);
  // Nothing has cleared the calls, so this is all the platform saw: init's two calls and none for
  // the 511 handles.
  EXPECT_EQ(fake::trace(), expect_trace({"DirectDrawCreate", "dd.SetCooperativeLevel"}));
  // A mode set later leaves placeholders as they are: no surface to lock.
  ASSERT_EQ(zorv_graph_set_mode(64, 64, 32), ZORV_GRAPH_DONE);
  fake::clear_calls();
  EXPECT_EQ(zorv_graph_virblit(1, 0, 0, 0, 1, 1, 0, 0, -1), ZORV_GRAPH_BAD_HANDLE);
  // Here the second handle is the placeholder; both are checked before any platform call.
  EXPECT_EQ(zorv_graph_virblit(0, 5, 0, 0, 1, 1, 0, 0, -1), ZORV_GRAPH_BAD_HANDLE);
  EXPECT_EQ(zorv_graph_setpixel(3, 0, 0, 1), ZORV_GRAPH_BAD_HANDLE);
  EXPECT_TRUE(fake::calls().empty());
}

TEST_F(FakeGraph, FlipShowsTheBackBufferOrRestoresLostSurfaces) {
  display(64, 64, 32);
  EXPECT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(fake::trace(), expect_trace({"primary.Flip"}));
  EXPECT_EQ(fake::calls()[0].flags, 0x1u);
  EXPECT_TRUE(fake::calls()[0].null_args);

  fake::clear_calls();
  fake::queue_result("Flip", DDERR_WASSTILLDRAWING);  // any other failure comes back as it is
  EXPECT_EQ(zorv_graph_flip(), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(fake::trace(), expect_trace({"primary.Flip"}));

  fake::clear_calls();
  fake::queue_result("Flip", DDERR_SURFACELOST);
  // Queued results are used in order, the first for the primary and the second for the back
  // buffer. Making them differ shows that the back buffer is still restored after the primary
  // fails, and whose result comes back.
  fake::queue_result("Restore", DDERR_SURFACELOST);
  fake::queue_result("Restore", E_INVALIDARG);
  EXPECT_EQ(zorv_graph_flip(), E_INVALIDARG);  // the back buffer's restore result
  EXPECT_EQ(fake::trace(), expect_trace({"primary.Flip", "primary.Restore", "back.Restore"}));
  EXPECT_EQ(zorv_graph_get_last_error(), 0);  // flip stores nothing
}

TEST_F(FakeGraph, KillReleasesEachSurfaceOnceThenPrimaryThenDirectDraw) {
  display(64, 64, 32);
  ASSERT_EQ(zorv_graph_create_virtual(4, 4), 1);
  ASSERT_EQ(zorv_graph_create_virtual(4, 4), 2);
  // With two extra references the last Release leaves 2, which is the number kill returns.
  fake::add_directdraw_refs(2);
  fake::clear_calls();
  EXPECT_EQ(zorv_graph_kill(), 2);
  EXPECT_EQ(fake::trace(),
            expect_trace({"back.Release", "surface1.Release", "surface2.Release", "primary.Release", "dd.Release"}));
  // A Release returns the references left. GetAttachedSurface gave the library one of its own on
  // the back buffer, apart from the chain's, so 1 remains here until the primary is released.
  EXPECT_EQ(fake::calls()[0].result, 1);  // the chain still holds the back buffer
  EXPECT_EQ(fake::calls()[3].result, 0);
  fake::clear_calls();
  EXPECT_EQ(zorv_graph_kill(), 0);
  EXPECT_TRUE(fake::calls().empty());
  // Fresh again: a new init starts with an empty table.
  EXPECT_EQ(zorv_graph_create_virtual(1, 1), ZORV_GRAPH_NOT_INITIALISED);
  EXPECT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_set_mode(64, 64, 32), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_create_virtual(1, 1), 1);
}

}  // namespace
