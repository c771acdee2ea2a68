/* The scripting side of the tests' Zor library (fakezor.cpp): what the tests call, beside the
 * library's own functions, to script answers and read back every call. */
#ifndef VDL_ENGINE_TESTS_FAKEZOR_H
#define VDL_ENGINE_TESTS_FAKEZOR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*FakeZorHookFn)(const char* function, void* context);

/* Forgets the trail, the scripts, the picture and the hook. */
typedef void (*FakeZorResetFn)(void);
/* The picture every successful CamSnapshot hands out (copied into a fresh buffer each time);
 * count_override, when not 0xffffffff, is the byte count reported instead of its size. */
typedef void (*FakeZorSetPictureFn)(const uint8_t* bytes, uint32_t size, uint32_t count_override);
/* The next times calls of function answer result. */
typedef void (*FakeZorScriptFn)(const char* function, uint8_t result, int times);
/* Called after every call is recorded, on the caller's thread. */
typedef void (*FakeZorSetHookFn)(FakeZorHookFn hook, void* context);
/* The trail, one line per call. */
typedef const char* (*FakeZorTrailFn)(void);
/* Picture buffers handed out and not given back; sessions logged on and not logged off. */
typedef int (*FakeZorCountFn)(void);

#ifdef __cplusplus
}
#endif

#endif
