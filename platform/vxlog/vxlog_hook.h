/*
 * Extension of our logging stand-in, not part of the platform interface: lets a
 * test or a tool observe every formatted message. The hook receives the level,
 * the module and the message text (without time stamp and line break) on the
 * calling thread; it is called whether or not the line passes the threshold.
 */
#ifndef VXLOG_HOOK_H
#define VXLOG_HOOK_H

#include "vxlog.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*vxlog_hook_fn)(VXLOG_LEVEL level, const char* module, const char* message, void* user);

/* Installs (or, with a null function, removes) the hook. */
void vxlog_set_hook(vxlog_hook_fn fn, void* user);

/* Re-reads VXLOG_LEVEL and VXLOG_FILE from the environment. */
void vxlog_reconfigure(void);

#ifdef __cplusplus
}
#endif

#endif
