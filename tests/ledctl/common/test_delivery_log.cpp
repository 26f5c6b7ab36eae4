// How ledctl reads the plugin's log lines: which lines tell that a document
// carried text, which code rejected it, and the word on each send, counted in
// queue order so that a late word stays with its own document, and told apart
// by the screen address the lines carry when several devices send at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "delivery_log.h"
#include "vxlog.h"
#include "vxlog_hook.h"

namespace {

using std::chrono::milliseconds;

void Info(const std::string& message) { vxlog_format(VXLOG_LEVEL_INFO, "driver", "%s", message.c_str()); }

void Error(const std::string& message) { vxlog_format(VXLOG_LEVEL_ERROR, "driver_error", "%s", message.c_str()); }

class LedctlDeliveryLog : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VXLOG_LEVEL", "OFF", 1);
        vxlog_reconfigure();
    }
    ledctl::DeliveryLog log;
};

TEST_F(LedctlDeliveryLog, MessageBodyDropsBothPrefixes) {
    EXPECT_EQ(ledctl::MessageBody("[Connect:12] - ip = 127.0.0.1"), "ip = 127.0.0.1");
    EXPECT_EQ(ledctl::MessageBody("[SendByNetwork:40] [0x0190003e] - Connect[127.0.0.1:10000] fail."),
              "Connect[127.0.0.1:10000] fail.");
    EXPECT_EQ(ledctl::MessageBody("no prefix - here"), "no prefix - here");
}

TEST_F(LedctlDeliveryLog, TextLinesTellWhetherAnythingWasQueued) {
    EXPECT_FALSE(log.Observe([] {
                        Info("[ParseConfig:147] - Zemble Device[127.0.9.40] current show text is [][]");
                        return 0;
                    })
                     .carriedText);
    EXPECT_TRUE(log.Observe([] {
                       Info("[ParseConfig:147] - Zemble Device[127.0.9.40] current show text is [][]");
                       Info("[ParseConfig:147] - Zemble Device[127.0.9.40] current show text is [A,B][A,B]");
                       return 0;
                   })
                    .carriedText);
}

TEST_F(LedctlDeliveryLog, ParserCodeOfARejection) {
    EXPECT_EQ(
        log.Observe([] {
               Error("[SetRemoteConfig:21] [0x0190003e] - [errorcode=0x82000007] Plugin: param's format is wrong");
               return 0x82000007;
           })
            .parserCode,
        "")
        << "only the parser's own line counts";
    EXPECT_EQ(log.Observe([] {
                     Error("[ParseConfig:288] [0x0190003e] - [errorcode=0x04335017] ");
                     return -1;
                 })
                  .parserCode,
              "0x04335017");
}

// ledctl's own check logs under the parser's name too, outside any handover:
// none of it is kept, however long watch runs, and none of it sways a handover.
TEST_F(LedctlDeliveryLog, ParserLinesOutsideAHandoverAreNotKept) {
    for (int k = 0; k < 100; ++k) {
        Info("[ParseConfig:147] - Zemble Device[] current show text is [A][A]");
        Error("[ParseConfig:288] [0x0190003e] - [errorcode=0x04335385] ");
    }
    EXPECT_EQ(log.Mark(), 0u);
    const ledctl::IntakeResult r = log.Observe([] {
        Info("[ParseConfig:147] - Zemble Device[] current show text is [][]");
        return 0;
    });
    EXPECT_FALSE(r.carriedText);
    EXPECT_EQ(r.parserCode, "");
    EXPECT_EQ(log.Mark(), 0u);
}

TEST_F(LedctlDeliveryLog, WordsAreCountedInQueueOrderWithTheirReasons) {
    const std::string addr = "127.0.9.41";
    EXPECT_EQ(log.WaitForSend(addr, 0, milliseconds(0)).outcome, ledctl::SendOutcome::NoWord);

    Error("[SendByNetwork:40] [0x0190003e] - Connect[127.0.9.41:10000] fail.");
    Error("[SendTextToLedByNetV5:60] [0x0190003e] - send led 127.0.9.41 failed");
    Info("[CalcXYPoint:66] - [WARN] Device[127.0.9.41] param is err. stArea.iLength[13] < iFontSize[16]");
    Info("[SendTextToLedByNetV6:94] - [WARN] Device[127.0.9.41] param is err.");
    Info("[SendTextToLedByNetV6:57] - send led 127.0.9.99success");  // another screen
    Info("[SendTextToLedByNetV6:57] - send led 127.0.9.41success");

    ledctl::SendResult r = log.WaitForSend(addr, 0, milliseconds(0));
    EXPECT_EQ(r.outcome, ledctl::SendOutcome::NotReached);
    EXPECT_EQ(r.detail, "Connect[127.0.9.41:10000] fail.");
    r = log.WaitForSend(addr, 1, milliseconds(0));
    EXPECT_EQ(r.outcome, ledctl::SendOutcome::NotLaidOut);
    EXPECT_EQ(r.detail, "param is err. stArea.iLength[13] < iFontSize[16]");
    r = log.WaitForSend(addr, 2, milliseconds(0));
    EXPECT_EQ(r.outcome, ledctl::SendOutcome::Answered);
    EXPECT_EQ(r.detail, "");
    EXPECT_EQ(log.WaitForSend(addr, 3, milliseconds(0)).outcome, ledctl::SendOutcome::NoWord);
}

TEST_F(LedctlDeliveryLog, AReasonBelongsToItsOwnSend) {
    const std::string addr = "127.0.9.42";
    Error("[RecvData:80] [0x0190003e] - RecvData select fail. err:Success Message:select timeout");
    Error("[SendByNetwork:52] [0x0190003e] - RecvData[127.0.9.42:10000] fail.");
    Error("[SendTextToLedByNetV6:60] [0x0190003e] - send led 127.0.9.42 failed");
    Error("[SendTextToLedByNetV6:60] [0x0190003e] - send led 127.0.9.42 failed");
    EXPECT_EQ(log.WaitForSend(addr, 0, milliseconds(0)).detail, "RecvData[127.0.9.42:10000] fail.");
    EXPECT_EQ(log.WaitForSend(addr, 1, milliseconds(0)).detail, "");
}

TEST_F(LedctlDeliveryLog, WaitEndsWhenTheWordArrives) {
    const std::string addr = "127.0.9.43";
    std::thread later([] {
        std::this_thread::sleep_for(milliseconds(50));
        Info("[SendTextToLedByNetV5:57] - send led 127.0.9.43success");
    });
    const auto start = std::chrono::steady_clock::now();
    const ledctl::SendResult r = log.WaitForSend(addr, 0, std::chrono::seconds(10));
    const auto took = std::chrono::steady_clock::now() - start;
    later.join();
    EXPECT_EQ(r.outcome, ledctl::SendOutcome::Answered);
    EXPECT_LT(took, std::chrono::seconds(5));
}

// The step that failed tells a screen that never got the frame from one that
// got it and did not answer.
TEST_F(LedctlDeliveryLog, TheFailedStepTellsNotReachedFromNoAnswer) {
    const struct {
        const char* step;
        ledctl::SendOutcome outcome;
    } cases[] = {
        {"Connect[127.0.9.44:10000] fail.", ledctl::SendOutcome::NotReached},
        {"SendData[127.0.9.44:10000] fail.", ledctl::SendOutcome::NotReached},
        {"RecvData[127.0.9.44:10000] fail.", ledctl::SendOutcome::NoAnswer},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        Error(std::string("[SendByNetwork:40] [0x0190003e] - ") + c.step);
        Error("[SendTextToLedByNetV6:60] [0x0190003e] - send led 127.0.9.44 failed");
        const ledctl::SendResult r = log.WaitForSend("127.0.9.44", n++, milliseconds(0));
        EXPECT_EQ(r.outcome, c.outcome) << c.step;
        EXPECT_EQ(r.detail, c.step);
    }
}

// Two devices sending at once: each word and each reason goes with the
// address it names, however the lines of the two interleave.
TEST_F(LedctlDeliveryLog, InterleavedScreensKeepTheirOwnWords) {
    Error("[SendByNetwork:52] [0x0190003e] - RecvData[127.0.9.45:10000] fail.");
    Info("[CalcXYPoint:66] - [WARN] Device[127.0.9.46] param is err. iFontSize[0] < 2");
    Error("[SendByNetwork:40] [0x0190003e] - Connect[127.0.9.46:10000] fail.");
    Info("[SendTextToLedByNetV6:94] - [WARN] Device[127.0.9.46] param is err.");
    Error("[SendTextToLedByNetV6:60] [0x0190003e] - send led 127.0.9.45 failed");
    ledctl::SendResult a = log.WaitForSend("127.0.9.45", 0, milliseconds(0));
    ledctl::SendResult b = log.WaitForSend("127.0.9.46", 0, milliseconds(0));
    EXPECT_EQ(a.outcome, ledctl::SendOutcome::NoAnswer);
    EXPECT_EQ(a.detail, "RecvData[127.0.9.45:10000] fail.");
    EXPECT_EQ(b.outcome, ledctl::SendOutcome::NotLaidOut);
    EXPECT_EQ(b.detail, "param is err. iFontSize[0] < 2");
}

// A handover is observed alone: what the parser logged during it, and
// nothing of it stays behind for the next one.
TEST_F(LedctlDeliveryLog, ObserveReportsOneHandover) {
    ledctl::IntakeResult r = log.Observe([] {
        Info("[ParseConfig:147] - Zemble Device[] current show text is [A][A]");
        return 0;
    });
    EXPECT_EQ(r.returned, 0);
    EXPECT_TRUE(r.carriedText);
    EXPECT_EQ(r.parserCode, "");
    r = log.Observe([] {
        Error("[ParseConfig:288] [0x0190003e] - [errorcode=0x04335385] ");
        return -1;
    });
    EXPECT_EQ(r.returned, -1);
    EXPECT_FALSE(r.carriedText) << "the earlier handover's text line is not this one's";
    EXPECT_EQ(r.parserCode, "0x04335385");
}

}  // namespace
