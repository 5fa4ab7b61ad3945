#include <windows.h>

#include <stdio.h>
#include <zorv_net.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  if (zorv_net_init() != 42) { /* Winsock 2 */
    fprintf(stderr, "no network\n");
    return 1;
  }
  int port = 24680, listener = -1;
  while (listener < 0 && port < 24700) listener = zorv_listen(++port, 4); /* the first free port */
  int client = listener < 0 ? -1 : zorv_connect("127.0.0.1", port);       /* dotted IPv4 addresses */
  int server = client < 0 ? -1 : zorv_accept(listener);
  if (server < 0) {
    fprintf(stderr, "no connection on 127.0.0.1: %d %d\n", listener, client);
    zorv_net_kill();
    return 1;
  }
  char reply[16] = {0};
  zorv_send_msg("hello", 5, client);
  int got = zorv_recv_msg(reply, sizeof reply - 1, server); /* blocks until data comes */
  printf("%s from %s (%d bytes)\n", reply, zorv_net_getpeer(server), got);
  zorv_net_kill(); /* closes every connection */
  return 0;
}
