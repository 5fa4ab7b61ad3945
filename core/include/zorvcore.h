/* zorvcore: log file, fatal stop, assertions, per-user settings. */
#ifndef ZORVCORE_H
#define ZORVCORE_H

#ifndef ZORVCORE_API
#ifdef _WIN32
#define ZORVCORE_API __declspec(dllimport)
#else
#define ZORVCORE_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Writes "<time>\t<message>" to zorvlog.txt (opened, truncated, on the first
   line of a run); 0 when written and flushed, -1 otherwise. */
ZORVCORE_API int zorv_logstd(const char* message);
/* As zorv_logstd, with the tag "ERROR: " before the message. */
ZORVCORE_API int zorv_logerr(const char* message);
/* Logs "ABORT: <message>", closes the log and exits the process with status 1. */
ZORVCORE_API void zorv_die(const char* message);
/* Does nothing when condition is non-zero; otherwise dies with
   "assertion failed in file <file> at line <line>". */
ZORVCORE_API void zorv_assert_func(int condition, const char* file, int line);

/* Stores size (0..255) bytes under HKEY_CURRENT_USER\Software\<application>,
   type 0 = REG_DWORD, 1 = REG_SZ. 0 done, -1 bad argument, -2 registry failure.
   Windows' registry reads the byte after a REG_SZ value's data and stores a NUL
   found there too: count the NUL in size, or read it back with room for one. */
ZORVCORE_API int zorv_set_config(const char* application, const char* value_name, const char* data, int size, int type);
/* Reads a value stored by zorv_set_config into buffer (at most size bytes). */
ZORVCORE_API int zorv_get_config(const char* application, const char* value_name, char* buffer, int size, int type);
/* The registry's error code of the last failed registry call (never cleared). */
ZORVCORE_API int zorv_core_get_last_error(void);

/* Sample export: always 42. */
ZORVCORE_API int fnCore(void);
/* Sample exported variable: 0. */
ZORVCORE_API extern int nCore;

#ifdef __cplusplus
}
#endif

#endif
