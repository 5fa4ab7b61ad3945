#include <windows.h>

#include <stdio.h>
#include <zorv_snd.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSA wc = {0};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "Beep";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "Beep", "Beep", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                                240, NULL, NULL, instance, NULL);
  //! [device]
  if (!window || zorv_snd_init(window) != ZORV_SND_DONE) { /* the sound device, for this window */
    fprintf(stderr, "no sound device\n");
    return 1;
  }
  //! [device]
  //! [load]
  int beep = zorv_snd_load("beep.wav"); /* a plain PCM WAV, 8 or 16 bits: handle 1 to 127 */
  if (beep < 1) {
    fprintf(stderr, "beep.wav: %d\n", beep);
    zorv_snd_kill();
    return 1;
  }
  //! [load]
  //! [mix]
  zorv_snd_set_volume(beep, 80); /* 100 is full, 0 is 30 dB down */
  zorv_snd_set_pan(beep, -100);  /* all left */
  //! [mix]
  //! [play]
  int played = zorv_snd_play(beep, 0) == ZORV_SND_DONE; /* once; 1 loops until stopped */
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 300) { /* the sound plays on while the game runs */
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
  //! [play]
  zorv_snd_kill(); /* releases every sound and the device */
  DestroyWindow(window);
  printf("played %d\n", played);
  return 0;
}
