// What the plugin says when it cannot do its part for reasons of its own
// process rather than of the screen: a status probe or a send whose
// connection cannot even be tried for want of a descriptor, and documents
// that a DisConnect leaves queued or a DestroyInstance drops.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "documents.h"
#include "fault_support.h"
#include "hosted_device.h"
#include "log_capture.h"
#include "plugin_fixture.h"
#include "standin_screen.h"

namespace {

const char kReachable[] = "{\"code\":\"0\",\"data\":{\"deviceTypeCode\":\"screen\"}}";
const char kUnreachable[] = "{\"code\":\"0x0190004a\"}";

std::string Status(host::HostedDevice& dev) {
    char reply[DEV_STATUS_INFO_SIZE] = {};
    char id[] = "";
    DEV_INT value = 0;
    EXPECT_EQ(dev.status->GetStatus(dev.handle, id, 0, &value, reply), 0);
    return reply;
}

// Every descriptor the process may still open, held until the end of the scope.
class NoDescriptorLeft {
public:
    NoDescriptorLeft() {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = 256;  // so that filling the table takes a moment
        setrlimit(RLIMIT_NOFILE, &low);
        for (;;) {
            const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            m_held.push_back(fd);
        }
    }
    ~NoDescriptorLeft() {
        for (int fd : m_held) close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved;
    std::vector<int> m_held;
};

using LocalFailures = InitialisedPlugin<>;

TEST_F(LocalFailures, AProbeWithoutADescriptorSaysWhyBeforeTheUnreachableReply) {
    screen::StandinScreen s("127.0.50.12");  // the screen is up
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.50.12")), 0);
    ASSERT_EQ(Status(dev), kReachable);

    host::LogCapture log;
    std::string reply;
    {
        NoDescriptorLeft full;
        reply = Status(dev);
    }
    // The reply stays the one the host knows; the log tells it was no fact about the screen.
    EXPECT_EQ(reply, kUnreachable);
    const long cause = log.IndexOf("Device [ip=127.0.50.12,port=10000] status probe not made: Too many open files");
    const long fail = log.IndexOf("] [0x0190003e] - Device [ip=127.0.50.12,port=10000] Connect fail.");
    ASSERT_GE(cause, 0);
    ASSERT_GE(fail, 0);
    EXPECT_LT(cause, fail);
    EXPECT_EQ(Status(dev), kReachable) << "with descriptors again, the probe reaches the screen";
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_F(LocalFailures, AnUnreachableScreenGetsNoSuchCause) {
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.50.13")), 0);  // nothing listens there
    host::LogCapture log;
    EXPECT_EQ(Status(dev), kUnreachable);
    EXPECT_EQ(log.Count("status probe not made"), 0u);
    EXPECT_EQ(log.Count("Device [ip=127.0.50.13,port=10000] Connect fail."), 1u);
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_F(LocalFailures, ASendWithoutADescriptorSaysWhyBeforeTheConnectFailure) {
    screen::StandinScreen s("127.0.50.18");  // the screen is up
    ASSERT_TRUE(s.Start()) << s.LastError();
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.50.18")), 0);
    ASSERT_EQ(Status(dev), kReachable);

    // One document sent first, with descriptors to spare: the sanitizers'
    // checks of the calls on the way need a descriptor the first time they
    // meet each call, and only then.
    // Its end is the plugin's last line of the send, written once the socket
    // is closed: only then are the descriptors filled, so that none comes free.
    host::LogCapture log;
    ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("XY")})), 0);
    ASSERT_TRUE(WaitForLine(log, {"send led 127.0.50.18success"}, std::chrono::seconds(10)));
    ASSERT_TRUE(s.WaitForFrames(1, std::chrono::seconds(5)));
    log.Clear();
    {
        NoDescriptorLeft full;
        ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("AB")})), 0);
        ASSERT_TRUE(WaitForLine(log, {"send led 127.0.50.18 failed"}, std::chrono::seconds(10)));
    }
    // The transport's note, whole: the exchange's name, the device, the system's words.
    const std::vector<host::LogLine> notes = log.Matching("connection not made");
    ASSERT_EQ(notes.size(), 1u);
    const std::string& note = notes[0].text;
    EXPECT_EQ(note.substr(0, 15), "[SendByNetwork:");
    EXPECT_EQ(note.substr(note.find("] - ")), "] - Device[127.0.50.18] connection not made: Too many open files");
    EXPECT_EQ(notes[0].level, VXLOG_LEVEL_INFO);
    const long cause = log.IndexOf("] - Device[127.0.50.18] connection not made: Too many open files");
    const long fail = log.IndexOf("] [0x0190003e] - Connect[127.0.50.18:10000] fail.");
    ASSERT_GE(fail, 0);
    EXPECT_LT(cause, fail) << "the cause goes before the failure";
    EXPECT_EQ(log.Count("Connect[127.0.50.18:10000] fail."), 1u);
    EXPECT_EQ(CountLines(log, {"] [0x0190003e] - send led 127.0.50.18 failed"}), 1u);
    EXPECT_EQ(s.Frames().size(), 1u) << "nothing more reached the screen";

    // With descriptors again the next document goes out, and nothing is said of a cause.
    ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("CD")})), 0);
    ASSERT_TRUE(WaitForLine(log, {"send led 127.0.50.18", "success"}, std::chrono::seconds(10)));
    EXPECT_EQ(log.Count("connection not made"), 1u);
    EXPECT_TRUE(s.WaitForFrames(2, std::chrono::seconds(5)));
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_F(LocalFailures, ASendToAnUnreachableScreenGetsNoSuchCause) {
    host::HostedDevice dev(plugin);
    ASSERT_NE(dev.handle, nullptr);
    ASSERT_EQ(dev.Connect(UrlFor("127.0.50.19")), 0);  // nothing listens there
    host::LogCapture log;
    ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("AB")})), 0);
    ASSERT_TRUE(WaitForLine(log, {"send led 127.0.50.19 failed"}, std::chrono::seconds(10)));
    EXPECT_EQ(log.Count("connection not made"), 0u);
    EXPECT_EQ(log.Count("] [0x0190003e] - Connect[127.0.50.19:10000] fail."), 1u);
    EXPECT_EQ(dev.DisConnect(), 0);
}

TEST_F(LocalFailures, DocumentsLeftQueuedAreCountedAtDisConnectAndAtDestroy) {
    host::LogCapture log;
    {
        host::HostedDevice dev(plugin);
        ASSERT_NE(dev.handle, nullptr);
        // An address, but no thread: the documents stay queued.
        ASSERT_NE(dev.Connect("CONNECT=TCP/IP;Target=127.0.50.14;"), 0);
        for (int k = 0; k < 5; ++k) ASSERT_EQ(dev.SetRemoteConfig(Document("T1", {LineJson("AB")})), 0);
        EXPECT_EQ(dev.DisConnect(), 0);
        EXPECT_EQ(log.Count("] - [WARN] Device[127.0.50.14] 5 documents still queued at DisConnect: the next Connect "
                            "sends them."),
                  1u);
    }
    EXPECT_EQ(log.Count("] [0x0190003e] - Device[127.0.50.14] destroyed with 5 documents queued: they are never "
                        "sent."),
              1u);
    EXPECT_EQ(log.Matching("destroyed with").at(0).module, "driver_error");
}

TEST_F(LocalFailures, NothingIsSaidOfAnEmptyQueue) {
    host::LogCapture log;
    {
        host::HostedDevice dev(plugin);
        ASSERT_NE(dev.handle, nullptr);
        EXPECT_EQ(dev.DisConnect(), 0);
    }
    EXPECT_EQ(log.Count("still queued"), 0u);
    EXPECT_EQ(log.Count("destroyed with"), 0u);
}

}  // namespace
