/**
 * @file zorv_snd.h
 * @brief zorv_snd: WAV sounds played once or looping, with volume and pan, by handle.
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
 * Threads: the library takes no lock. Make one call at a time (from any one
 * thread, or serialise the calls). Sounds play on by themselves between calls:
 * the platform mixes them on a thread of its own.
 */

/**
 * @defgroup snd_device Start-up and shutdown
 * @ingroup zorv_snd
 * @brief Opening and closing the sound device.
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
 */
ZORVSND_API int zorv_snd_init(zorv_window window);

/**
 * @brief Releases every sound, playing or not, then the device.
 *
 * Every handle becomes invalid, and zorv_snd_init() may start again. Does
 * nothing when not initialised.
 */
ZORVSND_API void zorv_snd_kill(void);

/** @} */

/**
 * @defgroup snd_sounds Loading and unloading
 * @ingroup zorv_snd
 * @brief WAV files into sounds, each held whole in memory.
 * @{
 */

/**
 * @brief Loads a plain PCM WAV file into the lowest free slot.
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
 *         with `sox in.wav -t wavpcm out.wav`); no "data" chunk after the format
 *         chunk.
 * @retval -202 the file ends inside the format (a file that ends right after a
 *         16-byte format chunk among them), or holds fewer bytes than its data
 *         chunk declares (found before any memory is taken).
 * @retval -204 no memory for the samples.
 * @retval -101 the platform refused the format or the buffer (no channels, a
 *         sample width other than 8, 16, 24 or 32 bits, a rate of 0, a block
 *         alignment other than channels x bytes per sample, a byte rate of 0,
 *         fewer than 4 bytes of samples or 256 MiB or more; on Linux also more
 *         than 8 channels), or its lock or unlock failed. The slot stays free.
 */
ZORVSND_API int zorv_snd_load(const char* file_name);

/**
 * @brief Stops and releases a sound and frees its slot; its recorded volume and pan become 0.
 * @param handle the sound's handle.
 * @return 0 when unloaded.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot (also a second unload of one handle).
 */
ZORVSND_API int zorv_snd_unload(int handle);

/** @} */

/**
 * @defgroup snd_play Playing
 * @ingroup zorv_snd
 * @brief Playing and stopping; every sound plays on its own, all mixed together.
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
 */
ZORVSND_API int zorv_snd_play(int handle, int loop);

/**
 * @brief Stops a sound where it stands; it stays loaded, and the next play resumes there.
 * @param handle the sound's handle.
 * @return 0 when stopped (also when it was not playing).
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot.
 * @retval -101 the platform refused to stop it.
 */
ZORVSND_API int zorv_snd_stop(int handle);

/** @} */

/**
 * @defgroup snd_mix Volume and pan
 * @ingroup zorv_snd
 * @brief Each sound's loudness and its place between the speakers.
 *
 * The getters report the last value set successfully on the slot since the
 * sound was loaded (0 when none), not what the platform plays at.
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
 */
ZORVSND_API int zorv_snd_set_volume(int handle, int volume);

/**
 * @brief Reports the volume last set on a sound.
 * @param handle the sound's handle.
 * @param volume_out receives the last volume set successfully, 0 when none was
 *        (the sound then plays at full volume); may be null.
 * @return 0 when reported; nothing is written on failure.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot.
 */
ZORVSND_API int zorv_snd_get_volume(int handle, int* volume_out);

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
 */
ZORVSND_API int zorv_snd_set_pan(int handle, int pan);

/**
 * @brief Reports the pan last set on a sound.
 * @param handle the sound's handle.
 * @param pan_out receives the last pan set successfully, 0 (centred) when none
 *        was; may be null.
 * @return 0 when reported; nothing is written on failure.
 * @retval -4 not initialised.
 * @retval -1 @p handle below 0 or above 127.
 * @retval -2 no sound in the slot.
 */
ZORVSND_API int zorv_snd_get_pan(int handle, int* pan_out);

/** @} */

/**
 * @defgroup snd_sample Sample exports
 * @ingroup zorv_snd
 * @brief Kept for games built against the first release. zorvcore exports the same two names.
 * @{
 */

/**
 * @brief A sample function, in any state.
 * @return 42, always.
 */
ZORVSND_API int fnCore(void);

/** @brief A sample variable: 0, never changed by the library. */
ZORVSND_API extern int nCore;

/** @} */

#ifdef __cplusplus
}
#endif

#endif
