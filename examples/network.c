#include <windows.h>

#include <stdio.h>
#include <zorv_net.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  //! [start]
  if (zorv_net_init() != ZORV_NET_STARTED) { /* Winsock 2 */
    fprintf(stderr, "no network\n");
    return 1;
  }
  //! [start]
  //! [connect]
  int port = 24680, listener = -1;
  while (listener < 0 && port < 24700) listener = zorv_listen(++port, 4); /* the first free port */
  int client = listener < 0 ? -1 : zorv_connect("127.0.0.1", port);       /* dotted IPv4: no name lookup */
  int server = client < 0 ? -1 : zorv_accept(listener);
  //! [connect]
  if (server < 0) {
    fprintf(stderr, "no connection on 127.0.0.1: %d %d\n", listener, client);
    zorv_net_kill();
    return 1;
  }
  //! [transfer]
  char reply[16] = {0};
  zorv_send_msg("hello", 5, client);
  int ready[1] = {server}, ready_count = 1;
  zorv_net_multiplex(ready, NULL, NULL, &ready_count, NULL, NULL); /* waits until server has data */
  int got = zorv_recv_msg(reply, sizeof reply - 1, server);        /* bytes, no framing: up to 15 */
  //! [transfer]
  //! [addresses]
  char local[16];
  zorv_net_get_local_IP(local);
  fprintf(stderr, "this machine: %s\n", local);
  printf("%s from %s (%d bytes)\n", reply, zorv_net_getpeer(server), got); /* getpeer's text: copy it to keep it */
  //! [addresses]
  zorv_net_kill(); /* closes every connection */
  return 0;
}
