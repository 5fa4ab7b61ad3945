/* zorv_net: TCP connections over IPv4 named by small integer handles (1..1023),
   readiness waits over many handles, and byte transfers. Addresses are dotted
   IPv4 text. Negative results are failures:
   -1 bad argument or handle, -2 table full, -3 socket or wait failed,
   -4 connect failed, -5 mode change failed, -6 not initialised,
   -8 bind failed, -9 listen failed, -10 receive failed, -11 send failed,
   -12 network start-up failed, -13 nothing ready / would block,
   -15 already initialised, -16 accept failed. */
#ifndef ZORV_NET_H
#define ZORV_NET_H

#ifndef ZORVNET_API
#ifdef _WIN32
#define ZORVNET_API __declspec(dllimport)
#else
#define ZORVNET_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the platform's network layer and empties the socket table: 42; -15, -12. */
ZORVNET_API int zorv_net_init(void);
/* Closes every open socket, frees every handle, stops the network layer: the platform's 0 or -1; -6. */
ZORVNET_API int zorv_net_kill(void);
/* The lowest free handle, as a report only (another thread may take it): 1..1023; -2, -6. */
ZORVNET_API int zorv_avail_socket(void);
/* Opens a blocking TCP connection to address:port (low 16 bits of port): the handle; -6, -2, -1, -3, -4. */
ZORVNET_API int zorv_connect(const char* address, int port);
/* Listens on every local interface at port (low 16 bits), backlog 1..1024: the handle; -6, -2, -1, -3, -8, -9. */
ZORVNET_API int zorv_listen(int port, int backlog);
/* Accepts a connection on a listening handle: the new handle; -6, -1, -2, -16. */
ZORVNET_API int zorv_accept(int listening_handle);
/* Closes a handle's socket and frees the handle: 0; -1. */
ZORVNET_API int zorv_disconnect(int handle);
/* Sets mode 0 blocking or 1 non-blocking: the mode set; -1, -5. */
ZORVNET_API int zorv_net_chmode(int handle, int mode);
/* The handle's address as dotted text (per-thread storage, valid until this
   thread's next network call), or null for a bad or free handle. */
ZORVNET_API const char* zorv_net_getpeer(int handle);
/* Copies this machine's IPv4 address (the first interface that is up and not
   loopback, else the first listed) into destination, 16 bytes or more: 42; -1, -3. */
ZORVNET_API int zorv_net_get_local_IP(char* destination);
/* Waits, without a time-out, until a handle of the read, write or accept list
   is ready, then rewrites each list in place to its ready handles and each
   count to their number. Each list comes with its count, or both are null.
   The number of ready handles; -1, -3, -13. */
ZORVNET_API int zorv_net_multiplex(int* read_list, int* write_list, int* accept_list, int* read_count, int* write_count,
                                   int* accept_count);
/* Sends up to length bytes: the number the platform took; -6, -1, -11. */
ZORVNET_API int zorv_send_msg(const void* data, int length, int handle);
/* Receives up to size bytes: the number stored, 0 when the peer has closed;
   -6, -1, -13 (would block), -10. */
ZORVNET_API int zorv_recv_msg(void* buffer, int size, int handle);

#ifdef __cplusplus
}
#endif

#endif
