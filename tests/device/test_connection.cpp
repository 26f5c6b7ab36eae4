// Connect, DisConnect and the connection string of a display device.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "device_helpers.h"
#include "log_capture.h"

namespace {

struct UrlCase {
    const char* url;  // null for a null text
    DEV_INT parse;    // ParseUrlParam's result
    const char* ip;   // address afterwards
    VXPR_INT32 port;  // port afterwards
};

// googletest finds this by argument-dependent lookup and uses it to print a failing row. The null
// row needs its own text because streaming a null char pointer is undefined.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << (c.url != nullptr ? c.url : "(null)"); }

class ConnectionString : public ::testing::TestWithParam<UrlCase> {};

// Runs each row on two separate devices: first through ParseUrlParam alone, to see the address and
// port it leaves, then through Connect, to see how the parser's result turns into a login or a
// refusal.
TEST_P(ConnectionString, ParseAndConnect) {
    const UrlCase& c = GetParam();
    std::vector<char> url;
    // The length plus one takes the terminating zero along, so the calls get a writable,
    // terminated copy instead of the literal.
    if (c.url != nullptr) url.assign(c.url, c.url + strlen(c.url) + 1);
    DEV_STR text = c.url != nullptr ? url.data() : nullptr;
    {
        CTarvelDevice dev;
        EXPECT_EQ(dev.ParseUrlParam(text), c.parse);
        EXPECT_EQ(dev.GetDeviceIP(), c.ip);
        EXPECT_EQ(dev.Snapshot().iPort, c.port);
    }
    // Connect answers any refusal of the string with 0x82000006 and stays idle.
    CTarvelDevice dev;
    // Opened after the block above, so the parser lines counted below come from Connect's own
    // call.
    host::LogCapture log;
    DEV_INT r = dev.Connect(text);
    if (c.parse == 0) {
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(dev.Snapshot().bIsLogin);
        EXPECT_EQ(dev.DisConnect(), 0);
    } else {
        EXPECT_EQ(r, DEV_ERR_NULL_PARAM);
        EXPECT_FALSE(dev.Snapshot().bIsLogin);
        EXPECT_FALSE(dev.Snapshot().bFlushThread);
        char parseLine[64];
        // Connect's result no longer tells which check failed, but the parser's log line still
        // carries its own code as eight hex digits.
        snprintf(parseLine, sizeof parseLine, "[errorcode=0x%08x]", static_cast<unsigned>(c.parse));
        EXPECT_EQ(log.Matching("[ParseUrlParam:").size(), c.url != nullptr ? 2u : 1u);
        EXPECT_TRUE(log.Contains(parseLine));
        // For the null text the parser reports the same code 0x82000006, so finding the code is
        // not enough. The line must also begin with the Connect tag, which rfind with position 0
        // tests.
        bool connectLine = false;
        for (const host::LogLine& l : log.Matching("[errorcode=0x82000006] Plugin: the param is null"))
            connectLine = connectLine || l.text.rfind("[Connect:", 0) == 0;
        EXPECT_TRUE(connectLine);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionString,
    ::testing::Values(
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.1;Port=502;", 0, "127.0.7.1", 502},
        UrlCase{"connect=TCP/IP;target=127.0.7.2;port=10000;", 0, "127.0.7.2", 10000},
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.3;Port=abc;", 0, "127.0.7.3", 0},
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.4;Port=70000;", 0, "127.0.7.4", 70000},
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.5;Port= 42x;", 0, "127.0.7.5", 42},
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.6;Port=99999999999999999999;", 0, "127.0.7.6", INT_MAX},
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.7;Port=-99999999999;", 0, "127.0.7.7", INT_MIN},
        UrlCase{nullptr, DEV_ERR_NULL_PARAM, "", 10000},
        UrlCase{"CONNECT=tcp/ip;Target=127.0.7.8;Port=1;", DEV_ERR_PARAM_FORMAT, "", 10000},
        UrlCase{"Target=127.0.7.8;Port=1;", DEV_ERR_PARAM_FORMAT, "", 10000},
        UrlCase{"CONNECT=TCP/IP;Port=1;", DEV_ERR_LOGIN_FAILED, "", 10000},
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.9;", DEV_ERR_LOGIN_FAILED, "127.0.7.9", 10000},
        UrlCase{"CONNECT=TCP/IP;Target=127.0.7.9;Port=;", DEV_ERR_LOGIN_FAILED, "127.0.7.9", 10000}));
// clang-format on

struct Notice {
    // What OnStatus saw last, and how often it was called. The status starts at -1 so that an
    // untouched record differs from the expected 5.
    int calls = 0;
    DEV_INT status = -1;
    std::vector<char> info;
    DEV_HANDLE handle = nullptr;
};

// The user pointer must be the Notice given at registration. Copies the full DEV_STATUS_INFO_SIZE
// bytes rather than a string, so that a test can also check what follows the text.
void OnStatus(DEV_HANDLE h, DEV_INT status, DEV_CHAR* info, void* user) {
    Notice* n = static_cast<Notice*>(user);
    ++n->calls;
    n->status = status;
    n->handle = h;
    n->info.assign(info, info + DEV_STATUS_INFO_SIZE);
}

// Follows one device from idle to connected and back, with a second Connect in between that must
// change nothing.
TEST(Connection, StateAcrossConnectAndDisConnect) {
    CTarvelDevice dev;
    Notice notice;
    ASSERT_EQ(dev.SetConnStatusCallBack(OnStatus, &notice), 0);
    DEV_INT state = -1;
    EXPECT_EQ(dev.GetConnectStatus(&state, nullptr), 0);
    // The state is 1 while idle and 0 while connected. It is separate from the call's own result,
    // which is 0 in both cases.
    EXPECT_EQ(state, 1);

    char url[] = "CONNECT=TCP/IP;Target=127.0.7.20;Port=502;";
    ASSERT_EQ(dev.Connect(url), 0);
    EXPECT_EQ(dev.GetConnectStatus(&state, nullptr), 0);
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(dev.Snapshot().bFlushThread);

    host::LogCapture log;
    char other[] = "CONNECT=TCP/IP;Target=127.0.7.21;Port=503;";
    EXPECT_EQ(dev.Connect(other), 0);
    EXPECT_TRUE(log.Contains("] - Device has logined"));
    EXPECT_EQ(dev.GetDeviceIP(), "127.0.7.20");
    EXPECT_EQ(dev.Snapshot().iPort, 502);

    EXPECT_EQ(dev.DisConnect(), 0);
    EXPECT_EQ(dev.GetConnectStatus(&state, nullptr), 0);
    EXPECT_EQ(state, 1);
    // Checked as soon as DisConnect returns, so the flush thread must have ended and logged its
    // last line by then.
    EXPECT_FALSE(dev.Snapshot().bFlushThread);
    EXPECT_TRUE(log.Contains("] - Device[127.0.7.20] Flush led thread end."));
    EXPECT_TRUE(log.Contains("] - Device DisConnect suc."));

    // One call over the whole sequence: neither Connect reports through the callback, only
    // DisConnect does.
    ASSERT_EQ(notice.calls, 1);
    EXPECT_EQ(notice.status, 5);
    EXPECT_EQ(notice.handle, static_cast<CDevBase*>(&dev));
    // The info buffer is compared to its end: the 11 characters of CONN_CLOSED, then nothing but
    // zeros.
    std::vector<char> expected(DEV_STATUS_INFO_SIZE, '\0');
    memcpy(expected.data(), "CONN_CLOSED", 11);
    EXPECT_EQ(notice.info, expected);
}

// A device that never connected still notifies its callback and answers 0, so a notice does not
// prove that there was a connection.
TEST(Connection, DisConnectWhileIdleNotifiesAndSucceeds) {
    CTarvelDevice dev;
    Notice notice;
    dev.SetConnStatusCallBack(OnStatus, &notice);
    EXPECT_EQ(dev.DisConnect(), 0);
    EXPECT_EQ(notice.calls, 1);
    DEV_INT state = -1;
    EXPECT_EQ(dev.GetConnectStatus(&state, nullptr), 0);
    EXPECT_EQ(state, 1);
}

// After a DisConnect the next Connect does take over the new address, unlike a Connect on a device
// that is still logged in.
TEST(Connection, ReconnectStartsAFreshThread) {
    CTarvelDevice dev;
    char first[] = "CONNECT=TCP/IP;Target=127.0.7.22;Port=1;";
    char second[] = "CONNECT=TCP/IP;Target=127.0.7.23;Port=2;";
    ASSERT_EQ(dev.Connect(first), 0);
    ASSERT_EQ(dev.DisConnect(), 0);
    ASSERT_EQ(dev.Connect(second), 0);
    EXPECT_EQ(dev.GetDeviceIP(), "127.0.7.23");
    EXPECT_TRUE(dev.Snapshot().bIsLogin);
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST(Connection, NullStatusPointer) {
    CTarvelDevice dev;
    host::LogCapture log;
    EXPECT_EQ(dev.GetConnectStatus(nullptr, nullptr), DEV_ERR_NULL_PARAM);
    EXPECT_TRUE(log.Contains("[errorcode=0x82000006]"));
}

// The destructor ends the flush thread by itself but, unlike DisConnect, neither calls the
// callback nor logs the disconnect line. An owner who needs the notice must call DisConnect first.
TEST(Connection, DestroyingAConnectedDeviceEndsItsThreadSilently) {
    host::LogCapture log;
    Notice notice;
    // On the heap so that the device can be destroyed while the log and the notice still exist to
    // be checked.
    CTarvelDevice* dev = new CTarvelDevice();
    dev->SetConnStatusCallBack(OnStatus, &notice);
    char url[] = "CONNECT=TCP/IP;Target=127.0.7.24;Port=1;";
    ASSERT_EQ(dev->Connect(url), 0);
    delete dev;
    EXPECT_TRUE(log.Contains("] - Device[127.0.7.24] Flush led thread end."));
    EXPECT_EQ(notice.calls, 0);
    EXPECT_FALSE(log.Contains("Device DisConnect suc."));
}

}  // namespace
