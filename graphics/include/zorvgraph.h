/**
 * @file zorvgraph.h
 * @brief zorvgraph: a full-screen page-flipped display, surfaces by handle,
 * BMP images, colour-keyed blits, pixels, text and screenshots.
 *
 * Include it as `#include <zorvgraph.h>` and link `zorvgraph` (pkg-config
 * `zorvgraph`, CMake `Zorv::zorvgraph`, mingw `-lzorvgraph`).
 */
#ifndef ZORVGRAPH_H
#define ZORVGRAPH_H

#ifndef ZORVGRAPH_API
#ifdef _WIN32
#define ZORVGRAPH_API __declspec(dllimport)
#else
#define ZORVGRAPH_API
#endif
#endif

/* Every export is declared noexcept for C++ callers: no exception ever leaves
   a Zorv call (out of memory is a result). */
#ifndef ZORV_NOTHROW
#ifdef __cplusplus
#define ZORV_NOTHROW noexcept
#else
#define ZORV_NOTHROW
#endif
#endif

/**
 * @brief The status codes of the group's table, by name.
 * @ingroup zorvgraph
 *
 * A new surface's handle (1 to 511) is returned in place of ZORV_GRAPH_DONE.
 */
enum zorv_graph_status {
  ZORV_GRAPH_DONE = 1,                 /**< done */
  ZORV_GRAPH_UNREADABLE_BITMAP = -1,   /**< the BMP file cannot be read or holds no picture it can load */
  ZORV_GRAPH_ALREADY_INITIALISED = -2, /**< already initialised */
  ZORV_GRAPH_SURFACE_FAILED = -3,  /**< a surface call failed (creation, lookup, lock) ZORV_NOTHROW; last error set */
  ZORV_GRAPH_NOT_INITIALISED = -4, /**< not initialised (screenshot: also no display mode) */
  ZORV_GRAPH_NO_FREE_SLOT = -5,    /**< all 511 surface slots are in use */
  ZORV_GRAPH_MODE_REFUSED = -6,    /**< the display mode was refused, or there is no display */
  ZORV_GRAPH_BAD_HANDLE = -7,      /**< a surface handle out of range or an empty slot; a pixel outside */
  ZORV_GRAPH_NO_DIRECTDRAW = -8,   /**< DirectDraw cannot be created or bound to the window; last error set */
  ZORV_GRAPH_NOT_WRITABLE = -9,    /**< the screenshot file cannot be opened or written */
  ZORV_GRAPH_NO_CONVERSION = -42   /**< no image conversion at this display depth (8 bits) */
};

/**
 * @name Version
 * The version of Zorv this header belongs to, the same in all four headers
 * (the first one included defines them).
 * @{
 */
#ifndef ZORV_VERSION_MAJOR
/** Major version. */
#define ZORV_VERSION_MAJOR 0
/** Minor version: before 1.0 a new minor version may change the exports. */
#define ZORV_VERSION_MINOR 1
/** Patch version. */
#define ZORV_VERSION_PATCH 0
/** The version as text, "major.minor.patch". */
#define ZORV_VERSION_STRING "0.1.0"
#endif
/** @} */

/**
 * @defgroup zorvgraph zorvgraph
 * @brief A full-screen page-flipped display, surfaces by handle, BMP images,
 * colour-keyed blits, pixels, text and screenshots.
 *
 * A game calls zorv_graph_init() and zorv_graph_set_mode(), loads its images
 * with zorv_graph_load_image(), and each frame blits them onto handle 0 (the
 * back buffer) with zorv_graph_blit() and shows the frame with
 * zorv_graph_flip(). zorv_graph_kill() releases everything at the end.
 *
 * Surface handles name the slots 0 to 511 of one table: slot 0 is the back
 * buffer once a mode is set, and zorv_graph_create_virtual() and
 * zorv_graph_load_image() hand out slots 1 to 511, lowest free first. A
 * handle stays valid until zorv_graph_kill(): no call releases one surface.
 * Every surface is in the display's pixel format; a pixel value is an int in
 * that format, as zorv_graph_mapRGB() makes it.
 *
 * Status codes (most exports return one; negative is a failure):
 *
 * | code | cause | last error |
 * |---|---|---|
 * | 1 | done | |
 * | 1 to 511 | done: the new surface's handle (zorv_graph_create_virtual(), zorv_graph_load_image()) | |
 * | -1 | the BMP file cannot be read or holds no picture it can load | kept |
 * | -2 | already initialised | kept |
 * | -3 | a surface call failed: creation, the back-buffer lookup, a lock (a rectangle outside its surface) | set |
 * | -4 | not initialised; for zorv_graph_screenshot() also no display mode set | kept |
 * | -5 | all 511 surface slots are in use | kept |
 * | -6 | the display mode was refused (last error set), or there is no display to switch | |
 * | -7 | a bad surface handle: outside 0 to 511, an empty slot, a slot with no surface | kept |
 * | -7 | a pixel outside its surface, or a surface whose rows are too short for the mode's pixels | kept |
 * | -8 | DirectDraw cannot be created or bound to the window | set |
 * | -9 | the screenshot file cannot be opened or written | kept |
 * | -42 | no image conversion at this display depth (8 bits) | kept |
 *
 * The last error (zorv_graph_get_last_error()) is the failed platform call's
 * `HRESULT`, its low 16 bits negated.
 *
 * Debug channel: the library writes no log file, but it tells the debugger
 * why. Every negative code (and a null from zorv_graph_load_bitmap(), a
 * refused flip) sends one line through `OutputDebugStringA` before the call
 * returns, `graphics: <export> <code>: <cause>`, with the values that matter
 * and DirectDraw's error by name (`graphics: zorv_graph_blit -3: Lock of the
 * destination rectangle 620,460 32x32 on the 640x480 back buffer refused:
 * DDERR_INVALIDPARAMS: it ends at x 652 of 640, and blits are not clipped`).
 * A few successes are mistakes a game almost surely did not mean; they work as
 * documented and send a warning, `warning: graphics: <export>: <cause>`: a
 * surface made or an image loaded before any display mode (a handle without a
 * surface), and a colour mapped before any mode (0, the value of black). On
 * Linux the stand-in prints the lines on stderr as `zorv: graphics: ...` when
 * `ZORV_DEBUG` is `1`, `all` or names `graphics`; on Windows a debugger shows
 * them, and Wine prints them with `WINEDEBUG=+debugstr`. Nothing else sends a
 * line, and results are the same with and without the channel.
 *
 * Threads: the library takes no lock. Make one call at a time, from the
 * thread that initialised it (on Linux the SDL window's events are pumped on
 * it). zorv_graph_load_bitmap() touches no library state and may run on any
 * thread at any time; zorv_graph_mapRGB() only reads the layout that
 * zorv_graph_set_mode() writes.
 *
 * The whole program these parts come from: examples/graphics.c.
 */

/**
 * @defgroup graph_display Start-up, display mode, flipping and shutdown
 * @ingroup zorvgraph
 * @brief The library's life cycle: init, set a mode, flip every frame, kill.
 *
 * | state | entered by | what works |
 * |---|---|---|
 * | not initialised | loading; a failed init; a kill after a mode was set | init, load_bitmap, mapRGB |
 * | initialised, no mode | init | handles and image sizes without surfaces; a null window stays here |
 * | display mode set | set_mode | everything |
 *
 * Not initialised, flip and kill return 0 and zorv_text_out() 1; set_mode, create_virtual, load_image, blit,
 * virblit, setpixel and screenshot return -4.
 *
 * @par Include
 * `#include <zorvgraph.h>`
 *
 * @par Example
 * @snippet graphics.c display
 * @{
 */

/**
 * @typedef zorv_window
 * @brief The game's window.
 *
 * On Windows the game's `HWND`. On Linux and in the browser the `HWND` a
 * game made with zorvwin's `CreateWindowExA` (the display then draws into
 * that window), or any other non-null pointer (the address of any variable
 * will do; the display makes a window of its own); null means no display.
 * The same type as zorv_snd.h's.
 */
#ifndef ZORV_WINDOW_DEFINED
#define ZORV_WINDOW_DEFINED
#ifdef _WIN32
struct HWND__;
typedef struct HWND__* zorv_window;
#else
typedef void* zorv_window;
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @brief Binds the library to the game's window and empties the surface table.
 *
 * With a window it creates DirectDraw and takes the screen for the window,
 * exclusive and full-screen. With a null window it creates nothing: handles and
 * image sizes are then available without surfaces, no mode can be set, and
 * zorv_graph_kill() cannot undo it (a later init answers -2).
 *
 * On Linux the display is chosen by `ZORV_VIDEO`: `sdl` (a window), `headless`
 * (frames kept in memory) or `auto` (the default: sdl on the display that
 * `DISPLAY` or `WAYLAND_DISPLAY` names, else headless).
 * @param window the game's window, or null for no display.
 * @return 1 when initialised.
 * @retval -2 already initialised (also after an init with a null window or
 *         one that kept a mode): nothing changes.
 * @retval -8 DirectDraw cannot be created, or refused the window (on Linux: sdl
 *         without a reachable display, or an unknown `ZORV_VIDEO` value, last
 *         error -563); the library stays not initialised and init may be called
 *         again. The surface table has been emptied.
 * @par Platform calls
 * `DirectDrawCreate`, then `SetCooperativeLevel` with `DDSCL_EXCLUSIVE` |
 * `DDSCL_FULLSCREEN` for the window. None with a null window.
 * @see zorv_graph_set_mode(), zorv_graph_kill()
 */
ZORVGRAPH_API int zorv_graph_init(zorv_window window) ZORV_NOTHROW;

/**
 * @brief Switches the screen to @p width x @p height x @p depth with a visible page and one back buffer.
 *
 * Both pages are cleared to pixel value 0, the back buffer becomes handle 0,
 * and the pixel layout is taken from the mode (16 bits: 5-6-5; 24 and 32
 * bits: 8-8-8; 8 bits: palettised, the layout of the previous mode is kept).
 * A second set_mode replaces the pages; surfaces made at an earlier mode stay,
 * in the earlier mode's format: their bytes are read as this mode's pixels,
 * and one whose rows are too short for them gives -7 in zorv_graph_virblit(),
 * zorv_graph_blit() and zorv_graph_setpixel().
 *
 * On Linux the stand-in grants 8, 16, 24 and 32 bits at any size from 1x1 to
 * 16384x16384; Windows grants what the display card offers (often not 24 bits).
 * With the sdl display the window opens here, the mode's size scaled by a
 * whole number to fit the desktop (`ZORV_FULLSCREEN=1`: full screen), titled
 * with the program's name or `ZORV_TITLE`; mouse positions in the game's SDL
 * events are in game pixels, however the window is scaled.
 * @param width the mode's width in pixels.
 * @param height the mode's height in pixels.
 * @param depth bits per pixel: 8, 16, 24 or 32. (Windows grants 15 but reports
 *        it as 16, so the 5-6-5 layout is taken and colours come out wrong.)
 * @return 1 when the mode is set (also when the pixel format query failed: the
 *         last error then tells it, and the layout stays as it was).
 * @retval -4 not initialised.
 * @retval -6 initialised with a null window (last error kept), or the mode was
 *         refused (last error set; -16385 on Linux for a depth or size the
 *         stand-in does not grant, or an sdl window that would not open);
 *         nothing changed.
 * @retval -3 the visible page or its back buffer could not be created (last
 *         error set); the screen has switched but no mode is set.
 * @par Platform calls
 * `SetDisplayMode`; `Release` of the earlier pages on a second mode;
 * `CreateSurface` of the primary surface with one back buffer (`DDSCAPS_FLIP` |
 * `DDSCAPS_COMPLEX`), `GetAttachedSurface` for the back buffer, a colour-fill
 * `Blt` of both pages, `GetPixelFormat` for the layout.
 * @see zorv_graph_init(), zorv_graph_flip(), zorv_graph_mapRGB()
 */
ZORVGRAPH_API int zorv_graph_set_mode(int width, int height, int depth) ZORV_NOTHROW;

/**
 * @brief Shows the back buffer: the pages swap.
 *
 * The back buffer then holds the page that was on screen before: draw the
 * whole next frame. On Linux every flip also pumps the SDL window's events,
 * so the window stays responsive; a zorvwin game reads them as messages
 * (`PeekMessageA`), another program with `SDL_PollEvent`.
 * @return the platform's `HRESULT`, not a status code: 0 when flipped, and 0
 *         when not initialised or no mode is set (nothing to show). When the
 *         pages were lost (Windows: the game lost the screen), it restores
 *         both, does not flip, and returns the back buffer's restore result;
 *         their contents are gone and must be drawn again. Any other value is
 *         the platform's refusal (a locked back buffer, for one). The last
 *         error is never set.
 * @retval 0 flipped; also not initialised or no mode set.
 * @par Platform calls
 * `Flip` with `DDFLIP_WAIT`; after `DDERR_SURFACELOST`, `Restore` of the visible
 * page and of the back buffer.
 * @see zorv_text_out() (draw text after the flip), zorv_graph_set_mode()
 */
ZORVGRAPH_API int zorv_graph_flip(void) ZORV_NOTHROW;

/**
 * @brief Releases every surface, the pages and DirectDraw, and ends the library's use.
 *
 * Only once a mode is set: then every handle becomes invalid, and
 * zorv_graph_init() may start again. The pixel layout and the last error keep
 * their values.
 * @return DirectDraw's remaining reference count: 0 when everything was
 *         released. 0, releasing nothing and changing nothing, when not
 *         initialised or no mode is set (the library stays initialised then).
 * @retval 0 everything released; also nothing to release.
 * @par Platform calls
 * `Release` of every surface, of the visible page and of DirectDraw.
 * @see zorv_graph_init()
 */
ZORVGRAPH_API int zorv_graph_kill(void) ZORV_NOTHROW;

/**
 * @brief The platform's reason for the last -3, -6 or -8, or for a failed pixel format query.
 * @return -(`HRESULT` & 0xFFFF) of the last failed platform call: -450 for a
 *         lost surface (`DDERR_SURFACELOST`), -540 for a surface still drawing
 *         (`DDERR_WASSTILLDRAWING`), -87 for bad parameters (`DDERR_INVALIDPARAMS`,
 *         e.g. a rectangle outside its surface), -430 for a busy (locked)
 *         surface, -563 for no DirectDraw (`DDERR_NODIRECTDRAWHW`), -16385 for
 *         an unsupported mode (`DDERR_UNSUPPORTED`); 0 before any failure. A
 *         success never clears it.
 * @par Platform calls
 * None: it reads the value the failed call stored.
 * @see zorv_graph_init(), zorv_graph_set_mode(), zorv_graph_virblit()
 */
ZORVGRAPH_API int zorv_graph_get_last_error(void) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup graph_surfaces Images and surfaces
 * @ingroup zorvgraph
 * @brief Loading BMP pictures into surfaces, and empty surfaces to draw into.
 *
 * A picture loads from an uncompressed 24-bit or 8-bit (palette) BMP file,
 * rows bottom-up or top-down. While no mode is set these calls hand out
 * handles without surfaces, for bookkeeping; drawing on such a handle gives -7.
 *
 * @par Include
 * `#include <zorvgraph.h>`
 *
 * @par Example
 * @snippet graphics.c surfaces
 * @{
 */

/**
 * @brief Loads a BMP picture into a new surface in the display's pixel format.
 * @param file_name the file's path.
 * @param width_out receives the picture's width; may be null.
 * @param height_out receives the picture's height (positive once a mode is set;
 *        as the file gives it, negative for a top-down file, while no mode is
 *        set); may be null. Neither is written on -4, -5, -1 or -3.
 * @return the new surface's handle, 1 to 511. Without a mode: a handle with no
 *         surface.
 * @retval -4 not initialised (even with a full table or a missing file).
 * @retval -5 all 511 slots are in use.
 * @retval -1 the file cannot be read as a picture: missing or unreadable; 54
 *         bytes or shorter; not starting with "BM"; a bit count other than 24
 *         or 8 (32-, 16-, 4- and 1-bit files among them); a compression field
 *         other than 0 (RLE8, RLE4 and the rest: save with -compress none); a width of 0 or less
 *         or a height of 0; fewer bytes than its rows need; an 8-bit file whose
 *         palette lies outside the file, has more than 256 colours, or does not
 *         hold a colour its pixels use. The last error is kept.
 * @retval -3 the surface could not be created or locked (the last error says
 *         why); no handle is taken.
 * @retval -42 the display depth has no conversion (8 bits); no handle is
 *         taken, the sizes are written.
 * @warning Before any display mode the handle has no surface: every blit of it
 *          fails with -7 later. The debug channel sends `warning: graphics:
 *          zorv_graph_load_image: no display mode is set yet`; set the mode first.
 * @par Platform calls
 * The C runtime's `fopen` and `fread` for the file; then, once a mode is set,
 * `CreateSurface` (`DDSCAPS_OFFSCREENPLAIN` | `DDSCAPS_SYSTEMMEMORY`), `Lock` with
 * `DDLOCK_WAIT` | `DDLOCK_WRITEONLY`, `Unlock`, and `Release` of a surface it does not keep.
 * @see zorv_graph_load_bitmap(), zorv_graph_blit(), zorv_graph_set_mode()
 */
ZORVGRAPH_API int zorv_graph_load_image(const char* file_name, int* width_out, int* height_out) ZORV_NOTHROW;

/**
 * @brief A new off-screen surface of @p width x @p height, all pixels 0.
 * @param width the surface's width in pixels, 1 or more.
 * @param height the surface's height in pixels, 1 or more.
 * @return the new surface's handle, 1 to 511. Without a mode: a handle with no
 *         surface, whatever the size.
 * @retval -4 not initialised (even with a full table).
 * @retval -5 all 511 slots are in use.
 * @retval -3 the platform refused the surface (a size of 0 or a negative one,
 *         or too large for memory; last error set); no handle is taken.
 * @warning Before any display mode the handle has no surface: every blit to or
 *          from it fails with -7 later. The debug channel sends `warning:
 *          graphics: zorv_graph_create_virtual: no display mode is set yet`.
 * @par Platform calls
 * `CreateSurface` (`DDSCAPS_OFFSCREENPLAIN` | `DDSCAPS_SYSTEMMEMORY`) and a colour-fill
 * `Blt` to 0; none before a mode is set.
 * @see zorv_graph_virblit(), zorv_graph_setpixel()
 */
ZORVGRAPH_API int zorv_graph_create_virtual(int width, int height) ZORV_NOTHROW;

/**
 * @brief Reads a 24- or 8-bit BMP file's bytes after its 54-byte header.
 *
 * Needs no initialisation and changes no library state. For an 8-bit file the
 * bytes are the palette followed by the indices, as stored; a compressed
 * (RLE8) file's are its codes, not decoded.
 * @param file_name the file's path.
 * @param width_out receives the width field as stored (signed); may be null.
 * @param height_out receives the height field as stored (negative for a
 *        top-down file); may be null. Neither is written on failure.
 * @return a block of the file's size minus 54 bytes, holding everything from
 *         offset 54 to the end. The block is the caller's: release it with
 *         `free()` (the C runtime's; on Windows msvcrt.dll's, which mingw-w64
 *         programs use). Null when the file is missing or unreadable, 54 bytes
 *         or shorter, does not start with "BM", has a short header, a bit count
 *         other than 24 or 8, or when memory runs out.
 * @retval null the file cannot be read as a 24- or 8-bit BMP (as above); the
 *         debug channel names why.
 * @warning The block is the caller's: release it with `free()`, or it leaks.
 * @par Platform calls
 * The C runtime's `fopen`, `fread` and `malloc`; no DirectDraw call.
 * @see zorv_graph_load_image()
 */
ZORVGRAPH_API unsigned char* zorv_graph_load_bitmap(const char* file_name, int* width_out,
                                                    int* height_out) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup graph_draw Drawing
 * @ingroup zorvgraph
 * @brief Colours, rectangle copies with a colour key, single pixels and text.
 *
 * Coordinates are pixels from the surface's top-left corner, y downwards.
 * Rectangles are not clipped: one that does not lie wholly inside its surface
 * (a sprite partly off the screen) is refused with -3 and nothing is drawn;
 * clip it before the call.
 *
 * @par Include
 * `#include <zorvgraph.h>`
 *
 * @par Example
 * @snippet graphics.c draw
 * @{
 */

/**
 * @brief The pixel value of a colour in the current display's layout.
 *
 * Checks nothing and never fails: before any mode it returns 0. Each channel is
 * cut to its bits in the layout (16 bits: the top 5, 6 and 5 bits), not
 * rounded; values above 255 spill into the next channel.
 * @param r red, 0 to 255.
 * @param g green, 0 to 255.
 * @param b blue, 0 to 255.
 * @return the pixel value, for zorv_graph_setpixel() or as the colour key of
 *         zorv_graph_blit() (e.g. zorv_graph_mapRGB(255, 0, 255) for magenta).
 * @warning Before any display mode every colour maps to 0, the value of black:
 *          a colour key taken then makes black transparent. The debug channel
 *          sends `warning: graphics: zorv_graph_mapRGB: no display mode was set yet`.
 * @par Platform calls
 * None: it reads the layout zorv_graph_set_mode() took from `GetPixelFormat`.
 * @see zorv_graph_set_mode(), zorv_graph_blit()
 */
ZORVGRAPH_API int zorv_graph_mapRGB(int r, int g, int b) ZORV_NOTHROW;

/**
 * @brief Copies a rectangle of a surface onto the back buffer (handle 0).
 *
 * The same as zorv_graph_virblit() with @p dst 0: a colour key of 0 or more
 * skips the source pixels of that value, and an overlapping copy within the
 * back buffer copies as `memmove` does.
 * @param src the source surface's handle.
 * @param src_x the source rectangle's left column.
 * @param src_y the source rectangle's top row.
 * @param width the rectangle's width; 0 copies nothing.
 * @param height the rectangle's height; 0 copies nothing.
 * @param dst_x the back buffer's column for the rectangle's left edge.
 * @param dst_y the back buffer's row for the rectangle's top edge.
 * @param colour_key source pixels of this value are not copied; negative copies every pixel.
 * @return 1 when copied (also for an empty rectangle, which locks nothing).
 * @retval -4 not initialised, whatever the handles.
 * @retval -7 no mode is set (there is no back buffer yet); @p src outside 0 to
 *         511, an empty slot, or a handle with no surface (taken before a mode
 *         was set); or a surface made at an earlier mode whose rows are too
 *         short for this mode's pixels. The last error is kept.
 * @retval -3 the platform refused a lock: a rectangle does not lie wholly
 *         inside its surface or has a negative size (last error -87), or the
 *         source is still being drawn by the display card (-540). Nothing was
 *         copied; the debug channel gives the rectangle and the edge it crosses.
 * @warning Blits are not clipped: a sprite partly off the screen is refused
 *          whole (-3), and nothing of it is drawn. Clip the rectangle first.
 * @par Platform calls
 * `Lock` of the back buffer's rectangle (`DDLOCK_WAIT` | `DDLOCK_WRITEONLY`) and of
 * the source rectangle (`DDLOCK_READONLY`), or one `Lock` of the rectangle covering
 * both within one surface; `Unlock`; `GetSurfaceDesc` when a lock is refused.
 * @see zorv_graph_virblit(), zorv_graph_mapRGB(), zorv_graph_flip()
 */
ZORVGRAPH_API int zorv_graph_blit(int src, int src_x, int src_y, int width, int height, int dst_x, int dst_y,
                                  int colour_key) ZORV_NOTHROW;

/**
 * @brief Copies a @p width x @p height rectangle from surface @p src to surface @p dst.
 *
 * With a colour key of 0 or more, source pixels equal to it are skipped and
 * the destination keeps its own there: at 16 bits the key's low 16 bits
 * count, at 24 and 32 bits its low 24 bits (a key of 0x1000000 or more
 * matches nothing). At 8 bits a keyed copy copies nothing. @p src and @p dst
 * may be the same surface; overlapping rectangles then copy as `memmove` does.
 * @param src the source surface's handle.
 * @param dst the destination surface's handle (0 is the back buffer).
 * @param src_x the source rectangle's left column.
 * @param src_y the source rectangle's top row.
 * @param width the rectangle's width; 0 copies nothing.
 * @param height the rectangle's height; 0 copies nothing.
 * @param dst_x the destination column for the rectangle's left edge.
 * @param dst_y the destination row for the rectangle's top edge.
 * @param colour_key source pixels of this value are not copied; negative copies every pixel.
 * @return 1 when copied (also for an empty rectangle, which locks nothing).
 * @retval -4 not initialised, whatever the handles.
 * @retval -7 @p src or @p dst outside 0 to 511, an empty slot, or a handle with no
 *         surface (taken before a mode was set); or a surface made at an earlier
 *         mode whose rows are too short for this mode's pixels: its width
 *         times the bytes per pixel exceeds its pitch (a 4-pixel row made at 8
 *         bits and padded to 8 bytes holds 16-bit pixels; a 5-pixel one does not).
 *         Rows that hold them are used as they are. The last error is kept.
 * @retval -3 the platform refused a lock: a rectangle does not lie wholly
 *         inside its surface or has a negative size (last error -87), or the
 *         source is still being drawn by the display card (-540). Nothing was
 *         copied; the debug channel gives the rectangle and the edge it crosses.
 * @warning Blits are not clipped: a rectangle partly outside either surface is
 *          refused whole (-3), and nothing of it is drawn. Clip it first.
 * @par Platform calls
 * `Lock` of the destination rectangle (`DDLOCK_WAIT` | `DDLOCK_WRITEONLY`) and of
 * the source rectangle (`DDLOCK_READONLY`), or one `Lock` of the rectangle covering
 * both when @p src is @p dst; `Unlock`; `GetSurfaceDesc` when a lock is refused.
 * @see zorv_graph_blit(), zorv_graph_create_virtual()
 */
ZORVGRAPH_API int zorv_graph_virblit(int src, int dst, int src_x, int src_y, int width, int height, int dst_x,
                                     int dst_y, int colour_key) ZORV_NOTHROW;

/**
 * @brief Writes one pixel value at @p x, @p y of a surface.
 *
 * Locks and unlocks the whole surface on every call: for many pixels, draw
 * into a surface once and blit it.
 * @param handle the surface's handle (0 is the back buffer).
 * @param x the pixel's column.
 * @param y the pixel's row.
 * @param value the pixel value in the display's layout (zorv_graph_mapRGB());
 *        its low 16, 24 or 32 bits are stored at 16, 24 or 32 bits. At 8 bits
 *        nothing is written and the result is 1.
 * @return 1 when written.
 * @retval -4 not initialised.
 * @retval -7 @p handle outside 0 to 511, an empty slot, or a handle with no
 *         surface (taken before a mode was set); @p x, @p y outside the
 *         surface; or a surface made at an earlier mode whose rows are too
 *         short for this mode's pixels. The last error is kept.
 * @retval -3 the platform refused the lock; the last error says why.
 * @par Platform calls
 * `Lock` of the whole surface (`DDLOCK_WAIT` | `DDLOCK_WRITEONLY`) and `Unlock`, on every call.
 * @see zorv_graph_mapRGB(), zorv_graph_create_virtual()
 */
ZORVGRAPH_API int zorv_graph_setpixel(int handle, int x, int y, int value) ZORV_NOTHROW;

/**
 * @brief Draws @p length characters of @p text, white on a black box, at @p x, @p y of the visible page.
 *
 * The text goes straight onto the page on screen, not the back buffer, so it
 * shows at once and the next flip hides it: draw it after each flip. The font
 * is the platform's (on Linux a fixed 8x16 font, Windows-1252 characters).
 * Nothing is drawn before a mode is set.
 * @param x the column of the text's top-left corner.
 * @param y the row of the text's top-left corner.
 * @param text the characters; needs no terminating NUL.
 * @param length the number of characters to draw, at most what @p text holds; 0 draws nothing.
 * @return 1, always: failures are not reported.
 * @retval 1 drawn, or nothing drawn (no mode set, or the platform refused).
 * @warning The text is on the visible page only: the next zorv_graph_flip()
 *          hides it, and zorv_graph_screenshot() shows it until then.
 * @par Platform calls
 * `GetDC` of the visible page, GDI's `SetBkColor`, `SetTextColor`, `SetTextAlign` and
 * `TextOutA`, then `ReleaseDC`.
 * @see zorv_graph_flip()
 */
ZORVGRAPH_API int zorv_text_out(int x, int y, const char* text, int length) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup graph_screenshot Screenshots
 * @ingroup zorvgraph
 * @brief Saving the visible page as a BMP file.
 *
 * @par Include
 * `#include <zorvgraph.h>`
 *
 * @par Example
 * @snippet graphics.c screenshot
 * @{
 */

/**
 * @brief Saves the page on screen (not the back buffer) as an uncompressed 24-bit BMP file.
 *
 * The file is the display's size, rows bottom-up, each padded to a multiple of
 * 4 bytes, so zorv_graph_load_image() reads it back. At 8 bits only the
 * headers are written (no palette conversion), and the result is 1.
 * @param file_name the file to write; an existing one is replaced.
 * @return 1 when written.
 * @retval -4 not initialised, or no mode set: no file is made.
 * @retval -9 @p file_name is null or cannot be opened for writing, or a write
 *         failed (disk full: the file is then incomplete). The last error is kept.
 * @retval -3 the visible page could not be locked (last error set); the file
 *         holds the 54 header bytes only.
 * @par Platform calls
 * The C runtime's `fopen`, `fwrite` and `fclose`; `Lock` of the visible page with
 * `DDLOCK_READONLY` (tried again while `DDERR_WASSTILLDRAWING`), `Unlock`.
 * @see zorv_graph_load_image() (reads the file back), zorv_graph_flip()
 */
ZORVGRAPH_API int zorv_graph_screenshot(const char* file_name) ZORV_NOTHROW;

/** @} */

#ifdef __cplusplus
}
#endif

#endif
