/*
 * Interface types of a device plugin, as a host sees them: scalar types,
 * callback types, the time record, the error codes (DEV_ERR_*, from
 * dev/DEV_Errors.h), and the five operation tables that QueryInterface hands
 * out ("Device.IConnect", "Device.IConfig", "Device.IControl",
 * "Device.IStatus", "Device.IManage").
 *
 * Plain C: a C or a C++ host calls every entry point through these tables
 * without a cast. The plugin defines its own tables from these declarations.
 */
#ifndef DEV_TYPES_H
#define DEV_TYPES_H

#include <stdint.h>

#include "dev/DEV_Errors.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t DEV_INT;
typedef uint32_t DEV_UINT;
typedef char DEV_CHAR;
typedef char* DEV_STR;
typedef void* DEV_HANDLE;

/* Interface keys. */
#define DEV_IKEY_CONNECT "Device.IConnect"
#define DEV_IKEY_CONFIG "Device.IConfig"
#define DEV_IKEY_CONTROL "Device.IControl"
#define DEV_IKEY_STATUS "Device.IStatus"
#define DEV_IKEY_MANAGE "Device.IManage"

/* Connection status reported through DevConnStatusCallBack. */
#define DEV_CONN_CLOSED 5
/* Values GetConnectStatus writes. */
#define DEV_CONN_STATUS_LOGGED_IN 0
#define DEV_CONN_STATUS_NOT_LOGGED_IN 1

/* Status buffers (GetStatus, the connection-status text) hold this many characters. */
#define DEV_STATUS_INFO_SIZE 512

/* Time record of the management interface. */
typedef struct tagDEV_TIME {
    DEV_INT tm_usec;
    DEV_INT tm_sec;
    DEV_INT tm_min;
    DEV_INT tm_hour;
    DEV_INT tm_mday;
    DEV_INT tm_mon;
    DEV_INT tm_year;
    DEV_INT tm_wday;
    DEV_INT tm_isdst;
    DEV_INT tm_gmtoff;
} DEV_TIME, *LPDEV_TIME;

/* One registered host callback. */
typedef struct tagDEVPLUS_CALLBACK_INFO {
    void* pFunc;
    void* pUserData;
} DEVPLUS_CALLBACK_INFO;

/* Records of the host's interface definition that this plugin only passes on. */
typedef struct tagResInfo {
    char szResId[64];
    DEV_INT nResType;
} tagResInfo;

typedef struct tagControlInfo {
    DEV_INT nControlType;
    DEV_INT nControlValue;
    char szExtInfo[256];
} tagControlInfo;

typedef struct tagDevResInfo {
    char szResId[64];
    char szResName[128];
    DEV_INT nResType;
} tagDevResInfo;

typedef struct tagDeviceInfo {
    char szPhysicalId[64];
    char szDevType[32];
    char szIp[64];
    DEV_INT nPort;
} tagDeviceInfo;

/* The callback types and the operation tables keep their hand-made layout. */
/* clang-format off */
/* Callbacks. */
typedef void (*DevConnStatusCallBack)(DEV_HANDLE hDevice, DEV_INT nStatus, DEV_CHAR* szInfo, void* pUserData);
typedef void (*DevStatusCallBack)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nStatusType,
                                  DEV_INT nStatusValue, DEV_STR szStatusInfo, void* pUserData);
typedef void (*WorkStatusCallBack)(DEV_HANDLE hDevice, DEV_STR szStatusXml, void* pUserData);
typedef DEV_INT (*DevConfigCallBack)(DEV_HANDLE hDevice, const char* szConfig, void* pUserData);
typedef int (*QueryDevResInfoCallBack)(DEV_HANDLE hDevice, char* szPhysicalId, tagDevResInfo* pResInfo,
                                       int* pCount, void* pUserData);
typedef void (*DevRegisterCallBack)(DEV_HANDLE hDevice, tagDeviceInfo stDeviceInfo, void* pUserData);
typedef int (*DevLogCallBack)(DEV_HANDLE hDevice, const char* szLog, void* pUserData);
typedef void (*DevUpgradeCallBack)(DEV_HANDLE hUpgrade, int nProgress, void* pUserData);

/* "Device.IConnect" */
typedef struct DEV_CONNECT_INTF {
    DEV_INT (*SetConnStatusCallBack)(DEV_HANDLE hDevice, DevConnStatusCallBack pfun, void* pUserData);
    DEV_INT (*Connect)(DEV_HANDLE hDevice, DEV_STR szURL);
    DEV_INT (*DisConnect)(DEV_HANDLE hDevice);
    DEV_INT (*GetConnectStatus)(DEV_HANDLE hDevice, DEV_INT* nConnStatus, DEV_CHAR* szErrorInfo);
    DEV_INT (*SetDevRegisterCallBack)(DEV_HANDLE hDevice, DEV_STR szInfo, DevRegisterCallBack pfun,
                                      void* pUserData);
} DEV_CONNECT_INTF;

/* "Device.IConfig" */
typedef struct DEV_CONFIG_INTF {
    DEV_INT (*GetRemoteConfig)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_STR szConfigXml,
                               DEV_UINT* nInOutBufferSize);
    DEV_INT (*SetRemoteConfig)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml,
                               DEV_UINT nInBufferSize);
    DEV_INT (*SetOSDConfig)(DEV_HANDLE hDevice, DEV_STR szText1, DEV_STR szText2, DEV_INT nValue1,
                            DEV_INT nValue2);
    DEV_INT (*GetDevLog)(DEV_HANDLE hDevice, DEV_STR szText1, DEV_STR szText2, DEV_INT* pValue,
                         DevLogCallBack pfun, void* pUserData);
    DEV_INT (*SetDevConfigCallBack)(DEV_HANDLE hDevice, DevConfigCallBack pFun, void* pUserData);
    DEV_INT (*SetQueryDevResInfoCallBack)(DEV_HANDLE hDevice, QueryDevResInfoCallBack pfun, void* pUserData);
    DEV_INT (*SetRemoteConfigWithRslt)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml,
                                       DEV_INT nInBufferSize, DEV_UINT nSerialNum, char* szSetRsltBuff,
                                       DEV_INT nBuffSize, DEV_INT* pRsltDescLength);
} DEV_CONFIG_INTF;

/* "Device.IControl" */
typedef struct DEV_CONTROL_INTF {
    DEV_INT (*DoControl)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nControlType, DEV_INT nControlValue,
                         const char* pExtInfo);
    DEV_INT (*CheckControl)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nStatusType,
                            DEV_INT* pStatusValue, DEV_CHAR* szStatusInfo);
    DEV_INT (*DoControlEx)(DEV_HANDLE hDevice, tagResInfo* pResInfo, int nValue, tagControlInfo stControlInfo,
                           int64_t* pResult, char* szText);
} DEV_CONTROL_INTF;

/* "Device.IStatus" */
typedef struct DEV_STATUS_INTF {
    DEV_INT (*SetStatusCallBack)(DEV_HANDLE hDevice, DevStatusCallBack pfun, void* pUserData);
    DEV_INT (*GetStatus)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT* pStatusValue,
                         DEV_CHAR* szStatusInfo);
    DEV_INT (*SetStatus)(DEV_HANDLE hDevice, DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT nStatusValue);
    DEV_INT (*SetWorkStatusCallBack)(DEV_HANDLE hDevice, WorkStatusCallBack pFun, void* pUserData);
    DEV_INT (*GetWorkStatus)(DEV_HANDLE hDevice, DEV_STR szStatusXml, DEV_INT nXmlSize);
} DEV_STATUS_INTF;

/* "Device.IManage" */
typedef struct DEV_MANAGE_INTF {
    DEV_INT (*GetDevTime)(DEV_HANDLE hDevice, LPDEV_TIME lptime);
    DEV_INT (*SetDevTime)(DEV_HANDLE hDevice, DEV_TIME ttime);
    DEV_INT (*Restart)(DEV_HANDLE hDevice);
    DEV_INT (*StartUpgrade)(DEV_HANDLE hDevice, DEV_STR szFile, DevUpgradeCallBack pfun, void* pUserData,
                            DEV_HANDLE* phUpgrade);
    DEV_INT (*StopUpgrade)(DEV_HANDLE hUpgrade);
} DEV_MANAGE_INTF;
/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif
