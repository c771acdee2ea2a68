/* The Zor camera library as the station calls it: the functions it looks up by name in
 * libxrlknc.so, their argument order and the blocks passed to them. The library itself is the
 * maker's; this header is the contract a library (or the tests' scripted one) is built to.
 *
 * Every function returns a result byte, 0 for success. Texts are UTF-8. The window handle is
 * the main window's X11 id, or 0 when there is none. A session is an opaque handle the logon
 * fills in. */
#ifndef VDL_ENGINE_MAKER_ZORLIBRARY_H
#define VDL_ENGINE_MAKER_ZORLIBRARY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The stream definition the library fills and reads back: the station zeroes it, reads its
 * first 32-bit value and writes the size code at offset 4. */
#define ZOR_STREAM_DEF_SIZE 256
#define ZOR_STREAM_DEF_SIZE_CODE_OFFSET 4
/* The start block: zero except the 32-bit value 2 at offset 16 and the stream definition's first
 * 32-bit value at offset 20 (both little-endian). */
#define ZOR_START_BLOCK_SIZE 24
/* The logon's flags value. */
#define ZOR_LOGON_FLAGS 0x8000u
/* CamSnapshot's answer while the picture is not ready yet. */
#define ZOR_NOT_READY 6

/* The snapshot descriptor: the caller fills picture_field (the address of this descriptor's
 * own picture member), reserved 0 and one 1; the library fills picture and count. The picture
 * belongs to the library until CamFreeBuffer gives it back. */
typedef struct ZorSnapshotDescriptor {
    uint8_t** picture_field;
    uint32_t reserved;
    uint32_t one;
    uint8_t* picture;
    uint32_t count;
} ZorSnapshotDescriptor;

typedef uint8_t (*ZorCamLogonFn)(const char* host, uint16_t port, const char* user,
                                 const char* password, uintptr_t window, uint32_t flags,
                                 uintptr_t* session);
typedef uint8_t (*ZorCamGetStreamDefFn)(uintptr_t session, uint8_t* stream_def);
typedef uint8_t (*ZorCamSetStreamDefFn)(uintptr_t session, uint8_t* stream_def);
typedef uint8_t (*ZorCamStartFn)(uintptr_t session, const uint8_t* start_block);
typedef uint8_t (*ZorCamSnapshotFn)(uintptr_t session, ZorSnapshotDescriptor* snapshot);
typedef uint8_t (*ZorCamFreeBufferFn)(uint8_t* picture);
typedef uint8_t (*ZorCamStopFn)(uintptr_t session);
typedef uint8_t (*ZorCamLogoffFn)(uintptr_t session);
typedef uint8_t (*ZorCamPositionFn)(uintptr_t session, int32_t direction);

uint8_t CamLogon(const char* host, uint16_t port, const char* user, const char* password,
                 uintptr_t window, uint32_t flags, uintptr_t* session);
uint8_t CamGetStreamDef(uintptr_t session, uint8_t* stream_def);
uint8_t CamSetStreamDef(uintptr_t session, uint8_t* stream_def);
uint8_t CamStart(uintptr_t session, const uint8_t* start_block);
uint8_t CamSnapshot(uintptr_t session, ZorSnapshotDescriptor* snapshot);
uint8_t CamFreeBuffer(uint8_t* picture);
uint8_t CamStop(uintptr_t session);
uint8_t CamLogoff(uintptr_t session);
uint8_t CamPosition(uintptr_t session, int32_t direction);

#ifdef __cplusplus
}
#endif

#endif
