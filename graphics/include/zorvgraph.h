/* zorvgraph: full-screen page-flipped display, surfaces by handle, BMP
   loading, blits with a colour key, pixel writes, text and screenshots.
   Status codes: 1 success, -1 unreadable BMP, -2 already initialised,
   -3 surface call failed, -4 not initialised, -5 no free slot, -6 mode
   refused, -7 bad surface handle, -8 DirectDraw unavailable, -9 file not
   writable, -42 no image conversion at this depth. */
#ifndef ZORVGRAPH_H
#define ZORVGRAPH_H

#ifndef ZORVGRAPH_API
#ifdef _WIN32
#define ZORVGRAPH_API __declspec(dllimport)
#else
#define ZORVGRAPH_API
#endif
#endif

/* The game's window: an HWND on Windows; on Linux an opaque pointer, any
   non-null value (null means no display). The same type as zorv_snd.h's. */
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

/* Binds the library to window (null: bookkeeping only, no display): 1, -2, -8. */
ZORVGRAPH_API int zorv_graph_init(zorv_window window);
/* Releases every surface and DirectDraw once a mode is set; returns what
   DirectDraw's release leaves (0 when nothing was released). */
ZORVGRAPH_API int zorv_graph_kill(void);
/* Switches to width x height x depth with a primary surface and one back
   buffer (handle 0); a new mode replaces the old chain: 1, -3, -4, -6. */
ZORVGRAPH_API int zorv_graph_set_mode(int width, int height, int depth);
/* A new off-screen surface filled with 0: handle 1..511, or -3, -4, -5. */
ZORVGRAPH_API int zorv_graph_create_virtual(int width, int height);
/* Shows the back buffer; the platform's result (0 = done), restoring lost surfaces. */
ZORVGRAPH_API int zorv_graph_flip(void);
/* The last failed platform call's result, -(HRESULT & 0xFFFF); never cleared. */
ZORVGRAPH_API int zorv_graph_get_last_error(void);
/* Copies a width x height rectangle from src to dst, skipping pixels equal to
   colour_key unless it is negative: 1, -3, -4, -7. */
ZORVGRAPH_API int zorv_graph_virblit(int src, int dst, int src_x, int src_y, int width, int height, int dst_x,
                                     int dst_y, int colour_key);
/* zorv_graph_virblit onto handle 0, the back buffer. */
ZORVGRAPH_API int zorv_graph_blit(int src, int src_x, int src_y, int width, int height, int dst_x, int dst_y,
                                  int colour_key);
/* Writes one pixel value (display layout) at x, y of a surface: 1, -3, -4, -7. */
ZORVGRAPH_API int zorv_graph_setpixel(int handle, int x, int y, int value);
/* The pixel value of r, g, b (0..255) in the display's layout. */
ZORVGRAPH_API int zorv_graph_mapRGB(int r, int g, int b);
/* Reads a 24- or 8-bit BMP: the bytes after its first 54, or null. The block
   comes from malloc: release it with free(). */
ZORVGRAPH_API unsigned char* zorv_graph_load_bitmap(const char* file_name, int* width_out, int* height_out);
/* Loads a 24- or 8-bit BMP into a new surface: handle 1..511, or -1, -3, -4, -5, -42. */
ZORVGRAPH_API int zorv_graph_load_image(const char* file_name, int* width_out, int* height_out);
/* Saves the visible page as a 24-bit BMP: 1, -3, -4 (no display), -9 (file). */
ZORVGRAPH_API int zorv_graph_screenshot(const char* file_name);
/* Draws length characters of text, white on black, at x, y of the visible page; 1. */
ZORVGRAPH_API int zorv_text_out(int x, int y, const char* text, int length);

#ifdef __cplusplus
}
#endif

#endif
