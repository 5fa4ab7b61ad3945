/* WinMain as the entry point, in C: the program prints the command line it
   was given after its own name and whether GetModuleHandleA(NULL) is its
   instance, and exits with the code WinMain returns. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  printf("command line [%s]\n", command_line);
  printf("instance %s, previous %s, show %d\n", instance && instance == GetModuleHandleA(NULL) ? "ok" : "wrong",
         previous ? "set" : "null", show);
  fflush(stdout);
  return strcmp(command_line, "") == 0 ? 3 : 0;
}
