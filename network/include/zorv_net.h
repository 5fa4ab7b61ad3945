/**
 * @file zorv_net.h
 * @brief zorv_net: TCP connections over IPv4 by handle, a readiness wait over
 * many handles, and byte transfers.
 *
 * Include it as `#include <zorv_net.h>` and link `zorv_net` (pkg-config
 * `zorv_net`, CMake `Zorv::zorv_net`, mingw `-lzorv_net`).
 */
#ifndef ZORV_NET_H
#define ZORV_NET_H

#ifndef ZORVNET_API
#ifdef _WIN32
#define ZORVNET_API __declspec(dllimport)
#else
#define ZORVNET_API
#endif
#endif

/**
 * @name Version
 * The version of Zorv this header belongs to, the same in all four headers
 * (the first one included defines them).
 * @{
 */
#ifndef ZORV_VERSION_MAJOR
/** Major version. */
#define ZORV_VERSION_MAJOR 0
/** Minor version: before 1.0 a new minor version may change the exports. */
#define ZORV_VERSION_MINOR 1
/** Patch version. */
#define ZORV_VERSION_PATCH 0
/** The version as text, "major.minor.patch". */
#define ZORV_VERSION_STRING "0.1.0"
#endif
/** @} */

/* Every export is declared noexcept for C++ callers: no exception ever leaves
   a Zorv call (out of memory is a result). */
#ifndef ZORV_NOTHROW
#ifdef __cplusplus
#define ZORV_NOTHROW noexcept
#else
#define ZORV_NOTHROW
#endif
#endif

/**
 * @brief The status codes of the library's table, by name.
 * @ingroup zorv_net
 *
 * Calls that make a handle return it (1 to 1023) and transfers the number of
 * bytes moved, in place of a success code.
 */
enum zorv_net_status {
  ZORV_NET_STARTED = 42,              /**< started; the local address copied */
  ZORV_NET_DONE = 0,                  /**< done: the handle closed, the peer's address copied */
  ZORV_NET_BAD_ARGUMENT = -1,         /**< a handle, pointer, port, length or list out of range */
  ZORV_NET_TABLE_FULL = -2,           /**< all 1023 handles are in use */
  ZORV_NET_SOCKET_FAILED = -3,        /**< no socket, the wait failed, or the interface query failed */
  ZORV_NET_CONNECT_FAILED = -4,       /**< the connection was refused or the peer cannot be reached */
  ZORV_NET_MODE_FAILED = -5,          /**< the platform refused the blocking mode */
  ZORV_NET_NOT_INITIALISED = -6,      /**< not initialised */
  ZORV_NET_BIND_FAILED = -8,          /**< the port cannot be bound */
  ZORV_NET_LISTEN_FAILED = -9,        /**< the socket cannot listen */
  ZORV_NET_RECEIVE_FAILED = -10,      /**< the platform refused to receive */
  ZORV_NET_SEND_FAILED = -11,         /**< the platform refused to send */
  ZORV_NET_STARTUP_FAILED = -12,      /**< the platform's network layer did not start */
  ZORV_NET_NOTHING_READY = -13,       /**< nothing ready: the wait ended, or a non-blocking call would block */
  ZORV_NET_ALREADY_INITIALISED = -15, /**< already initialised */
  ZORV_NET_ACCEPT_FAILED = -16        /**< the platform refused to accept */
};

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup zorv_net zorv_net
 * @brief TCP connections over IPv4 by handle, a readiness wait over many
 * handles, and byte transfers.
 *
 * A game calls zorv_net_init() once, opens connections with zorv_connect(),
 * or zorv_listen() and zorv_accept(), waits for them with
 * zorv_net_multiplex(), moves bytes with zorv_send_msg() and zorv_recv_msg(),
 * and ends with zorv_net_kill(). A socket handle names one of the entries 1 to
 * 1023 of one table, lowest free first, from the call that opens it until
 * zorv_disconnect() or zorv_net_kill(). Addresses are dotted IPv4 text
 * ("127.0.0.1"); there is no name lookup. Bytes pass unchanged with no framing:
 * the boundaries between sends do not survive on the other side.
 *
 * zorv_net_multiplex() watches at most 64 sockets for reading (the read and
 * accept lists together) and 64 for writing: a handle beyond the 64th of a list
 * is reported not ready even when it is, and its data never ends the wait.
 *
 * Status codes (negative is a failure; -7 and -14 are not used):
 *
 * | code | cause |
 * |---|---|
 * | 42 | done (zorv_net_init(), zorv_net_get_local_IP()) |
 * | 0 or more | done: a handle, a mode, a byte count or a number of ready handles |
 * | -1 | a bad argument, or a handle outside 1 to 1023 |
 * | -1 | zorv_disconnect() and zorv_net_kill() only: the platform refused |
 * | -2 | all 1023 handles are in use |
 * | -3 | no socket could be made; the wait or the interface query failed |
 * | -4 | the connection attempt failed |
 * | -5 | the blocking mode could not be set |
 * | -6 | not initialised |
 * | -8 | the port cannot be bound (in use, or not allowed) |
 * | -9 | the socket cannot listen |
 * | -10 | receiving failed |
 * | -11 | sending failed |
 * | -12 | the platform's network layer did not start |
 * | -13 | nothing ready: a non-blocking receive has no data, or the wait ended empty |
 * | -15 | already initialised |
 * | -16 | accepting failed |
 *
 * The library keeps no last error.
 *
 * Debug channel: the library writes no log file, but it tells the debugger
 * why. Every negative code (and a null from zorv_net_getpeer()) sends one line
 * through `OutputDebugStringA` before the call returns, `network: <export>
 * <code>: <cause>`, with the values that matter and Winsock's error by name
 * (`network: zorv_connect -4: connect to 127.0.0.1 port 5555 refused:
 * WSAECONNREFUSED`; a name where a dotted address belongs, a free handle and
 * the handle a wait found free are named too). Two waits are almost surely
 * not meant; they go ahead as documented and send a warning,
 * `warning: network: zorv_net_multiplex: ...`: more than 64 handles to read or
 * to write, and no handle at all. On Linux the stand-in prints the lines on
 * stderr as `zorv: network: ...` when `ZORV_DEBUG` is `1`, `all` or names
 * `network`; on Windows a debugger shows them, and Wine prints them with
 * `WINEDEBUG=+debugstr`. A game that polls a non-blocking handle sends a line
 * for each -13.
 *
 * Threads: every export may run on any threads at once, except zorv_net_init()
 * and zorv_net_kill(), which must not overlap any other call into the library.
 * Opening calls never hand out one handle twice, and a blocking connect or
 * accept does not hold up other threads. Calls on one handle from two threads
 * (a send beside a receive) meet only in the platform. zorv_disconnect() from
 * another thread ends a blocking zorv_accept(), zorv_recv_msg() or
 * zorv_net_multiplex() on that handle.
 *
 * The whole program these parts come from: examples/network.c.
 */

/**
 * @defgroup net_start Start-up and shutdown
 * @ingroup zorv_net
 * @brief Starting the platform's network layer and closing everything at the end.
 *
 * @par Include
 * `#include <zorv_net.h>`
 *
 * @par Example
 * @snippet network.c start
 * @{
 */

/**
 * @brief Starts the platform's network layer and frees every handle.
 * @return 42 when started.
 * @retval -15 already initialised: nothing changes.
 * @retval -12 the platform's network layer did not start; init may be tried again.
 * @par Platform calls
 * `WSAStartup` for version 2.2, and `InitializeCriticalSection` for the handle table.
 * @see zorv_net_kill()
 */
ZORVNET_API int zorv_net_init(void) ZORV_NOTHROW;

/**
 * @brief Closes every open socket, frees every handle and stops the network layer.
 *
 * Run it when no other call into the library is running. zorv_net_init() may
 * start again afterwards, with every handle free.
 * @return the platform's answer: 0, or -1 when its network layer refused to
 *         stop; the library is not initialised in both cases.
 * @retval -6 not initialised: nothing is touched.
 * @warning Not while another thread is inside the library: a blocking call on
 *          one of the closed sockets may still be running.
 * @par Platform calls
 * `closesocket` of every open socket, `DeleteCriticalSection`, then `WSACleanup`.
 * @see zorv_net_init(), zorv_disconnect()
 */
ZORVNET_API int zorv_net_kill(void) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup net_connections Connections
 * @ingroup zorv_net
 * @brief Opening and closing TCP connections.
 *
 * Ports use their low 16 bits: 65536 + p is port p, and a port whose low 16
 * bits are 0 is refused as port 0 is. New sockets block until
 * zorv_net_chmode() changes them.
 *
 * @par Include
 * `#include <zorv_net.h>`
 *
 * @par Example
 * @snippet network.c connect
 * @{
 */

/**
 * @brief Opens a TCP connection to @p address : @p port, waiting until it is made or refused.
 *
 * An unreachable address can keep the call waiting for as long as the
 * platform tries (minutes).
 * @param address the peer's dotted IPv4 address, e.g. "192.168.1.20"; not a host
 *        name (text that is not an address is tried as 255.255.255.255 and fails: -4).
 * @param port the peer's port, 1 to 65535.
 * @return the new handle, 1 to 1023, blocking.
 * @retval -6 not initialised.
 * @retval -2 all 1023 handles are in use (tested before the arguments).
 * @retval -1 @p address is null, or @p port is below 1 or a multiple of 65536.
 * @retval -3 the platform made no socket (out of descriptors).
 * @retval -4 the connection was refused, or the peer cannot be reached; no
 *         handle is taken. For text that is not a dotted address the debug
 *         channel says so (no name is looked up).
 * @warning No host names: "localhost" is not an address and fails with -4. An
 *          unreachable address blocks the calling thread until the platform
 *          gives up.
 * @par Platform calls
 * `inet_addr` of @p address, `socket` (`AF_INET`, `SOCK_STREAM`), `connect`, and
 * `closesocket` of a socket whose connect failed.
 * @see zorv_disconnect(), zorv_net_chmode(), zorv_listen()
 */
ZORVNET_API int zorv_connect(const char* address, int port) ZORV_NOTHROW;

/**
 * @brief Listens for connections at @p port on every local interface.
 * @param port the local port, 1 to 65535.
 * @param backlog how many connections may wait to be accepted, 1 to 1024.
 * @return the new listening handle, 1 to 1023, blocking.
 * @retval -6 not initialised.
 * @retval -2 all 1023 handles are in use (tested before the arguments).
 * @retval -1 @p port below 1 or a multiple of 65536, or @p backlog outside 1 to 1024.
 * @retval -3 the platform made no socket.
 * @retval -8 the port cannot be bound: another socket listens on it (on Linux
 *         also a port below 1024 without the right to it); no handle is taken.
 * @retval -9 the socket cannot listen; no handle is taken.
 * @par Platform calls
 * `socket` (`AF_INET`, `SOCK_STREAM`), `bind` to `INADDR_ANY` and @p port, `listen`, and
 * `closesocket` of a socket that could not bind or listen.
 * @see zorv_accept(), zorv_net_multiplex()
 */
ZORVNET_API int zorv_listen(int port, int backlog) ZORV_NOTHROW;

/**
 * @brief Accepts a connection waiting on a listening handle.
 *
 * On a blocking listener it waits until a connection arrives; on a
 * non-blocking one with nothing waiting it fails at once (-16). The new handle
 * starts in the listener's mode. A listening handle that zorv_net_multiplex()
 * reported in its accept list does not wait.
 * @param listening_handle a handle from zorv_listen().
 * @return the new connection's handle, 1 to 1023.
 * @retval -6 not initialised.
 * @retval -1 @p listening_handle outside 1 to 1023 (tested before a full table).
 * @retval -2 all 1023 handles are in use.
 * @retval -16 the platform refused: nothing waiting on a non-blocking listener,
 *         a free or non-listening handle, or the listener disconnected meanwhile.
 * @par Platform calls
 * `accept` on the listener's socket.
 * @see zorv_listen(), zorv_net_multiplex(), zorv_net_getpeer()
 */
ZORVNET_API int zorv_accept(int listening_handle) ZORV_NOTHROW;

/**
 * @brief Closes a handle's socket and frees the handle, whatever the close answers.
 *
 * Works whether or not the library is initialised. Another thread's blocking
 * call on the handle ends (-16, -10 or -11; a wait reports the handle ready).
 * @param handle the handle to close.
 * @return 0 when closed.
 * @retval -1 @p handle outside 1 to 1023, a free handle (nothing to close), or
 *         one that another thread is still opening (left alone).
 * @par Platform calls
 * `closesocket`.
 * @see zorv_net_kill()
 */
ZORVNET_API int zorv_disconnect(int handle) ZORV_NOTHROW;

/**
 * @brief The lowest free handle, as a report only: another thread may take it at once.
 * @return a free handle, 1 to 1023.
 * @retval -6 not initialised.
 * @retval -2 all 1023 handles are in use.
 * @par Platform calls
 * `EnterCriticalSection` and `LeaveCriticalSection` round the look at the table.
 * @see zorv_connect(), zorv_listen()
 */
ZORVNET_API int zorv_avail_socket(void) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup net_transfer Waiting and transfer
 * @ingroup zorv_net
 * @brief Waiting on many handles at once, and moving bytes.
 *
 * @par Include
 * `#include <zorv_net.h>`
 *
 * @par Example
 * @snippet network.c transfer
 * @{
 */

/**
 * @brief Waits, with no time-out, until a handle of the lists is ready, then keeps in each list only its ready handles.
 *
 * Each list travels with its count: both given, or both null. On return each
 * given list starts with its ready handles, in their order, and its count is
 * their number; the positions after them keep what they held. A handle listed
 * twice is reported twice; one in both the read and the accept list is
 * reported in both. On failure no list or count changes.
 *
 * Readable means data has arrived or the peer has closed (zorv_recv_msg() then
 * returns 0); a listening handle in the accept list is ready when a connection
 * waits. A connected handle in the write list is almost always ready, which
 * turns the wait into a poll. Only the first 64 distinct sockets for reading
 * (the read list's first, then the accept list's) and the first 64 for
 * writing are watched: the others are reported not ready, and their data never
 * ends the wait. Works whether or not the library is initialised.
 * @param read_list handles to wait on for data; may be null.
 * @param write_list handles to wait on until a send would not block; may be null.
 * @param accept_list listening handles to wait on for a connection; may be null.
 * @param read_count on entry the number of handles in @p read_list, on return
 *        the number ready; null exactly when @p read_list is.
 * @param write_count the same for @p write_list.
 * @param accept_count the same for @p accept_list.
 * @return the number of ready handles over the three lists.
 * @retval -1 a list without its count or a count without its list, a negative
 *         count, or a handle outside 1 to 1023; nothing was waited on.
 * @retval -3 the wait failed: nothing to wait on (every list absent or empty),
 *         a free handle in a list, or no memory to copy lists of more than 192
 *         handles in all.
 * @retval -13 the wait ended with nothing ready.
 * @warning At most 64 sockets for reading (the read and accept lists together)
 *          and 64 for writing are watched: the 65th handle's data never ends
 *          the wait, and it comes back not ready. Spread more handles over
 *          several threads, each waiting on at most 64. The debug channel
 *          sends a line starting `warning: network: zorv_net_multiplex` for such lists.
 * @warning There is no time-out: a wait on handles that never become ready
 *          blocks its thread for good (zorv_disconnect() from another thread
 *          ends it). With no list at all the wait fails at once (-3), with a
 *          warning on the debug channel.
 * @par Platform calls
 * `select` with no time-out over the watched sockets; `malloc` and `free` for
 * lists of more than 192 handles in all.
 * @see zorv_recv_msg(), zorv_accept(), zorv_send_msg()
 */
ZORVNET_API int zorv_net_multiplex(int* read_list, int* write_list, int* accept_list, int* read_count, int* write_count,
                                   int* accept_count) ZORV_NOTHROW;

/**
 * @brief Sends up to @p length bytes on a connection.
 *
 * The platform may take fewer bytes than asked (a non-blocking socket, a full
 * buffer): send the rest with a further call. On Linux a send to a closed peer
 * raises no SIGPIPE.
 * @param data the bytes to send; the caller's, copied.
 * @param length the number of bytes, 1 or more.
 * @param handle a connected handle.
 * @return the number of bytes the platform took, 1 to @p length.
 * @retval -6 not initialised.
 * @retval -1 @p handle outside 1 to 1023, @p data null, or @p length below 1.
 * @retval -11 the platform refused: the connection was reset or closed, a
 *         non-blocking socket had no room (a would-block is a failure here), a
 *         free or unconnected handle.
 * @par Platform calls
 * `send` with no flags.
 * @see zorv_recv_msg(), zorv_net_chmode()
 */
ZORVNET_API int zorv_send_msg(const void* data, int length, int handle) ZORV_NOTHROW;

/**
 * @brief Receives up to @p size bytes from a connection into @p buffer.
 *
 * A blocking handle waits until bytes arrive. No terminating NUL is added.
 * @param buffer the caller's buffer of at least @p size bytes.
 * @param size the room in @p buffer, 1 or more.
 * @param handle a connected handle.
 * @return the number of bytes stored from the start of @p buffer, 1 to @p size;
 *         0 when the peer has closed its side.
 * @retval -6 not initialised.
 * @retval -1 @p handle outside 1 to 1023, @p buffer null, or @p size below 1.
 * @retval -13 a non-blocking handle has no data yet: try again later.
 * @retval -10 the platform refused: the connection was reset, a free or
 *         unconnected handle.
 * @warning Bytes have no framing: one send may arrive in several receives, and
 *          several sends in one. Mark the boundaries of your messages yourself.
 * @par Platform calls
 * `recv` with no flags.
 * @see zorv_send_msg(), zorv_net_multiplex(), zorv_net_chmode()
 */
ZORVNET_API int zorv_recv_msg(void* buffer, int size, int handle) ZORV_NOTHROW;

/**
 * @brief Makes a handle's socket blocking (mode 0) or non-blocking (mode 1).
 *
 * Non-blocking, zorv_recv_msg() answers -13 instead of waiting, zorv_send_msg()
 * may take fewer bytes, and zorv_accept() answers -16 when nothing waits.
 * Works whether or not the library is initialised.
 * @param handle the handle to change.
 * @param mode 0 blocking, 1 non-blocking.
 * @return the mode now set, 0 or 1.
 * @retval -1 @p handle outside 1 to 1023, or @p mode neither 0 nor 1.
 * @retval -5 the platform refused (a free handle); the mode stays.
 * @par Platform calls
 * `ioctlsocket` with `FIONBIO`.
 * @see zorv_recv_msg(), zorv_accept()
 */
ZORVNET_API int zorv_net_chmode(int handle, int mode) ZORV_NOTHROW;

/** @} */

/**
 * @defgroup net_addresses Addresses
 * @ingroup zorv_net
 * @brief A connection's peer, and this machine's own address.
 *
 * @par Include
 * `#include <zorv_net.h>`
 *
 * @par Example
 * @snippet network.c addresses
 * @{
 */

/**
 * @brief The address a handle names, as dotted text, without the port.
 *
 * For a handle from zorv_connect() the address asked for; from zorv_accept()
 * the peer's; from zorv_listen() 0.0.0.0. Works whether or not the library is
 * initialised.
 * @param handle the handle.
 * @return the text, in storage of the calling thread that stays valid only
 *         until that thread's next network call (into this library or the
 *         platform's): copy it. Null for a handle outside 1 to 1023 or a free one.
 * @retval null @p handle outside 1 to 1023, or a free handle.
 * @warning The text is overwritten by the thread's next network call: copy it
 *          before another call, never keep the pointer.
 * @par Platform calls
 * `inet_ntoa`, whose buffer holds the text.
 * @see zorv_accept(), zorv_connect()
 */
ZORVNET_API const char* zorv_net_getpeer(int handle) ZORV_NOTHROW;

/**
 * @brief Copies this machine's IPv4 address, as dotted text, into @p destination.
 *
 * The first interface that is up and not loopback, else the first listed
 * (127.0.0.1 on a machine with no network). Needs the network layer started:
 * call zorv_net_init() first.
 * @param destination the caller's buffer of at least 16 bytes; receives at most
 *        15 characters and a NUL. Untouched when the machine lists no interface.
 * @return 42 when done (also when no interface is listed).
 * @retval -1 @p destination is null.
 * @retval -3 the interface query failed: the network layer not started, or more
 *         interfaces than fit ten records.
 * @par Platform calls
 * `WSASocketA` for a query socket, `WSAIoctl` with `SIO_GET_INTERFACE_LIST`, `inet_ntoa`,
 * `closesocket`.
 * @see zorv_net_init()
 */
ZORVNET_API int zorv_net_get_local_IP(char* destination) ZORV_NOTHROW;

/** @} */

#ifdef __cplusplus
}
#endif

#endif
