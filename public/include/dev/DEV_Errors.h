/*
 * The error codes an interface operation returns (0 is success), each with
 * its name and the text of the error line the plugin logs with it:
 *
 *   [function:line] [0x0190003e] - [errorcode=0x82000005] Plugin: handle is null
 *
 * One list, DEV_ERROR_LIST(X), with one X(NAME, CODE, TEXT) per code in code
 * order; the names below and the plugin's table of texts are both made from
 * it. A host may expand it too, for instance for a text lookup of its own:
 *
 *   #define TEXT_CASE(name, code, text) case name: return text;
 *   switch (result) { DEV_ERROR_LIST(TEXT_CASE) default: return ""; }
 *
 * Plain C; included by dev/DEV_Types.h.
 */
#ifndef DEV_ERRORS_H
#define DEV_ERRORS_H

#define DEV_ERROR_LIST(X)                                                                     \
    X(DEV_ERR_INIT_FAILED, 0x82000001, "Plugin: init failed")                                 \
    X(DEV_ERR_NOT_INIT, 0x82000002, "Plugin: have not init yet")                              \
    X(DEV_ERR_NOT_SUPPORT, 0x82000003, "Plugin: interface not support")                       \
    X(DEV_ERR_NEW_MEMORY, 0x82000004, "Plugin: new memory failed")                            \
    X(DEV_ERR_NULL_HANDLE, 0x82000005, "Plugin: handle is null")                              \
    X(DEV_ERR_NULL_PARAM, 0x82000006, "Plugin: the param is null")                            \
    X(DEV_ERR_PARAM_FORMAT, 0x82000007, "Plugin: param's format is wrong")                    \
    X(DEV_ERR_LOGIN_FAILED, 0x82000008, "Plugin: login device failed")                        \
    X(DEV_ERR_NOT_LOGIN, 0x82000009, "Plugin: have not login yet")                            \
    X(DEV_ERR_GET_TIME_FAILED, 0x8200000a, "Plugin: get device time failed")                  \
    X(DEV_ERR_SET_TIME_FAILED, 0x8200000b, "Plugin: set device time failed")                  \
    X(DEV_ERR_REBOOT_FAILED, 0x8200000c, "Plugin: reboot device failed")                      \
    X(DEV_ERR_START_UPGRADE_FAILED, 0x8200000d, "Plugin: start upgrade dev failed")           \
    X(DEV_ERR_STOP_UPGRADE_FAILED, 0x8200000e, "Plugin: stop upgrade dev failed")             \
    X(DEV_ERR_GET_RES_INFO_FAILED, 0x8200000f, "Plugin: get resource info failed")            \
    X(DEV_ERR_SET_RES_INFO_FAILED, 0x82000010, "Plugin: set resource info failed")            \
    X(DEV_ERR_GET_WORK_STATUS_FAILED, 0x82000011, "Plugin: get work status failed")           \
    X(DEV_ERR_SET_WORK_STATUS_FAILED, 0x82000012, "Plugin: set work status failed")           \
    X(DEV_ERR_CONTROL_PTZ_FAILED, 0x82000013, "Plugin: control ptz failed")                   \
    X(DEV_ERR_SET_EVENT_CALLBACK_FAILED, 0x82000015, "Plugin: set event callback failed")     \
    X(DEV_ERR_GET_UPGRADE_PROGRESS_FAILED, 0x82000016, "Plugin: get upgrade progress failed") \
    X(DEV_ERR_DO_CONTROL_FAILED, 0x82000017, "Plugin: do control device failed")              \
    X(DEV_ERR_CAPTURE_PICTURE_FAILED, 0x82000018, "Plugin: capture picture failed.")          \
    X(DEV_ERR_START_VOICE_FAILED, 0x82000019, "Plugin: start voice failed.")                  \
    X(DEV_ERR_SEND_VOICE_FAILED, 0x8200001a, "Plugin: send voice failed.")                    \
    X(DEV_ERR_STOP_VOICE_FAILED, 0x8200001b, "Plugin: stop voice failed.")                    \
    X(DEV_ERR_START_SERIAL_FAILED, 0x8200001c, "Plugin: start serialchan failed.")            \
    X(DEV_ERR_SEND_SERIAL_FAILED, 0x8200001d, "Plugin: send serialdata failed.")              \
    X(DEV_ERR_STOP_SERIAL_FAILED, 0x8200001e, "Plugin: stop serialchan failed.")              \
    X(DEV_ERR_WORK_STATUS_FAILED, 0x8200001f, "Plugin: getworkstatusfailed.")                 \
    X(DEV_ERR_BUILD_XML_FAILED, 0x82000020, "Plugin: build XML failed.")                      \
    X(DEV_ERR_PARSE_XML_FAILED, 0x82000021, "Plugin: parse XML failed")                       \
    X(DEV_ERR_GET_CONFIG_FAILED, 0x82000022, "Plugin: get device config failed")              \
    X(DEV_ERR_SET_CONFIG_FAILED, 0x82000023, "Plugin: set device config failed")              \
    X(DEV_ERR_BUFFER_TOO_SMALL, 0x82000024, "Plugin: buffer input is not enough")             \
    X(DEV_ERR_SEARCH_STARTED, 0x82000025, "Plugin: have do start search before")              \
    X(DEV_ERR_ALLOC_RESOURCE, 0x82000026, "Plugin: alloc resource error")                     \
    X(DEV_ERR_VXDP_NOT_STARTED, 0x82000027, "Plugin: vxdp have not start yet")                \
    X(DEV_ERR_NO_ADAPTER, 0x82000028, "Plugin: not adapter")                                  \
    X(DEV_ERR_GET_ADAPTER_FAILED, 0x82000029, "Plugin: get adapter failed")                   \
    X(DEV_ERR_OPEN_ADAPTER_FAILED, 0x8200002a, "Plugin: open adapter failed")                 \
    X(DEV_ERR_SEND_DATA_FAILED, 0x8200002b, "Plugin: send data failed")                       \
    X(DEV_ERR_SYSTEM_CALL, 0x8200002c, "Plugin: call system interface failed")                \
    X(DEV_ERR_DENIED_OR_TIMEOUT, 0x8200002d, "Plugin: dev deny or time out")                  \
    X(DEV_ERR_NPF_INSTALL_FAILED, 0x8200002e, "Plugin: NPF install failed")                   \
    X(DEV_ERR_GET_BASEINFO_FAILED, 0x8200002f, "Plugin: get dev baseinfo failed")             \
    X(DEV_ERR_GET_TIME_TONE_FAILED, 0x82000030, "Plugin: get time tone failed")               \
    X(DEV_ERR_SET_TIME_TONE_FAILED, 0x82000031, "Plugin: set time tone failed")               \
    X(DEV_ERR_GET_ZONE_DST_FAILED, 0x82000032, "Plugin: get zoneanddst failed")               \
    X(DEV_ERR_SET_ZONE_DST_FAILED, 0x82000033, "Plugin: set zoneanddst failed")

/* The codes by name. They are DEV_INT values (a DEV_INT is 32 bits, so the
   codes are negative numbers); an enumeration, as C has no other way to make
   named constants from a list. */
#define DEV_ERROR_ENUMERATOR(name, code, text) name = (int)(code),
enum DEV_ERROR_CODE { DEV_ERROR_LIST(DEV_ERROR_ENUMERATOR) };
#undef DEV_ERROR_ENUMERATOR

#endif
