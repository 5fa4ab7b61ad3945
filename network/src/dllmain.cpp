// The DLL's entry routine: nothing to do on load or unload.
#include <zorvplat/win32.h>

#ifdef _WIN32
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
