// The basic Windows platform as the libraries see it: types, error codes,
// critical sections. On Windows this is the SDK; elsewhere it is our stand-in,
// declared in namespace winplat and brought into the libraries' namespace zorv
// by using-declarations, so none of it meets the C library's own names.
#pragma once

#ifdef _WIN32
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on
#else
#include <cstddef>
#include <cstdint>

namespace winplat {

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef char CHAR;
typedef int32_t HRESULT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef void* HANDLE;
typedef unsigned long long ULONGLONG;

// A window handle is an opaque pointer: the stand-in never looks behind it.
struct HWND__;
typedef HWND__* HWND;
struct HDC__;
typedef HDC__* HDC;

typedef DWORD COLORREF;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID* LPGUID;
typedef const GUID& REFIID;
typedef const GUID& REFGUID;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
  LONG x;
  LONG y;
};

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Win32 error codes (GetLastError, registry results).
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;

// COM results shared by DirectDraw and DirectSound.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// The base of every COM interface the stand-in hands out.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, LPVOID* out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// Critical sections: recursive, as the platform's are. The storage holds a
// standard recursive mutex, built by InitializeCriticalSection.
struct CRITICAL_SECTION {
  alignas(std::max_align_t) unsigned char storage[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// The calling thread's last error. In the stand-in only its Winsock sets it,
// as the platform's WSAGetLastError reads the same value.
DWORD GetLastError();
void SetLastError(DWORD error);

// The debug channel. The stand-in writes the text to stderr as one line,
// "zorv: <text>", when ZORV_DEBUG is 1 or a comma list of areas that names
// the text's own (the word before its first colon: core, graphics, sound,
// network); otherwise it drops it. errno is left as it was.
void OutputDebugStringA(LPCSTR text);

}  // namespace winplat

namespace zorv {
using winplat::BOOL;
using winplat::BYTE;
using winplat::CHAR;
using winplat::COLORREF;
using winplat::CRITICAL_SECTION;
using winplat::DeleteCriticalSection;
using winplat::DWORD;
using winplat::E_FAIL;
using winplat::E_INVALIDARG;
using winplat::E_NOTIMPL;
using winplat::E_OUTOFMEMORY;
using winplat::EnterCriticalSection;
using winplat::ERROR_ACCESS_DENIED;
using winplat::ERROR_BAD_PATHNAME;
using winplat::ERROR_BADDB;
using winplat::ERROR_BADKEY;
using winplat::ERROR_CANTOPEN;
using winplat::ERROR_CANTREAD;
using winplat::ERROR_CANTWRITE;
using winplat::ERROR_FILE_NOT_FOUND;
using winplat::ERROR_INVALID_HANDLE;
using winplat::ERROR_INVALID_PARAMETER;
using winplat::ERROR_MORE_DATA;
using winplat::ERROR_NOT_ENOUGH_MEMORY;
using winplat::ERROR_OUTOFMEMORY;
using winplat::ERROR_PATH_NOT_FOUND;
using winplat::ERROR_REGISTRY_CORRUPT;
using winplat::ERROR_REGISTRY_IO_FAILED;
using winplat::ERROR_SUCCESS;
using winplat::FAILED;
using winplat::FALSE;
using winplat::GetLastError;
using winplat::GUID;
using winplat::HANDLE;
using winplat::HDC;
using winplat::HRESULT;
using winplat::HWND;
using winplat::InitializeCriticalSection;
using winplat::INT;
using winplat::IUnknown;
using winplat::LeaveCriticalSection;
using winplat::LONG;
using winplat::LPBYTE;
using winplat::LPCRECT;
using winplat::LPCRITICAL_SECTION;
using winplat::LPCSTR;
using winplat::LPCVOID;
using winplat::LPDWORD;
using winplat::LPGUID;
using winplat::LPRECT;
using winplat::LPSECURITY_ATTRIBUTES;
using winplat::LPSTR;
using winplat::LPVOID;
using winplat::OutputDebugStringA;
using winplat::POINT;
using winplat::RECT;
using winplat::S_OK;
using winplat::SetLastError;
using winplat::SHORT;
using winplat::SUCCEEDED;
using winplat::TRUE;
using winplat::UINT;
using winplat::ULONG;
using winplat::ULONG_PTR;
using winplat::USHORT;
using winplat::WORD;
}  // namespace zorv
#endif
