/* zorv_snd: WAV sounds in DirectSound buffers, addressed by handles 1..127. */
#ifndef ZORV_SND_H
#define ZORV_SND_H

#ifndef ZORVSND_API
#ifdef _WIN32
#define ZORVSND_API __declspec(dllimport)
#else
#define ZORVSND_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The game's window: an HWND on Windows; on Linux an opaque pointer (any
   value, null included: the sound stand-in does not look at it). The same
   type as zorvgraph.h's. */
#ifndef ZORV_WINDOW_DEFINED
#define ZORV_WINDOW_DEFINED
#ifdef _WIN32
struct HWND__;
typedef struct HWND__* zorv_window;
#else
typedef void* zorv_window;
#endif
#endif

/* Opens the default sound device on window: 0, -5 already initialised, -101 platform failure. */
ZORVSND_API int zorv_snd_init(zorv_window window);
/* Releases every sound, then the device; does nothing when not initialised. */
ZORVSND_API void zorv_snd_kill(void);
/* Loads a PCM WAV file into the lowest free slot: the handle 1..127, or -4, -3, -201, -202, -203, -204, -101. */
ZORVSND_API int zorv_snd_load(const char* file_name);
/* Plays from the sound's position, looping when loop is 1: 0, -4, -1, -2, -101. */
ZORVSND_API int zorv_snd_play(int handle, int loop);
/* Stops the sound where it stands: 0, -4, -1, -2, -101. */
ZORVSND_API int zorv_snd_stop(int handle);
/* Stops and releases the sound, emptying its slot: 0, -4, -1, -2. */
ZORVSND_API int zorv_snd_unload(int handle);
/* Sets the volume 0..100 (0.3 dB steps, 0 is 30 dB down): 0, -4, -1, -2, -6, -101. */
ZORVSND_API int zorv_snd_set_volume(int handle, int volume);
/* Reports the last volume set on the slot (0 if none) through volume_out, which may be null. */
ZORVSND_API int zorv_snd_get_volume(int handle, int* volume_out);
/* Sets the pan -100 (left only) .. 100 (right only): 0, -4, -1, -2, -7, -101. */
ZORVSND_API int zorv_snd_set_pan(int handle, int pan);
/* Reports the last pan set on the slot (0 if none) through pan_out, which may be null. */
ZORVSND_API int zorv_snd_get_pan(int handle, int* pan_out);

/* Sample export: always 42. */
ZORVSND_API int fnCore(void);
/* Sample exported variable: 0. */
ZORVSND_API extern int nCore;

#ifdef __cplusplus
}
#endif

#endif
