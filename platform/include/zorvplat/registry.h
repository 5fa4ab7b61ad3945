// The registry functions the configuration store calls (A forms).
#pragma once

#include <zorvplat/win32.h>

#ifndef _WIN32
namespace winplat {

// Declares the calls that open or create a key, read and write its values and close it. Each
// returns its error code directly, with ERROR_SUCCESS as zero, and an opened key is handed back
// through a pointer and must be closed with RegCloseKey.
struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

// Predefined root keys carry the platform's values.
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
// Includes the KEY_QUERY_VALUE bit but not KEY_SET_VALUE, so a key opened with it cannot be
// written through.
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// For REG_SZ the size includes the terminating null: "abc" is stored with size 4.
LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// The size is the buffer's capacity going in and the data's length coming out; a buffer too small
// gives ERROR_MORE_DATA.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegCloseKey(HKEY key);

}  // namespace winplat

namespace zorv {
using winplat::HKEY;
using winplat::HKEY_CURRENT_USER;
using winplat::KEY_ALL_ACCESS;
using winplat::LSTATUS;
using winplat::PHKEY;
using winplat::REG_DWORD;
using winplat::REG_OPTION_NON_VOLATILE;
using winplat::REG_SZ;
using winplat::RegCloseKey;
using winplat::RegCreateKeyExA;
using winplat::RegOpenKeyExA;
using winplat::RegQueryValueExA;
using winplat::REGSAM;
using winplat::RegSetValueExA;
}  // namespace zorv
#endif
