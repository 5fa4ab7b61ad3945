// Per-application settings in the current user's registry hive.
#include <zorvcore.h>
#include <zorvplat/registry.h>

#include <atomic>
#include <cstring>

#include "report.h"
#include "status.h"

namespace zorv {
namespace {

using namespace core_status;

// Writes and reads single values under HKEY_CURRENT_USER\Software\<application>. Both exports take
// the same path: check the arguments, form the key path in a local buffer, open the key, make one
// value call, and close the key before looking at that call's result. Failures that end an export
// after the checks pass through registry_failure, which records the platform code in the shared
// last_error. Argument errors return earlier and leave that code as it was.
constexpr char kKeyPrefix[] = "Software\\";
// The minus 1 drops the terminating NUL: the prefix counts 9 characters, which leaves 246 for the
// application name.
constexpr int kPrefixLength = sizeof kKeyPrefix - 1;
constexpr int kMaxPathLength = 255;
constexpr int kMaxDataSize = 255;

// The platform code of the last failed registry call in any thread; never
// cleared. Atomic, as settings may be used from several threads at once.
std::atomic<int> last_error{0};

// Serves only to put words in a report; last_error keeps the raw code, whether or not it is listed
// here.
const NamedCode kRegistryErrors[] = {ZORV_NAMED_CODE(ERROR_FILE_NOT_FOUND),
                                     ZORV_NAMED_CODE(ERROR_PATH_NOT_FOUND),
                                     ZORV_NAMED_CODE(ERROR_ACCESS_DENIED),
                                     ZORV_NAMED_CODE(ERROR_INVALID_HANDLE),
                                     ZORV_NAMED_CODE(ERROR_NOT_ENOUGH_MEMORY),
                                     ZORV_NAMED_CODE(ERROR_OUTOFMEMORY),
                                     ZORV_NAMED_CODE(ERROR_INVALID_PARAMETER),
                                     ZORV_NAMED_CODE(ERROR_BAD_PATHNAME),
                                     ZORV_NAMED_CODE(ERROR_MORE_DATA),
                                     ZORV_NAMED_CODE(ERROR_BADDB),
                                     ZORV_NAMED_CODE(ERROR_BADKEY),
                                     ZORV_NAMED_CODE(ERROR_CANTOPEN),
                                     ZORV_NAMED_CODE(ERROR_CANTREAD),
                                     ZORV_NAMED_CODE(ERROR_CANTWRITE),
                                     ZORV_NAMED_CODE(ERROR_REGISTRY_CORRUPT),
                                     ZORV_NAMED_CODE(ERROR_REGISTRY_IO_FAILED)};

// kDone, or the report of the first argument out of range.
int check_arguments(const char* where, const char* application, const char* value_name, const void* data,
                    const char* data_name, int size, int type) {
  if (!application) return fail(where, kBadArgument, "application is null");
  if (!value_name) return fail(where, kBadArgument, "value name is null");
  if (!data) return fail(where, kBadArgument, "%s is null", data_name);
  // Must come before the exports cast size to the unsigned DWORD, where -1 would turn into
  // 4294967295. Zero passes, so an empty value can be set.
  if (size < 0 || size > kMaxDataSize) return fail(where, kBadArgument, "size %d outside 0..%d", size, kMaxDataSize);
  // Only the upper bound is tested, so negative types get through: zorv_set_config refuses them
  // itself, while zorv_get_config accepts them.
  if (type > 1) return fail(where, kBadArgument, "type %d, only 0 (REG_DWORD) and 1 (REG_SZ)", type);
  return kDone;
}

// Keeps the registry's code as the last error and reports the refused call.
int registry_failure(const char* where, const char* call, const char* path, const char* value_name, LONG code) {
  last_error = code;
  // A read of a key or value that nothing wrote yet is the usual first run.
  const char* note =
      code == ERROR_FILE_NOT_FOUND && std::strcmp(where, "zorv_get_config") == 0 ? ": not written yet" : "";
  // A null value_name means the key itself was refused. The text then reads "RegOpenKeyExA of the
  // key HKEY_CURRENT_USER\Software\Game refused", otherwise "RegSetValueExA of Volume in
  // HKEY_CURRENT_USER\Software\Game refused".
  return fail(where, kRegistryFailure, "%s of %s%s HKEY_CURRENT_USER\\%s refused: %s%s", call,
              value_name ? value_name : "", value_name ? " in" : "the key", path, code_text(code, kRegistryErrors).text,
              note);
}

// Forms "Software\<application>"; false when the path would exceed 255 characters.
bool form_key_path(const char* application, char (&path)[kMaxPathLength + 1]) {
  // Counting stops at 247, one past the longest name that fits, so a longer string is not scanned
  // to its end.
  int length = 0;
  while (length <= kMaxPathLength - kPrefixLength && application[length] != '\0') ++length;
  // 246 characters give 9 + 246 = 255 and fit; 247 give 256 and are refused before path is
  // written, so callers must not use path after false.
  if (kPrefixLength + length > kMaxPathLength) return false;
  std::memcpy(path, kKeyPrefix, kPrefixLength);
  std::memcpy(path + kPrefixLength, application, length);
  path[kPrefixLength + length] = '\0';
  return true;
}

}  // namespace

extern "C" {

ZORVCORE_API int zorv_set_config(const char* application, const char* value_name, const char* data, int size,
                                 int type) noexcept {
  if (int status = check_arguments(__func__, application, value_name, data, "data", size, type)) return status;
  DWORD reg_type;
  // Runs before any registry call, so a negative type that passed check_arguments leaves the store
  // untouched.
  if (type == 0)
    reg_type = REG_DWORD;
  else if (type == 1)
    reg_type = REG_SZ;
  else
    return fail(__func__, kBadArgument, "type %d, only 0 (REG_DWORD) and 1 (REG_SZ)", type);
  char path[kMaxPathLength + 1];
  if (!form_key_path(application, path))
    return fail(__func__, kBadArgument, "key path Software\\%.32s... longer than %d characters", application,
                kMaxPathLength);

  HKEY key = nullptr;
  // Any failure to open, not just a missing key, leads to the creation attempt. The code from the
  // open is dropped: if it gives 2 and the creation then gives 5, the last error becomes 5.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                   nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) return registry_failure(__func__, "RegCreateKeyExA", path, nullptr, created);
  }
  // The result is held in a variable so that the key is closed on success and failure alike.
  LONG set =
      RegSetValueExA(key, value_name, 0, reg_type, reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) return registry_failure(__func__, "RegSetValueExA", path, value_name, set);
  return kDone;
}

// The value type is only range-checked here, and the stored type and length stay in locals, so the
// caller learns just the status. registry_failure compares this function's name to add its "not
// written yet" note; a rename has to be made there too.
ZORVCORE_API int zorv_get_config(const char* application, const char* value_name, char* buffer, int size,
                                 int type) noexcept {
  if (int status = check_arguments(__func__, application, value_name, buffer, "buffer", size, type)) return status;
  char path[kMaxPathLength + 1];
  if (!form_key_path(application, path))
    return fail(__func__, kBadArgument, "key path Software\\%.32s... longer than %d characters", application,
                kMaxPathLength);

  HKEY key = nullptr;
  LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key);
  // Unlike the setter, a read does not create a missing key; it reports the failed open.
  if (opened != ERROR_SUCCESS) return registry_failure(__func__, "RegOpenKeyExA", path, nullptr, opened);
  DWORD stored_type = 0;
  // Goes in as the buffer's capacity in bytes and is overwritten by the query with the size of the
  // stored data. A value larger than the capacity fails with ERROR_MORE_DATA.
  DWORD count = static_cast<DWORD>(size);
  LONG queried = RegQueryValueExA(key, value_name, nullptr, &stored_type, reinterpret_cast<BYTE*>(buffer), &count);
  RegCloseKey(key);
  if (queried != ERROR_SUCCESS) return registry_failure(__func__, "RegQueryValueExA", path, value_name, queried);
  return kDone;
}

// Gives the platform's code, not one of the library's results, and 0 until a first failure. Since
// threads share it, a failure elsewhere can replace the code before the caller reads it.
ZORVCORE_API int zorv_core_get_last_error(void) noexcept { return last_error; }

}  // extern "C"
}  // namespace zorv
