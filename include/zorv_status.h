/**
 * @file zorv_status.h
 * @brief The name and meaning of every result of the four libraries, as text.
 *
 * Header only: static inline functions over the code tables of zorvcore.h,
 * zorvgraph.h, zorv_snd.h and zorv_net.h, with nothing to link and no export
 * of their own. Each gives "<code>: <cause>" (the causes of a code that means
 * more than one thing joined by "; "), a range's row for a handle or a count,
 * and "not a <library> result" for any other number:
 *
 * @code
 * int handle = zorv_graph_load_image("ship.bmp", NULL, NULL);
 * if (handle < 0) zorv_logerr(zorv_graph_status_text(handle));
 * @endcode
 *
 * The strings are static: never freed, valid for the life of the process.
 */
#ifndef ZORV_STATUS_H
#define ZORV_STATUS_H

#include <zorv_net.h>
#include <zorv_snd.h>
#include <zorvcore.h>
#include <zorvgraph.h>

/**
 * @brief The name and meaning of a zorvcore result, as the code table of zorvcore.h gives it.
 * @param code a result of a zorvcore export.
 * @return "<code>: <cause>"; for a handle or a count the range's row; else "not a zorvcore result".
 */
static inline const char* zorv_core_status_text(int code) {
  switch (code) {
    case ZORV_CORE_DONE:
      return "0: done";
    case ZORV_CORE_BAD_ARGUMENT:
      return "-1: zorv_logstd(), zorv_logerr(): the line is lost (the log cannot be opened or written, or is closed "
             "for good); zorv_set_config(), zorv_get_config(): a bad argument; no store is reached";
    case ZORV_CORE_STORE_REFUSED:
      return "-2: zorv_set_config(), zorv_get_config(): the store refused; zorv_core_get_last_error() tells why";
  }
  return "not a zorvcore result";
}

/**
 * @brief The name and meaning of a zorvgraph result, as the code table of zorvgraph.h gives it.
 * @param code a result of a zorvgraph export.
 * @return "<code>: <cause>"; for a handle or a count the range's row; else "not a zorvgraph result".
 */
static inline const char* zorv_graph_status_text(int code) {
  switch (code) {
    case ZORV_GRAPH_DONE:
      return "1: done";
    case ZORV_GRAPH_UNREADABLE_BITMAP:
      return "-1: the BMP file cannot be read or holds no picture it can load";
    case ZORV_GRAPH_ALREADY_INITIALISED:
      return "-2: already initialised";
    case ZORV_GRAPH_SURFACE_FAILED:
      return "-3: a surface call failed: creation, the back-buffer lookup, a lock (a rectangle outside its surface)";
    case ZORV_GRAPH_NOT_INITIALISED:
      return "-4: not initialised; for zorv_graph_screenshot() also no display mode set";
    case ZORV_GRAPH_NO_FREE_SLOT:
      return "-5: all 511 surface slots are in use";
    case ZORV_GRAPH_MODE_REFUSED:
      return "-6: the display mode was refused (last error set), or there is no display to switch";
    case ZORV_GRAPH_BAD_HANDLE:
      return "-7: a bad surface handle: outside 0 to 511, an empty slot, a slot with no surface; a pixel outside its "
             "surface, or a surface whose rows are too short for the mode's pixels";
    case ZORV_GRAPH_NO_DIRECTDRAW:
      return "-8: DirectDraw cannot be created or bound to the window";
    case ZORV_GRAPH_NOT_WRITABLE:
      return "-9: the screenshot file cannot be opened or written";
    case ZORV_GRAPH_NO_CONVERSION:
      return "-42: no image conversion at this display depth (8 bits)";
  }
  if (code >= 1 && code <= 511)
    return "1 to 511: done: the new surface's handle (zorv_graph_create_virtual(), zorv_graph_load_image())";
  return "not a zorvgraph result";
}

/**
 * @brief The name and meaning of a zorv_snd result, as the code table of zorv_snd.h gives it.
 * @param code a result of a zorv_snd export.
 * @return "<code>: <cause>"; for a handle or a count the range's row; else "not a zorv_snd result".
 */
static inline const char* zorv_snd_status_text(int code) {
  switch (code) {
    case ZORV_SND_DONE:
      return "0: done";
    case ZORV_SND_BAD_HANDLE:
      return "-1: a handle below 0 or above 127";
    case ZORV_SND_NO_SOUND:
      return "-2: the handle's slot holds no sound (handle 0 never does)";
    case ZORV_SND_NO_FREE_SLOT:
      return "-3: slots 1 to 127 all hold sounds";
    case ZORV_SND_NOT_INITIALISED:
      return "-4: not initialised: tested first by every export but init, kill and fnCore";
    case ZORV_SND_ALREADY_INITIALISED:
      return "-5: already initialised";
    case ZORV_SND_BAD_VOLUME:
      return "-6: a volume outside 0 to 100";
    case ZORV_SND_BAD_PAN:
      return "-7: a pan outside -100 to 100";
    case ZORV_SND_PLATFORM_FAILED:
      return "-101: the platform's sound call failed (no sound device; a format the device refuses)";
    case ZORV_SND_CANNOT_OPEN:
      return "-201: the WAV file cannot be opened";
    case ZORV_SND_CANNOT_READ:
      return "-202: the WAV file ends before its format or its samples do";
    case ZORV_SND_NOT_PCM_WAVE:
      return "-203: not a RIFF WAVE file with a plain PCM format chunk followed by a data chunk";
    case ZORV_SND_NO_MEMORY:
      return "-204: no memory for the samples";
  }
  if (code >= 1 && code <= 127) return "1 to 127: done: the new sound's handle (zorv_snd_load())";
  return "not a zorv_snd result";
}

/**
 * @brief The name and meaning of a zorv_net result, as the code table of zorv_net.h gives it.
 * @param code a result of a zorv_net export.
 * @return "<code>: <cause>"; for a handle or a count the range's row; else "not a zorv_net result".
 */
static inline const char* zorv_net_status_text(int code) {
  switch (code) {
    case ZORV_NET_STARTED:
      return "42: done (zorv_net_init(), zorv_net_get_local_IP())";
    case ZORV_NET_BAD_ARGUMENT:
      return "-1: a bad argument, or a handle outside 1 to 1023; zorv_disconnect() and zorv_net_kill() only: the "
             "platform refused";
    case ZORV_NET_TABLE_FULL:
      return "-2: all 1023 handles are in use";
    case ZORV_NET_SOCKET_FAILED:
      return "-3: no socket could be made; the wait or the interface query failed";
    case ZORV_NET_CONNECT_FAILED:
      return "-4: the connection attempt failed";
    case ZORV_NET_MODE_FAILED:
      return "-5: the blocking mode could not be set";
    case ZORV_NET_NOT_INITIALISED:
      return "-6: not initialised";
    case ZORV_NET_BIND_FAILED:
      return "-8: the port cannot be bound (in use, or not allowed)";
    case ZORV_NET_LISTEN_FAILED:
      return "-9: the socket cannot listen";
    case ZORV_NET_RECEIVE_FAILED:
      return "-10: receiving failed";
    case ZORV_NET_SEND_FAILED:
      return "-11: sending failed";
    case ZORV_NET_STARTUP_FAILED:
      return "-12: the platform's network layer did not start";
    case ZORV_NET_NOTHING_READY:
      return "-13: nothing ready: a non-blocking receive has no data, or the wait ended empty";
    case ZORV_NET_ALREADY_INITIALISED:
      return "-15: already initialised";
    case ZORV_NET_ACCEPT_FAILED:
      return "-16: accepting failed";
  }
  if (code >= 0) return "0 or more: done: a handle, a mode, a byte count or a number of ready handles";
  return "not a zorv_net result";
}

#endif
