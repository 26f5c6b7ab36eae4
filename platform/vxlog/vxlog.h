/*
 * Logging service of the host platform, as the plugin uses it: one printf-style
 * call that writes one line at a level for a module.
 *
 * This is our own stand-in. A host that ships its own libvxlog.so replaces it
 * unchanged: the plugin calls vxlog_format and nothing else.
 */
#ifndef VXLOG_H
#define VXLOG_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum VXLOG_LEVEL {
    VXLOG_LEVEL_ALL = 0,
    VXLOG_LEVEL_TRACE = 1,
    VXLOG_LEVEL_DEBUG = 2,
    VXLOG_LEVEL_INFO = 3,
    VXLOG_LEVEL_WARN = 4,
    VXLOG_LEVEL_ERROR = 5,
    VXLOG_LEVEL_FATAL = 6,
    VXLOG_LEVEL_OFF = 7
} VXLOG_LEVEL;

/* Writes one line. The result is the number of bytes written, 0 when the level is
 * below the threshold, or -1 when the line could not be written (it is dropped). */
int vxlog_format(VXLOG_LEVEL level, const char* module, const char* format, ...) __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif

#endif
