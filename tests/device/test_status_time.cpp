// Status probe, time checks and the operations with a fixed answer.
#include <gtest/gtest.h>

#include <cstring>

#include "device_helpers.h"
#include "log_capture.h"
#include "loopback_listener.h"

namespace {

// Compared as whole strings, so a change of key order or spacing in the reply fails the tests.
const char kReachable[] = "{\"code\":\"0\",\"data\":{\"deviceTypeCode\":\"screen\"}}";
const char kUnreachable[] = "{\"code\":\"0x0190004a\"}";

// Returns GetStatus's reply as a string. The buffer is filled with Z first, so the terminating
// zero found below must have been written by the call. The value argument has to keep its 1234.
std::string StatusOf(CTarvelDevice& dev) {
    char reply[DEV_STATUS_INFO_SIZE];
    memset(reply, 'Z', sizeof reply);
    DEV_INT value = 1234;
    EXPECT_EQ(dev.GetStatus(nullptr, 0, &value, reply), 0);
    EXPECT_EQ(value, 1234);  // not written
    EXPECT_NE(memchr(reply, '\0', sizeof reply), nullptr);
    return reply;
}

TEST(Status, ListeningScreenIsReachable) {
    // Port 0 lets the system pick a free port, so the device is given the number read back from
    // the listener.
    LoopbackListener screen("127.0.7.30", 0);
    ASSERT_TRUE(screen.Ok());
    CTarvelDevice dev;
    Place(dev, "127.0.7.30", screen.Port());
    EXPECT_EQ(StatusOf(dev), kReachable);
    EXPECT_EQ(strlen(kReachable), 47u);
}

// The parser keeps ports above 65535 as they are, and the probe uses the low 16 bits. With a
// listener on 40000 the device holds 236608, which is 3 * 65536 + 40000, and still reaches it.
TEST(Status, LargePortIsProbedAtItsLow16Bits) {
    LoopbackListener screen("127.0.7.31", 0);
    ASSERT_TRUE(screen.Ok());
    CTarvelDevice dev;
    Place(dev, "127.0.7.31", 65536 * 3 + screen.Port());
    EXPECT_EQ(StatusOf(dev), kReachable);
}

TEST(Status, UnreachableScreens) {
    // Nothing listens on the discard port here. A connection string without
    // an address leaves the device's own empty one and its port 10000.
    struct Case {
        const char* ip;
        int port;
        // The reply is the same for a refused address and a failed connection. Only the extra log
        // line tells them apart, so its absence is checked as well.
        bool unusable;  // refused before any connection attempt
    } cases[] = {{"127.0.7.32", 9, false}, {"224.0.0.1", 9, true}, {"not an address", 9, true}, {"", 10000, true}};
    for (const Case& c : cases) {
        CTarvelDevice dev;
        if (*c.ip != '\0') Place(dev, c.ip, c.port);
        host::LogCapture log;
        EXPECT_EQ(StatusOf(dev), kUnreachable) << c.ip;
        char line[96];
        // The log carries another code than the reply, 0x0190003e against 0x0190004a, and names
        // the address and port that were tried.
        snprintf(line, sizeof line, "] [0x0190003e] - Device [ip=%s,port=%d] Connect fail.", c.ip, c.port);
        EXPECT_TRUE(log.Contains(line)) << c.ip;
        EXPECT_EQ(log.Contains("addr is unuseful"), c.unusable) << c.ip;
    }
}

// The probe needs neither a login nor a connection string. A device without an address is answered
// as unreachable, not with an error result.
TEST(Status, FreshDeviceProbesTheEmptyAddress) {
    CTarvelDevice dev;
    EXPECT_EQ(StatusOf(dev), kUnreachable);
}

TEST(Status, NullReplyBuffer) {
    CTarvelDevice dev;
    host::LogCapture log;
    EXPECT_EQ(dev.GetStatus(nullptr, 0, nullptr, nullptr), DEV_ERR_NULL_PARAM);
    EXPECT_TRUE(log.Contains("[errorcode=0x82000006]"));
}

// A zeroed record would be refused because the day of the month starts at 1. The other checked
// fields accept 0.
DEV_TIME ValidTime() {
    DEV_TIME t = {};
    t.tm_mday = 15;
    t.tm_year = 126;
    return t;
}

// Each case changes one member of a valid time, so the outcome depends on that member alone.
// Weekday -7 and offset 99999 pass, since these two are not held to a range.
TEST(Time, RangesOfTheTimeRecord) {
    struct Case {
        const char* what;
        // A pointer to member lets the one loop below set whichever field the case names.
        DEV_INT DEV_TIME::*member;
        DEV_INT value;
        bool valid;
    } cases[] = {
        {"hour 23", &DEV_TIME::tm_hour, 23, true},   {"hour 24", &DEV_TIME::tm_hour, 24, false},
        {"mday 0", &DEV_TIME::tm_mday, 0, false},    {"mday 31", &DEV_TIME::tm_mday, 31, true},
        {"mday 32", &DEV_TIME::tm_mday, 32, false},  {"min 60", &DEV_TIME::tm_min, 60, false},
        {"mon 11", &DEV_TIME::tm_mon, 11, true},     {"mon 12", &DEV_TIME::tm_mon, 12, false},
        {"sec -1", &DEV_TIME::tm_sec, -1, false},    {"year -1", &DEV_TIME::tm_year, -1, false},
        {"usec 999", &DEV_TIME::tm_usec, 999, true}, {"usec 1000", &DEV_TIME::tm_usec, 1000, false},
        {"wday -7", &DEV_TIME::tm_wday, -7, true},   {"gmtoff", &DEV_TIME::tm_gmtoff, 99999, true},
    };
    for (const Case& c : cases) {
        DEV_TIME t = ValidTime();
        t.*c.member = c.value;
        EXPECT_EQ(PluginTimeRight(&t), c.valid) << c.what;
    }
}

// Shows which check comes first in each call, and that on a connected device both answer 0 for
// good arguments.
TEST(Time, SetAndGetByLoginState) {
    CTarvelDevice dev;
    DEV_TIME bad = ValidTime();
    bad.tm_mon = 12;
    // Idle: SetDevTime checks the time first, GetDevTime the login first.
    EXPECT_EQ(dev.SetDevTime(bad), DEV_ERR_PARAM_FORMAT);
    EXPECT_EQ(dev.SetDevTime(ValidTime()), DEV_ERR_NOT_LOGIN);
    EXPECT_EQ(dev.GetDevTime(nullptr), DEV_ERR_NOT_LOGIN);

    char url[] = "CONNECT=TCP/IP;Target=127.0.7.33;Port=10000;";
    ASSERT_EQ(dev.Connect(url), 0);  // its thread sends nothing: the queue is empty
    DEV_TIME day31 = ValidTime();
    day31.tm_mon = 3;  // April has 30 days; not checked
    day31.tm_mday = 31;
    EXPECT_EQ(dev.SetDevTime(day31), 0);
    EXPECT_EQ(dev.SetDevTime(bad), DEV_ERR_PARAM_FORMAT);
    // The null pointer is noticed only now: the same call on the idle device stopped at the login
    // check.
    EXPECT_EQ(dev.GetDevTime(nullptr), DEV_ERR_NULL_PARAM);
    DEV_TIME mine = ValidTime();
    mine.tm_gmtoff = 3600;
    // Kept to show that GetDevTime answers 0 without writing to the caller's record, so its
    // success does not mean that a time was read.
    DEV_TIME copy = mine;
    EXPECT_EQ(dev.GetDevTime(&mine), 0);
    EXPECT_EQ(memcmp(&mine, &copy, sizeof mine), 0);
    EXPECT_EQ(dev.DisConnect(), 0);
}

// Runs the same calls on an idle and on a connected device to show that their answers do not
// depend on the login.
TEST(FixedAnswers, InEitherState) {
    for (bool login : {false, true}) {
        CTarvelDevice dev;
        char url[] = "CONNECT=TCP/IP;Target=127.0.7.34;Port=10000;";
        if (login) {
            ASSERT_EQ(dev.Connect(url), 0);
        }
        ASSERT_EQ(login, dev.Snapshot().bIsLogin);
        // Opened after Connect so that its lines do not count. The check for an empty log at the
        // end also needs the flush thread to stay quiet while nothing is queued.
        host::LogCapture log;
        char text[8] = "x";
        DEV_INT value = 0;
        DEV_UINT size = 8;
        EXPECT_EQ(dev.DoControl(text, 1, 1, text), DEV_ERR_NOT_SUPPORT);
        EXPECT_EQ(dev.CheckControl(text, 1, &value, text), DEV_ERR_NOT_SUPPORT);
        EXPECT_EQ(dev.GetRemoteConfig(text, text, &size), DEV_ERR_NOT_SUPPORT);
        EXPECT_EQ(dev.SetRemoteConfigWithRslt(text, text, 1, 1, text, 8, &value), DEV_ERR_NOT_SUPPORT);
        EXPECT_EQ(dev.SetWorkStatusCallBack(nullptr, nullptr), DEV_ERR_NOT_SUPPORT);
        EXPECT_EQ(dev.GetWorkStatus(text, 8), DEV_ERR_NOT_SUPPORT);
        // These answer 0 even on an idle device, so the result does not tell that a screen was
        // reached.
        EXPECT_EQ(dev.SetStatus(text, 1, 1), 0);
        EXPECT_EQ(dev.Restart(), 0);
        EXPECT_EQ(dev.SetDevConfigCallBack(nullptr, nullptr), 0);
        EXPECT_EQ(dev.SetStatusCallBack(nullptr, nullptr), 0);
        EXPECT_TRUE(log.Lines().empty());
        if (login) {
            EXPECT_EQ(dev.DisConnect(), 0);
        }
    }
}

}  // namespace
