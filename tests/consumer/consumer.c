/* A game's first build against an installed Zorv: every header, one call
   into each library. Prints "consumer: ok, Zorv <version of the headers>" and
   returns 0 when all four libraries loaded and answered as documented; a wrong
   answer is printed with its meaning. */
#include <stdio.h>
#include <zorv_net.h>
#include <zorv_snd.h>
#include <zorv_status.h>
#include <zorvcore.h>
#include <zorvgraph.h>

int main(void) {
  int failed = 0;
  int logged = zorv_logstd("consumer started");  /* zorvlog.txt in the current folder */
  int graph = zorv_graph_init(NULL);             /* bookkeeping only: no display */
  int sound = zorv_snd_load("no-such-file.wav"); /* before zorv_snd_init: not initialised */
  int net = zorv_net_init();
  if (logged != ZORV_CORE_DONE) failed |= 1, fprintf(stderr, "zorv_logstd: %d\n", logged);
  if (graph != ZORV_GRAPH_DONE) failed |= 2, fprintf(stderr, "zorv_graph_init: %s\n", zorv_graph_status_text(graph));
  if (sound != ZORV_SND_NOT_INITIALISED)
    failed |= 4, fprintf(stderr, "zorv_snd_load: %s\n", zorv_snd_status_text(sound));
  if (net != ZORV_NET_STARTED) failed |= 8, fprintf(stderr, "zorv_net_init: %s\n", zorv_net_status_text(net));
  if (net == ZORV_NET_STARTED) zorv_net_kill();
  if (graph == ZORV_GRAPH_DONE) zorv_graph_kill();
  if (!failed) printf("consumer: ok, Zorv %s\n", ZORV_VERSION_STRING);
  return failed;
}
