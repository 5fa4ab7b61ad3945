/* A game's first build against an installed Zorv: every header, one call
   into each library. Prints "consumer: ok, Zorv <version of the headers>" and
   returns 0 when all four libraries loaded and answered as documented. */
#include <stdio.h>
#include <zorv_net.h>
#include <zorv_snd.h>
#include <zorvcore.h>
#include <zorvgraph.h>

int main(void) {
  int failed = 0;
  int logged = zorv_logstd("consumer started");  /* zorvlog.txt in the current folder */
  int graph = zorv_graph_init(NULL);             /* bookkeeping only: no display */
  int sound = zorv_snd_load("no-such-file.wav"); /* before zorv_snd_init: not initialised */
  int net = zorv_net_init();
  if (logged != 0) failed |= 1, fprintf(stderr, "zorv_logstd: %d\n", logged);
  if (graph != 1) failed |= 2, fprintf(stderr, "zorv_graph_init: %d\n", graph);
  if (sound != -4) failed |= 4, fprintf(stderr, "zorv_snd_load: %d\n", sound);
  if (net != 42) failed |= 8, fprintf(stderr, "zorv_net_init: %d\n", net);
  if (net == 42) zorv_net_kill();
  if (graph == 1) zorv_graph_kill();
  if (!failed) printf("consumer: ok, Zorv %s\n", ZORV_VERSION_STRING);
  return failed;
}
