// The device object of one network LED text screen.
//
// Host calls arrive through the five facades; a flush thread of its own drains
// the display queue to the screen while the device is connected.
#ifndef TARVEL_DEVICE_H
#define TARVEL_DEVICE_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DevPlus/DevPlus_Base.h"
#include "DevPlus/DevPlus_Config.h"
#include "DevPlus/DevPlus_Connect.h"
#include "DevPlus/DevPlus_Control.h"
#include "DevPlus/DevPlus_Manage.h"
#include "DevPlus/DevPlus_Status.h"
#include "DevPlus/DevPlus_Utils.h"
#include "Tarvel/DocumentParser.h"
#include "Tarvel/FrameLimits.h"
#include "Tarvel/FramePlan.h"
#include "Tarvel/Generation.h"
#include "Tarvel/LedConfigDef.h"
#include "vxpr.h"

class ScreenLink;

// The port every frame goes to (FrameLimits.h), under its older name.
#define TARVEL_SCREEN_PORT (FrameLimits::kScreenPort)

// True when every checked member of the time record lies in its range.
bool PluginTimeRight(const DEV_TIME* pTime);

// A copy of what a device holds, taken at one moment, for those who watch it.
struct TarvelDeviceState {
    bool bIsLogin;      // logged in
    bool bFlushThread;  // a flush thread is started and not yet waited for
    std::string strDevIp;
    VXPR_INT32 iPort;
    VXPR_INT32 iWidth;
    VXPR_INT32 iHeight;
    std::string strProtoType;
    size_t uiQueued;  // documents in the display queue
};

class CTarvelDevice : public CDevBase,
                      public CDevConnect,
                      public CDevConfig,
                      public CDevControl,
                      public CDevStatus,
                      public CDevManage {
public:
    CTarvelDevice();
    ~CTarvelDevice() override;
    CTarvelDevice(const CTarvelDevice&) = delete;
    CTarvelDevice& operator=(const CTarvelDevice&) = delete;

    // "Device.IConnect" (TarvelDevice_Connect.cpp)
    DEV_INT SetConnStatusCallBack(DevConnStatusCallBack pfun, void* pUserData) override;
    DEV_INT Connect(DEV_STR szURL) override;
    DEV_INT DisConnect() override;
    DEV_INT GetConnectStatus(DEV_INT* nConnStatus, DEV_CHAR* szErrorInfo) override;

    // "Device.IControl" (TarvelDevice_Status.cpp)
    DEV_INT DoControl(DEV_CHAR* szPhysicalId, DEV_INT nControlType, DEV_INT nControlValue,
                      const char* pExtInfo) override;
    DEV_INT CheckControl(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT* pStatusValue,
                         DEV_CHAR* szStatusInfo) override;

    // "Device.IConfig" (TarvelDevice_Intake.cpp; the constant ones in TarvelDevice_Status.cpp)
    DEV_INT GetRemoteConfig(DEV_CHAR* szPhysicalId, DEV_STR szConfigXml, DEV_UINT* nInOutBufferSize) override;
    DEV_INT SetRemoteConfig(DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml, DEV_UINT nInBufferSize) override;
    DEV_INT SetRemoteConfigWithRslt(DEV_CHAR* szPhysicalId, const DEV_STR szConfigXml, DEV_INT nInBufferSize,
                                    DEV_UINT nSerialNum, char* szSetRsltBuff, DEV_INT nBuffSize,
                                    DEV_INT* pRsltDescLength) override;
    DEV_INT SetDevConfigCallBack(DevConfigCallBack pFun, void* pUserData) override;

    // "Device.IStatus" (TarvelDevice_Status.cpp)
    DEV_INT SetStatusCallBack(DevStatusCallBack pfun, void* pUserData) override;
    DEV_INT GetStatus(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT* pStatusValue,
                      DEV_CHAR* szStatusInfo) override;
    DEV_INT SetStatus(DEV_CHAR* szPhysicalId, DEV_INT nStatusType, DEV_INT nStatusValue) override;
    DEV_INT SetWorkStatusCallBack(WorkStatusCallBack pFun, void* pUserData) override;
    DEV_INT GetWorkStatus(DEV_STR szStatusXml, DEV_INT nXmlSize) override;

    // "Device.IManage" (TarvelDevice_Time.cpp)
    DEV_INT GetDevTime(LPDEV_TIME lptime) override;
    DEV_INT SetDevTime(DEV_TIME ttime) override;
    DEV_INT Restart() override;

    // Display queue (TarvelDevice.cpp): each entry a document's lines with
    // its frame plan. A document without lines is not queued; a queued one
    // wakes the flush thread.
    void PushVector(const QueuedDocument& doc);
    void PushVector(QueuedDocument&& doc);
    // Replaces doc by the oldest queued document and removes it; false when
    // the queue is empty.
    bool PopVector(QueuedDocument& doc);
    // One flush thread's own record: the device, the address it sends to (as
    // its Connect found it) and its run flag, so that a thread still ending
    // its last batch after a DisConnect is told apart from one a later Connect
    // started.
    struct FlushRun {
        CTarvelDevice* pDevice = nullptr;
        std::string strDevIp;
        std::atomic<bool> bRun{true};
        VXPR_HANDLE hThread = VXPR_INVALID_HANDLE;
        // Counts up with every Connect: a record's address may be reused by a
        // later one once it is freed, its number never is.
        unsigned long long uiSerial = 0;
    };
    // Blocks until a document is queued or a run flag is cleared; returns at once if either holds.
    void WaitForQueue(const FlushRun& run);
    // A copy of the address, taken under m_lockShowConfig: not for callers that hold it.
    std::string GetDeviceIP() const;
    // A copy of the device's state, taken under both locks: not for callers
    // that hold either, and it waits for a Connect, DisConnect or GetStatus
    // under way.
    TarvelDeviceState Snapshot() const;

    // Where the senders' frames go (ScreenLink.h). Null restores the network;
    // the link must outlive its use by this device.
    void SetScreenLink(ScreenLink* pLink);

    // Connection string (TarvelDevice_Connect.cpp).
    DEV_INT ParseUrlParam(DEV_STR szURL);

    // Protocol type from ".//LEDTypeConfig.xml" (TarvelDevice_LocalXml.cpp). Caller holds m_lockShowConfig.
    void LoadLocalXmlInfo();
    // Configuration document to line list (TarvelDevice_ParseConfig.cpp). Caller holds m_lockShowConfig.
    // An allocation failure leaves as std::bad_alloc with the device and vlp unchanged.
    VXPR_INT32 ParseConfig(char* szConfigXml, std::vector<CLineParam>& vlp);
    // The same for the document text[0, len), into its lines and its frame plan.
    VXPR_INT32 ParseConfig(const char* text, size_t len, QueuedDocument& doc);

    // Colour and show-mode mapping (TarvelDevice_LineMapping.cpp); no device state.
    static int RGBtoHexColor(int r, int g, int b);
    static int ColorSelect(int& red, int& green, int& blue);
    static VXPR_UINT8 ConverttoTRShowMode(VXPR_UINT8 showmode);
    static VXPR_UINT8 ConverttoTRShowModeT1(VXPR_UINT8 showmode);

    // Flush thread (TarvelDevice_Flush.cpp). The thread's parameter is its FlushRun.
    static VXPR_VOIDPTR FlushLedThread(VXPR_VOIDPTR pThreadParam);
    void FlushLedThreadproc(FlushRun& run);

    // Layout (TarvelDevice_Layout.cpp): Layout.h on the device's screen size, naming its address.
    bool CalcXYPoint(int& x, int& y, int& xx, int& yy, int& iFontSize, LED_PARAM_S stArea);
    bool GetverAlign(CLineParam& lineParam);
    bool FillSpacesAndWrap(int iAreaHeight, int iAreaWidth, int iSize, std::string& strContent);

    // Text senders (TarvelDevice_Send.cpp): one frame for the whole list, laid
    // out for the screen of its document, one exchange through the screen link.
    bool SendTextToLedByNetV5(char* pDeviceIp, std::vector<CLineParam>& lines, const Layout::ScreenSize& screen);
    bool SendTextToLedByNetV6(char* pDeviceIp, std::vector<CLineParam>& lines, const Layout::ScreenSize& screen);

    // One TCP exchange with a screen (TarvelDevice_Network.cpp): the network
    // link's; uses no device state.
    static bool SendByNetwork(char* pDeviceIP, unsigned short ui16Port, unsigned char* pData, int iLenth, int bRecvFlag,
                              int recvlen);

protected:
    // Stops the flush thread and waits until it, and every thread an earlier
    // DisConnect stopped and still waits for, has ended.
    void StopFlushThread();
    // The send of either generation: the lines built into one frame for the
    // screen, handed to the screen link.
    bool SendLines(const Generation& gen, char* pDeviceIp, std::vector<CLineParam>& lines,
                   const Layout::ScreenSize& screen);
    // A queued document through the sender of its plan's generation.
    bool SendQueued(FlushRun& run, QueuedDocument& doc);
    // The send turn (TarvelDevice_Flush.cpp): one flush thread at a time
    // takes a batch and sends it. Taking waits until the turn is free and
    // gives up, false, once the run is stopped, so a stopped thread never
    // waits behind the sends of threads started after it.
    bool TakeSendTurn(const FlushRun& run);
    void GiveSendTurn();
    // The documents still queued.
    size_t QueuedCount() const;

    mutable VXPR_Mutex m_lockShowConfig;          // guards m_vvlp, m_iWidth/m_iHeight writes, m_strProtoType;
                                                  // m_strDevIp changes under it (GetDeviceIP reads under it)
    mutable VXPR_Mutex m_lockConnection;          // guards the flush threads' records, the address and the port;
                                                  // taken first, never held across a wait for the network or a thread
    std::list<std::unique_ptr<FlushRun>> m_runs;  // the flush threads not yet waited for, the current one last
    FlushRun* m_pRun = nullptr;                   // the current one, if any
    unsigned long long m_uiRunSerial = 0;         // the number of the last run started
    std::condition_variable_any m_cvRunEnded;     // on m_lockConnection: a flush thread waited for
    std::mutex m_lockSend;                        // guards m_bSending; held for no wait
    std::condition_variable m_cvSend;             // on m_lockSend: the send turn given back, or the run flags cleared
    bool m_bSending = false;                      // a flush thread has the send turn: from taking a batch to
                                                  // the end of its send
    std::vector<CLineParam> m_vlp;                // never filled; its size is logged
    std::deque<QueuedDocument> m_vvlp;            // the display queue, oldest first
    std::condition_variable_any m_cvQueue;        // on m_lockShowConfig: a push, or the run flags cleared
    CDevConnectString m_connStr;
    LED_PARAM_S m_stLedParam;
    VXPR_HANDLE m_hFrushThread;  // VXPR_INVALID_HANDLE while no thread runs
    std::atomic<bool> m_bThreadStart;
    std::atomic<bool> m_bIsLogin;
    std::string m_strDevIp;
    VXPR_INT32 m_iPort;
    std::string m_strDevType;
    std::atomic<VXPR_INT32> m_iWidth;
    std::atomic<VXPR_INT32> m_iHeight;
    std::string m_strProtoType;
    std::atomic<ScreenLink*> m_pLink;  // where the senders' frames go
    DocumentRoom m_intakeRoom;         // what ParseConfig reads documents in; under m_lockShowConfig
};

#endif
