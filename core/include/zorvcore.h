/**
 * @file zorvcore.h
 * @brief zorvcore: the log file, the fatal stop, assertions and per-user settings.
 *
 * Needs no start-up call: the log opens on the first line and stays open for
 * the life of the process; the settings reach the store on every call.
 *
 * Include it as `#include <zorvcore.h>` and link `zorvcore` (pkg-config
 * `zorvcore`, CMake `Zorv::zorvcore`, mingw `-lzorvcore`).
 */
#ifndef ZORVCORE_H
#define ZORVCORE_H

#ifndef ZORVCORE_API
#ifdef _WIN32
#define ZORVCORE_API __declspec(dllimport)
#else
#define ZORVCORE_API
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
 * @brief The results of the settings calls and of the log's lines, by name.
 * @ingroup zorvcore
 */
enum zorv_core_status {
  ZORV_CORE_DONE = 0,           /**< done: the value stored or read, the line written */
  ZORV_CORE_BAD_ARGUMENT = -1,  /**< settings: an argument out of range; no store reached */
  ZORV_CORE_STORE_REFUSED = -2, /**< settings: the store refused; zorv_core_get_last_error() says why */
  ZORV_CORE_NOT_WRITTEN = -1    /**< log: the line is not in the file */
};

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup zorvcore zorvcore
 * @brief The log file, the fatal stop, assertions and per-user settings.
 *
 * Status codes:
 *
 * | code | cause |
 * |---|---|
 * | 0 | done |
 * | -1 | zorv_logstd(), zorv_logerr(): the line is lost (the log cannot be opened or written, or is closed for good) |
 * | -1 | zorv_set_config(), zorv_get_config(): a bad argument; no store is reached |
 * | -2 | zorv_set_config(), zorv_get_config(): the store refused; zorv_core_get_last_error() tells why |
 *
 * Debug channel: the library writes its own log only when the game asks, with
 * the log calls; it also tells the debugger why a call failed. Every -1 and -2
 * sends one line through `OutputDebugStringA` before the call returns,
 * `core: <export> <code>: <cause>`, with the platform's error by name
 * (`core: zorv_get_config -2: RegOpenKeyExA of the key HKEY_CURRENT_USER\Software\MyGame
 * refused: ERROR_FILE_NOT_FOUND: not written yet`). On Linux the stand-in prints it
 * on stderr as `zorv: core: ...` when `ZORV_DEBUG` is `1`, `all` or names `core`;
 * on Windows a debugger shows it, and Wine prints it with `WINEDEBUG=+debugstr`.
 * A success sends nothing. The lines go to the debugger, never into `zorvlog.txt`.
 *
 * Threads: every export of this library may run on any threads at once.
 *
 * The whole program these parts come from: examples/settings.c.
 */

/**
 * @defgroup core_log Log and fatal stop
 * @ingroup zorvcore
 * @brief One log file per process, `zorvlog.txt` in the current directory.
 *
 * The first line of any kind in a run opens the file and truncates what an
 * earlier run left; later lines are appended in call order. Every line is
 * `<time>\t<message>\n`, the time in the `ctime` form without its newline
 * (`Fri Dec 25 01:02:03 2026`, local time), with `ERROR: ` or `ABORT: ` before
 * the message for error and abort lines. The message is written unchanged
 * (not escaped, not cut; its own newlines go into the file); a null message
 * is written as `(null)`.
 *
 * Threads: lines come from any thread; each is written and flushed whole
 * under one lock, so lines never interleave, and the file is opened (and
 * truncated) exactly once even when threads race to write the first line.
 *
 * @par Include
 * `#include <zorvcore.h>`
 *
 * @par Example
 * @snippet settings.c log
 * @snippet settings.c assert
 * @{
 */

/**
 * @brief Writes a standard line, `<time>\t<message>`, and flushes it.
 * @param message NUL-terminated text, or null for `(null)`; the caller's, not kept.
 * @return 0 when the line was written and flushed.
 * @retval -1 the line is lost: the log file cannot be opened (folder not
 *         writable, file locked; the next call tries again), the write or the
 *         flush failed (disk full), or zorv_die() has closed the log (a thread
 *         logging while another ends the process).
 * @par Platform calls
 * The C runtime's `fopen` (on the run's first line, mode `"w"`), `fprintf` and `fflush`.
 * @see zorv_logerr(), zorv_die()
 */
ZORVCORE_API int zorv_logstd(const char* message) ZORV_NOTHROW;

/**
 * @brief Writes an error line, `<time>\tERROR: <message>`, and flushes it.
 * @param message NUL-terminated text, or null for `(null)`; the caller's, not kept.
 * @return 0 when written and flushed.
 * @retval -1 the line is lost: the log file cannot be opened (folder not
 *         writable, file locked; the next call tries again), the write or the
 *         flush failed (disk full), or zorv_die() has closed the log.
 * @par Platform calls
 * The C runtime's `fopen` (on the run's first line, mode `"w"`), `fprintf` and `fflush`.
 * @see zorv_logstd(), zorv_die()
 */
ZORVCORE_API int zorv_logerr(const char* message) ZORV_NOTHROW;

/**
 * @brief Ends the process with status 1 after logging why.
 *
 * Writes `<time>\tABORT: <message>` as the log's last line, closes the log for
 * good, then leaves through the C library's normal exit: `atexit` handlers
 * run and open streams are flushed. The process ends even when the log cannot
 * be opened. A line another thread logs at that moment is written before the
 * abort line, or not at all.
 * @param message NUL-terminated text, or null for `(null)`.
 * @warning Never returns, from any thread: the whole process ends, with no
 *          library's kill run (call zorv_graph_kill(), zorv_snd_kill() and
 *          zorv_net_kill() first when they matter). Later log lines are lost.
 * @par Platform calls
 * The C runtime's `fopen` (when no line was logged yet), `fprintf`, `fflush`, `fclose` and `exit`.
 * @see zorv_assert_func(), zorv_logerr()
 */
ZORVCORE_API void zorv_die(const char* message) ZORV_NOTHROW;

/**
 * @brief Returns when @p condition holds; otherwise ends the process as zorv_die() does.
 *
 * The abort line's message is `assertion failed in file <file> at line <line>`,
 * cut to 127 characters. A true condition writes nothing and opens nothing.
 * @param condition non-zero to pass.
 * @param file the source file to name, as `__FILE__` gives it; null is written as `(null)`.
 * @param line the line to name, as `__LINE__` gives it.
 * @warning A false condition never returns: the process ends as zorv_die()
 *          ends it. Nothing turns the check off in a release build.
 * @par Platform calls
 * None for a true condition; for a false one those of zorv_die(): `fopen`, `fprintf`, `fflush`, `fclose`, `exit`.
 * @see zorv_die()
 */
ZORVCORE_API void zorv_assert_func(int condition, const char* file, int line) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup core_settings Settings
 * @ingroup zorvcore
 * @brief Small values kept per user between runs, under `HKEY_CURRENT_USER\Software\<application>`.
 *
 * On Windows that is the registry. On Linux it is an SQLite file that answers
 * as the registry does: `$XDG_CONFIG_HOME/zorv/registry.sqlite3`, by default
 * `~/.config/zorv/registry.sqlite3`, created on first use, readable only by
 * its owner; processes share it.
 *
 * The application name is a key path of at most 246 characters (backslashes
 * nest keys; names compare case-insensitively), never a file path. A value
 * holds 0 to 255 bytes, stored as the caller passes them: nothing checks that
 * a number has 4 bytes or that a string ends in a NUL.
 *
 * Status codes of both calls, tested in this order (the debug channel names
 * the argument or the store's error behind each failure):
 *
 * | code | cause |
 * |---|---|
 * | 0 | done |
 * | -1 | a bad argument: a null application, value name or data; a size below 0 or above 255; a type above 1 |
 * | -1 | (zorv_set_config() only) a type below 0 |
 * | -1 | an application name longer than 246 characters |
 * | -2 | the store refused; zorv_core_get_last_error() tells why |
 *
 * A -1 reaches no store and leaves the last error as it was.
 *
 * Threads: zorv_set_config() and zorv_get_config() may run on any threads at
 * once. The last error is one value for the whole process, read and written
 * atomically: after failures in several threads it holds the code of one of
 * them, whichever stored last.
 *
 * @par Include
 * `#include <zorvcore.h>`
 *
 * @par Example
 * @snippet settings.c settings
 * @{
 */

/**
 * @brief Stores a value under `Software\<application>`, creating the key when it is missing.
 * @param application the key below `HKEY_CURRENT_USER\Software`, at most 246 characters.
 * @param value_name the value's name within the key; `""` is the key's default value.
 * @param data @p size bytes to store; the caller's, copied.
 * @param size 0 to 255 bytes. Windows' registry also stores the byte after a
 *        string's data when it is a NUL: count the NUL in @p size, or read the
 *        value back with room for one more byte. The Linux store keeps exactly
 *        @p size bytes.
 * @param type 0 stores a `REG_DWORD` (a number), 1 a `REG_SZ` (a string).
 * @return 0 when stored. A value of that name is replaced whatever its old type.
 * @retval -1 bad argument (see the group's table).
 * @retval -2 the key could be neither opened nor created, or the value not
 *         stored; the last error holds the store's code (5, access denied:
 *         the Linux store's folder or file cannot be written; 1009: its file is
 *         not a store).
 * @par Platform calls
 * `RegOpenKeyExA` of `HKEY_CURRENT_USER\Software\<application>`, `RegCreateKeyExA` when
 * the key is missing, `RegSetValueExA`, `RegCloseKey`.
 * @see zorv_get_config(), zorv_core_get_last_error()
 */
ZORVCORE_API int zorv_set_config(const char* application, const char* value_name, const char* data, int size,
                                 int type) ZORV_NOTHROW;

/**
 * @brief Reads a value stored by zorv_set_config() into @p buffer.
 *
 * Neither the number of bytes read nor the value's type is returned, and the
 * stored type is not compared with @p type. A missing key is not created.
 * A string stored without its NUL gets one after it when @p buffer has room.
 * @param application the key below `HKEY_CURRENT_USER\Software`, at most 246 characters.
 * @param value_name the value's name within the key.
 * @param buffer the caller's buffer of at least @p size bytes; on success it
 *        holds the value from its start, and the bytes after it (but for that
 *        NUL) are not touched; on failure it is not touched.
 * @param size the room in @p buffer, 0 to 255 bytes. Size 0 reads only an empty value.
 * @param type 1 or any value below it; not used beyond that check.
 * @return 0 when the whole value was read.
 * @retval -1 bad argument (see the group's table).
 * @retval -2 the store refused; the last error says why: 2 for a missing key
 *         or value, 234 for a value larger than @p size (@p buffer untouched),
 *         5 when the Linux store cannot be opened, 1009 when its file is not a store.
 *         A missing key or value is the usual first run: the debug channel's
 *         line ends "not written yet".
 * @par Platform calls
 * `RegOpenKeyExA` of `HKEY_CURRENT_USER\Software\<application>`, `RegQueryValueExA`, `RegCloseKey`.
 * @see zorv_set_config(), zorv_core_get_last_error()
 */
ZORVCORE_API int zorv_get_config(const char* application, const char* value_name, char* buffer, int size,
                                 int type) ZORV_NOTHROW;

/**
 * @brief The store's error code of the last failed settings call in the process.
 * @return the Windows error code (2 `ERROR_FILE_NOT_FOUND`, 5
 *         `ERROR_ACCESS_DENIED`, 234 `ERROR_MORE_DATA`, ...) of the last call
 *         that returned -2; 0 before any such failure. A success never clears it.
 * @par Platform calls
 * None: it reads the value the failed call stored.
 * @see zorv_set_config(), zorv_get_config()
 */
ZORVCORE_API int zorv_core_get_last_error(void) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup core_sample Sample exports
 * @ingroup zorvcore
 * @brief Kept for games built against the first release. zorv_snd exports the same two names.
 *
 * @par Include
 * `#include <zorvcore.h>`
 *
 * @par Example
 * @code
 * int answer = fnCore(); // 42
 * @endcode
 * @{
 */

/**
 * @brief A sample function.
 * @return 42, always.
 * @par Platform calls
 * None.
 */
ZORVCORE_API int fnCore(void) ZORV_NOTHROW;

/** @brief A sample variable: 0, never changed by the library. */
ZORVCORE_API extern int nCore;

/** @} */

#ifdef __cplusplus
}
#endif

#endif
