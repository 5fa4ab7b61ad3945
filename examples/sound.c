#include <SDL.h>
#include <stdio.h>
#include <zorv_snd.h>

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : "boom.wav";
  //! [device]
  if (zorv_snd_init(NULL) != 0) { /* Windows: your HWND; Linux: anything */
    fprintf(stderr, "no sound device\n");
    return 1;
  }
  //! [device]
  //! [load]
  int boom = zorv_snd_load(file); /* a plain PCM WAV: handle 1 to 127 */
  if (boom < 1) {
    fprintf(stderr, "%s: %d\n", file, boom);
    zorv_snd_kill();
    return 1;
  }
  //! [load]
  //! [mix]
  zorv_snd_set_volume(boom, 70); /* 100 is full, 0 is 30 dB down */
  zorv_snd_set_pan(boom, -50);   /* towards the left speaker */
  //! [mix]
  //! [play]
  zorv_snd_play(boom, 1); /* 1 loops until stopped, 0 plays once */
  SDL_Delay(500);         /* it plays on by itself meanwhile */
  zorv_snd_stop(boom);
  //! [play]
  zorv_snd_unload(boom);
  zorv_snd_kill(); /* releases every sound and the device */
  printf("played %s\n", file);
  return 0;
}
