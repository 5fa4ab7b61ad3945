#include <stdio.h>
#include <stdlib.h>
#include <zorv_net.h>

int main(int argc, char** argv) {
  int port = argc > 1 ? atoi(argv[1]) : 5555;
  //! [start]
  if (zorv_net_init() != 42) {
    fprintf(stderr, "no network layer\n");
    return 1;
  }
  //! [start]
  //! [connect]
  int server = zorv_listen(port, 4);            /* on every local interface */
  int client = zorv_connect("127.0.0.1", port); /* dotted IPv4: no name lookup */
  int peer = server > 0 ? zorv_accept(server) : server;
  //! [connect]
  if (server < 1 || client < 1 || peer < 1) {
    fprintf(stderr, "port %d: listen %d, connect %d, accept %d\n", port, server, client, peer);
    zorv_net_kill();
    return 1;
  }
  //! [transfer]
  zorv_send_msg("hello", 5, client);
  int ready[1] = {peer}, ready_count = 1;
  zorv_net_multiplex(ready, NULL, NULL, &ready_count, NULL, NULL); /* waits until peer has data */
  char text[16];
  int got = zorv_recv_msg(text, (int)sizeof text - 1, peer); /* bytes, no framing: up to 15 */
  //! [transfer]
  //! [addresses]
  char local[16];
  zorv_net_get_local_IP(local);
  printf("%s talks to %s\n", local, zorv_net_getpeer(peer)); /* getpeer's text: copy it to keep it */
  //! [addresses]
  zorv_disconnect(peer);
  zorv_disconnect(client);
  zorv_disconnect(server);
  zorv_net_kill(); /* closes whatever is still open */
  printf("%d bytes\n", got);
  return 0;
}
