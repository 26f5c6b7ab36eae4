// Log line helpers. Every line names the calling function (bare, without its
// class) and the source line first, as the host's log readers expect.
#ifndef UTILS_LOG_H
#define UTILS_LOG_H

#include "vxlog.h"

// The whole format of an information line with the text fmt: "[func:line] - text".
#define LOG_INFO_FORMAT(fmt) "[%s:%d] - " fmt

// Information line, module "driver": "[func:line] - text".
#define LOG_INFO(fmt, ...) \
    vxlog_format(VXLOG_LEVEL_INFO, "driver", LOG_INFO_FORMAT(fmt), __FUNCTION__, __LINE__, ##__VA_ARGS__)

// Error line, module "driver_error": "[func:line] [0x0190003e] - text".
#define LOG_ERROR(fmt, ...)                                                                                \
    vxlog_format(VXLOG_LEVEL_ERROR, "driver_error", "[%s:%d] [0x0190003e] - " fmt, __FUNCTION__, __LINE__, \
                 ##__VA_ARGS__)

// An information line whose format is a value (a log text kept as data, made
// with LOG_INFO_FORMAT) rather than a literal. The compiler cannot check such
// a format against its arguments: each value must take the arguments its
// callers pass.
#define LOG_INFO_WITH(func, format, ...) vxlog_format(VXLOG_LEVEL_INFO, "driver", format, func, __LINE__, ##__VA_ARGS__)

// The same lines under an explicit function name.
#define LOG_INFO_AS(func, fmt, ...) LOG_INFO_WITH(func, LOG_INFO_FORMAT(fmt), ##__VA_ARGS__)
#define LOG_ERROR_AS(func, fmt, ...) \
    vxlog_format(VXLOG_LEVEL_ERROR, "driver_error", "[%s:%d] [0x0190003e] - " fmt, func, __LINE__, ##__VA_ARGS__)

#endif
