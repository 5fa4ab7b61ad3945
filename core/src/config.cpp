// Per-application settings in the current user's registry hive.
#include <zorvcore.h>
#include <zorvplat/registry.h>

#include <atomic>
#include <cstring>

namespace zorv {
namespace {

constexpr char kKeyPrefix[] = "Software\\";
constexpr int kPrefixLength = sizeof kKeyPrefix - 1;
constexpr int kMaxPathLength = 255;
constexpr int kMaxDataSize = 255;

// The platform code of the last failed registry call in any thread; never
// cleared. Atomic, as settings may be used from several threads at once.
std::atomic<int> last_error{0};

bool arguments_valid(const char* application, const char* value_name, const void* data, int size, int type) {
  if (!application || !value_name || !data) return false;
  if (size < 0 || size > kMaxDataSize) return false;
  return type <= 1;
}

// Forms "Software\<application>"; false when the path would exceed 255 characters.
bool form_key_path(const char* application, char (&path)[kMaxPathLength + 1]) {
  int length = 0;
  while (length <= kMaxPathLength - kPrefixLength && application[length] != '\0') ++length;
  if (kPrefixLength + length > kMaxPathLength) return false;
  std::memcpy(path, kKeyPrefix, kPrefixLength);
  std::memcpy(path + kPrefixLength, application, length);
  path[kPrefixLength + length] = '\0';
  return true;
}

}  // namespace

extern "C" {

ZORVCORE_API int zorv_set_config(const char* application, const char* value_name, const char* data, int size,
                                 int type) {
  if (!arguments_valid(application, value_name, data, size, type)) return -1;
  DWORD reg_type;
  if (type == 0)
    reg_type = REG_DWORD;
  else if (type == 1)
    reg_type = REG_SZ;
  else
    return -1;
  char path[kMaxPathLength + 1];
  if (!form_key_path(application, path)) return -1;

  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                   nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) {
      last_error = created;
      return -2;
    }
  }
  int result = 0;
  LONG set =
      RegSetValueExA(key, value_name, 0, reg_type, reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(size));
  if (set != ERROR_SUCCESS) {
    last_error = set;
    result = -2;
  }
  RegCloseKey(key);
  return result;
}

ZORVCORE_API int zorv_get_config(const char* application, const char* value_name, char* buffer, int size, int type) {
  if (!arguments_valid(application, value_name, buffer, size, type)) return -1;
  char path[kMaxPathLength + 1];
  if (!form_key_path(application, path)) return -1;

  HKEY key = nullptr;
  LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key);
  if (opened != ERROR_SUCCESS) {
    last_error = opened;
    return -2;
  }
  int result = 0;
  DWORD stored_type = 0;
  DWORD count = static_cast<DWORD>(size);
  LONG queried = RegQueryValueExA(key, value_name, nullptr, &stored_type, reinterpret_cast<BYTE*>(buffer), &count);
  if (queried != ERROR_SUCCESS) {
    last_error = queried;
    result = -2;
  }
  RegCloseKey(key);
  return result;
}

ZORVCORE_API int zorv_core_get_last_error(void) { return last_error; }

}  // extern "C"
}  // namespace zorv
