#include <windows.h>

#include <stdio.h>
#include <zorvcore.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  //! [log]
  zorv_logstd("game started"); /* zorvlog.txt in the current folder */
  //! [log]
  //! [settings]
  int runs = 0; /* stays 0 on the first run */
  zorv_get_config("MyGame", "Runs", (char*)&runs, sizeof runs, 0);
  ++runs;
  zorv_set_config("MyGame", "Runs", (const char*)&runs, sizeof runs, 0);
  //! [settings]
  //! [assert]
  zorv_assert_func(runs > 0, __FILE__, __LINE__); /* ends the run, logged, when false */
  //! [assert]
  printf("run %d\n", runs);
  return 0;
}
