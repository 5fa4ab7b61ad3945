/**
 * @file zorv_snd.h
 * @brief zorv_snd: WAV sounds played once or looping, with volume and pan, by handle.
 *
 * Include it as `#include <zorv_snd.h>` and link `zorv_snd` (pkg-config
 * `zorv_snd`, CMake `Zorv::zorv_snd`, mingw `-lzorv_snd`).
 */
#ifndef ZORV_SND_H
#define ZORV_SND_H

#ifndef ZORVSND_API
#ifdef _WIN32
#define ZORVSND_API __declspec(dllimport)
#else
#define ZORVSND_API
#endif
#endif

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
 * @brief The status codes of the library's table, by name.
 * @ingroup zorv_snd
 *
 * zorv_snd_load() returns the new sound's handle (1 to 127) in place of ZORV_SND_DONE.
 */
enum zorv_snd_status {
  ZORV_SND_DONE = 0,                 /**< done */
  ZORV_SND_BAD_HANDLE = -1,          /**< a handle below 0 or above 127 */
  ZORV_SND_NO_SOUND = -2,            /**< no sound in the slot */
  ZORV_SND_NO_FREE_SLOT = -3,        /**< slots 1 to 127 all hold sounds */
  ZORV_SND_NOT_INITIALISED = -4,     /**< not initialised */
  ZORV_SND_ALREADY_INITIALISED = -5, /**< already initialised */
  ZORV_SND_BAD_VOLUME = -6,          /**< a volume below 0 or above 100 */
  ZORV_SND_BAD_PAN = -7,             /**< a pan below -100 or above 100 */
  ZORV_SND_PLATFORM_FAILED = -101,   /**< the platform refused: no device, a format, a buffer, play or stop */
  ZORV_SND_CANNOT_OPEN = -201,       /**< no file name, or the file cannot be opened */
  ZORV_SND_CANNOT_READ = -202,       /**< the file ends inside its format or its data */
  ZORV_SND_NOT_PCM_WAVE = -203,      /**< not a RIFF WAVE file with a PCM format and a data chunk */
  ZORV_SND_NO_MEMORY = -204          /**< no memory for the samples */
};

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup zorv_snd zorv_snd
 * @brief WAV sounds played once or looping, with volume and pan, by handle.
 *
 * A game calls zorv_snd_init() once, loads each sound with zorv_snd_load(),
 * plays it with zorv_snd_play(), and calls zorv_snd_kill() before it exits.
 * A sound handle names one of the slots 1 to 127; loading takes the lowest
 * free one, and zorv_snd_unload() frees it again.
 *
 * The loader takes plain PCM WAV files only (format tag 1), 8, 16, 24 or 32
 * bits, 1 to 8 channels. sox and other tools write files with more than two
 * channels or more than 16 bits as WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE), which
 * load refuses (-203); convert them to plain PCM first:
 *
 *     sox in.wav -t wavpcm out.wav
 *
 * On Linux the mix goes where `ZORV_AUDIO` says: `sdl` (the sound card),
 * `null` (nowhere, in real time), `wav:PATH` (a 16-bit stereo WAV file,
 * complete after zorv_snd_kill()) or `auto` (the default: sdl when a device
 * opens, else null).
 *
 * Status codes:
 *
 * | code | cause |
 * |---|---|
 * | 0 | done |
 * | 1 to 127 | done: the new sound's handle (zorv_snd_load()) |
 * | -1 | a handle below 0 or above 127 |
 * | -2 | the handle's slot holds no sound (handle 0 never does) |
 * | -3 | slots 1 to 127 all hold sounds |
 * | -4 | not initialised: tested first by every export but init, kill and fnCore |
 * | -5 | already initialised |
 * | -6 | a volume outside 0 to 100 |
 * | -7 | a pan outside -100 to 100 |
 * | -101 | the platform's sound call failed (no sound device; a format the device refuses) |
 * | -201 | the WAV file cannot be opened |
 * | -202 | the WAV file ends before its format or its samples do |
 * | -203 | not a RIFF WAVE file with a plain PCM format chunk followed by a data chunk |
 * | -204 | no memory for the samples |
 *
 * A failure changes nothing. The library keeps no last error.
 *
 * Debug channel: the library writes no log file, but it tells the debugger
 * why. Every negative code sends one line through `OutputDebugStringA` before
 * the call returns, `sound: <export> <code>: <cause>`, with the values that
 * matter and DirectSound's error by name (`sound: zorv_snd_load -203: wide.wav:
 * format tag 65534 (WAVE_FORMAT_EXTENSIBLE), only 1 (PCM) loads: sox in.wav -t
 * wavpcm out.wav makes one`). On Linux the stand-in prints the lines on stderr as
 * `zorv: sound: ...` when `ZORV_DEBUG` is `1`, `all` or names `sound`; on
 * Windows a debugger shows them, and Wine prints them with
 * `WINEDEBUG=+debugstr`. A success sends nothing.
 *
 * Threads: the library takes no lock. Make one call at a time (from any one
 * thread, or serialise the calls). Sounds play on by themselves between calls:
 * the platform mixes them on a thread of its own.
 *
 * The whole program these parts come from: examples/sound.c.
 */

/**
 * @defgroup snd_device Start-up and shutdown
 * @ingroup zorv_snd
 * @brief Opening and closing the sound device.
 *
 * @par Include
 * `#include <zorv_snd.h>`
 *
 * @par Example
 * @snippet sound.c device
 * @{
 */

/* The game's window: the same type as zorvgraph.h's, whose reference page
   describes it. The sound library passes it on to the platform; on Linux it
   is ignored, so any value will do, null included. */
/** @cond */
#ifndef ZORV_WINDOW_DEFINED
#define ZORV_WINDOW_DEFINED
#ifdef _WIN32
struct HWND__;
typedef struct HWND__* zorv_window;
#else
typedef void* zorv_window;
#endif
#endif
/** @endcond */

/**
 * @brief Opens the default sound device for @p window and empties the sound table.
 * @param window the game's window (Windows: its `HWND`; Linux and the
 *        browser: ignored, so the `HWND` zorvwin made or any pointer will do).
 * @return 0 when opened.
 * @retval -5 already initialised: nothing changes, the loaded sounds stay.
 * @retval -101 the device cannot be opened (no sound driver; on Linux also an
 *         unknown `ZORV_AUDIO` value, a `wav:` file that cannot be created, or
 *         sdl without a device): the library stays not initialised. Or the device
 *         opened but refused the window: the library then counts as
 *         initialised, the other calls work, and zorv_snd_kill() closes it.
 * @par Platform calls
 * `DirectSoundCreate` of the default device, then `SetCooperativeLevel` with
 * `DSSCL_NORMAL` for the window.
 * @see zorv_snd_kill(), zorv_snd_load()
 */
ZORVSND_API int zorv_snd_init(zorv_window window) ZORV_NOTHROW;

/**
 * @brief Releases every sound, playing or not, then the device.
 *
 * Every handle becomes invalid, and zorv_snd_init() may start again. Does
 * nothing when not initialised.
 * @warning Call it before the game exits: the platform's mixer thread plays on
 *          until the device is released, and on Linux a `wav:` file is
 *          complete only after it.
 * @par Platform calls
 * `Release` of every sound's buffer, then of the device.
 * @see zorv_snd_init()
 */
ZORVSND_API void zorv_snd_kill(void) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup snd_sounds Loading and unloading
 * @ingroup zorv_snd
 * @brief WAV files into sounds, each held whole in memory.
 *
 * @par Include
 * `#include <zorv_snd.h>`
 *
 * @par Example
 * @snippet sound.c load
 * @{
 */

/**
 * @brief Loads a plain PCM WAV file into the lowest free slot.
 *
 * The format is checked before a byte of samples is read, in the order of the
 * results below.
 *
 * The whole data chunk is read and copied into one buffer in the file's own
 * format. The new sound is stopped at its start, at full volume and centred,
 * while zorv_snd_get_volume() and zorv_snd_get_pan() report 0 until set.
 * Chunks other than "fmt " and "data" (LIST, fact, JUNK) are skipped.
 * @param file_name the WAV file's path.
 * @return the new sound's handle, 1 to 127.
 * @retval -4 not initialised (even for a missing file).
 * @retval -3 slots 1 to 127 all hold sounds (even for a missing file).
 * @retval -201 @p file_name is null, or the file cannot be opened.
 * @retval -203 not a RIFF WAVE file; no "fmt " chunk; a format tag other than 1
 *         (WAVE_FORMAT_EXTENSIBLE 0xFFFE, IEEE float 3, ADPCM 2, ...: convert
 *         with `sox in.wav -t wavpcm out.wav`, the command the debug channel
 *         names); no "data" chunk after the format chunk.
 * @retval -202 the file ends inside the format (a file that ends right after a
 *         16-byte format chunk among them), or holds fewer bytes than its data
 *         chunk declares (found before any memory is taken).
 * @retval -204 no memory for the samples.
 * @retval -101 the platform refused the format or the buffer (no channels, a
 *         sample width other than 8, 16, 24 or 32 bits, a rate of 0, a block
 *         alignment other than channels x bytes per sample, a byte rate of 0,
 *         fewer than 4 bytes of samples or 256 MiB or more; on Linux also more
 *         than 8 channels), or its lock or unlock failed. The slot stays free.
 * @warning Only plain PCM (format tag 1) loads. sox and other tools write
 *          WAVE_FORMAT_EXTENSIBLE (0xFFFE) by default for more than two
 *          channels or more than 16 bits: convert such files first.
 * @par Platform calls
 * `mmioOpenA`, `mmioDescend` to the "WAVE" form and its "fmt " and "data" chunks,
 * `mmioRead`, `mmioAscend`, `mmioSeek`, `mmioClose`; then `CreateSoundBuffer`, `Lock`
 * (after `Restore` when the buffer was lost), `Unlock`, and `Release` of a buffer it
 * does not keep.
 * @see zorv_snd_play(), zorv_snd_unload()
 */
ZORVSND_API int zorv_snd_load(const char* file_name) ZORV_NOTHROW;

/**
 * @brief Stops and releases a sound and frees its slot; its recorded volume and pan become 0.
 * @param handle the sound's handle.
 * @return 0 when unloaded.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot (also a second unload of one handle).
 * @par Platform calls
 * `Stop` and `Release` of the sound's buffer.
 * @see zorv_snd_load()
 */
ZORVSND_API int zorv_snd_unload(int handle) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup snd_play Playing
 * @ingroup zorv_snd
 * @brief Playing and stopping; every sound plays on its own, all mixed together.
 *
 * @par Include
 * `#include <zorv_snd.h>`
 *
 * @par Example
 * @snippet sound.c play
 * @{
 */

/**
 * @brief Plays a sound from where it stands, once or looping.
 *
 * Nothing rewinds the sound: a sound that played once to its end starts again
 * from its beginning, a stopped one resumes where it stopped, and a playing
 * one plays on (it switches between once and looping).
 * @param handle the sound's handle.
 * @param loop 1 to loop until stopped; any other value plays once.
 * @return 0 when playing.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot.
 * @retval -101 the platform refused to play it.
 * @par Platform calls
 * `Stop`, then `Play` (with `DSBPLAY_LOOPING` for @p loop 1); neither rewinds.
 * @see zorv_snd_stop(), zorv_snd_set_volume()
 */
ZORVSND_API int zorv_snd_play(int handle, int loop) ZORV_NOTHROW;

/**
 * @brief Stops a sound where it stands; it stays loaded, and the next play resumes there.
 * @param handle the sound's handle.
 * @return 0 when stopped (also when it was not playing).
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot.
 * @retval -101 the platform refused to stop it.
 * @par Platform calls
 * `Stop`.
 * @see zorv_snd_play()
 */
ZORVSND_API int zorv_snd_stop(int handle) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup snd_mix Volume and pan
 * @ingroup zorv_snd
 * @brief Each sound's loudness and its place between the speakers.
 *
 * The getters report the last value set successfully on the slot since the
 * sound was loaded (0 when none), not what the platform plays at.
 *
 * @par Include
 * `#include <zorv_snd.h>`
 *
 * @par Example
 * @snippet sound.c mix
 * @{
 */

/**
 * @brief Sets a sound's volume.
 *
 * Steps of 0.3 dB down from full: 100 is full volume, 50 is 15 dB down, 0 is
 * 30 dB down (quiet, not silent: stop the sound to silence it).
 * @param handle the sound's handle.
 * @param volume 0 to 100.
 * @return 0 when set and recorded.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot (tested before @p volume).
 * @retval -6 @p volume below 0 or above 100.
 * @retval -101 the platform refused it; the recorded volume stays.
 * @par Platform calls
 * `SetVolume` with @p volume x 30 - 3000 hundredths of a dB.
 * @see zorv_snd_get_volume(), zorv_snd_set_pan()
 */
ZORVSND_API int zorv_snd_set_volume(int handle, int volume) ZORV_NOTHROW;

/**
 * @brief Reports the volume last set on a sound.
 * @param handle the sound's handle.
 * @param volume_out receives the last volume set successfully, 0 when none was
 *        (the sound then plays at full volume); may be null.
 * @return 0 when reported; nothing is written on failure.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot.
 * @par Platform calls
 * None: it reports the recorded value.
 * @see zorv_snd_set_volume()
 */
ZORVSND_API int zorv_snd_get_volume(int handle, int* volume_out) ZORV_NOTHROW;

/**
 * @brief Sets a sound's place between the left and the right speaker.
 *
 * The other side is turned down by |@p pan| dB: -100 is the left speaker
 * only, 0 both alike, 100 the right only.
 * @param handle the sound's handle.
 * @param pan -100 to 100.
 * @return 0 when set and recorded.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot (tested before @p pan).
 * @retval -7 @p pan below -100 or above 100.
 * @retval -101 the platform refused it; the recorded pan stays.
 * @par Platform calls
 * `SetPan` with @p pan x 100 hundredths of a dB.
 * @see zorv_snd_get_pan(), zorv_snd_set_volume()
 */
ZORVSND_API int zorv_snd_set_pan(int handle, int pan) ZORV_NOTHROW;

/**
 * @brief Reports the pan last set on a sound.
 * @param handle the sound's handle.
 * @param pan_out receives the last pan set successfully, 0 (centred) when none
 *        was; may be null.
 * @return 0 when reported; nothing is written on failure.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot.
 * @par Platform calls
 * None: it reports the recorded value.
 * @see zorv_snd_set_pan()
 */
ZORVSND_API int zorv_snd_get_pan(int handle, int* pan_out) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup snd_sample Sample exports
 * @ingroup zorv_snd
 * @brief Kept for games built against the first release. zorvcore exports the same two names.
 *
 * @par Include
 * `#include <zorv_snd.h>`
 *
 * @par Example
 * @code
 * int answer = fnCore(); // 42, initialised or not
 * @endcode
 * @{
 */

/**
 * @brief A sample function, in any state.
 * @return 42, always.
 * @par Platform calls
 * None.
 */
ZORVSND_API int fnCore(void) ZORV_NOTHROW;

/** @brief A sample variable: 0, never changed by the library. */
ZORVSND_API extern int nCore;

/** @} */

#ifdef __cplusplus
}
#endif

#endif
