// A display device's construction, its interfaces and its display queue.
#include <gtest/gtest.h>

#include "device_helpers.h"
#include "log_capture.h"

namespace {

// The state that other tests rely on before Connect: not logged in, no thread, empty address, port
// 10000 and an empty queue.
TEST(DeviceObject, FreshDevice) {
    // Opened before the device so that it catches the constructor's own log line.
    host::LogCapture log;
    CTarvelDevice dev;
    for (const char* key : {"Device.IConnect", "Device.IConfig", "Device.IControl", "Device.IStatus", "Device.IManage"})
        EXPECT_NE(dev.GetInterface(key), nullptr) << key;
    EXPECT_FALSE(dev.Snapshot().bIsLogin);
    EXPECT_FALSE(dev.Snapshot().bFlushThread);
    EXPECT_EQ(dev.Snapshot().strProtoType, "T1");
    EXPECT_EQ(dev.Snapshot().iPort, 10000);
    EXPECT_EQ(dev.GetDeviceIP(), "");
    EXPECT_EQ(dev.Snapshot().uiQueued, 0u);
    EXPECT_EQ(dev.Snapshot().iWidth, 0);
    EXPECT_TRUE(log.Contains("[CTarvelDevice:"));
    EXPECT_TRUE(log.Contains("] - create a device inst"));
    // The handle is the device's base part.
    EXPECT_EQ(static_cast<void*>(static_cast<CDevBase*>(&dev)), static_cast<void*>(&dev));
}

// Code that builds lists with a plain vector(count), as Lines does, depends on these defaults for
// the fields it does not fill.
TEST(DeviceObject, FreshLineRecord) {
    CLineParam line;
    EXPECT_TRUE(line.m_strSec.empty());
    EXPECT_TRUE(line.m_strDisContent.empty());
    EXPECT_FALSE(line.m_bDisPlay);
    EXPECT_EQ(line.m_iDispIn, 0);
    EXPECT_EQ(line.m_iSecFontSize, 0u);
    EXPECT_EQ(line.stArea.iLength, 0);
    EXPECT_EQ(line.stArea.iXBegin, 0);
    EXPECT_EQ(line.stArea.iverAlign, 0);
}

// An empty list is dropped instead of becoming an entry without lines.
TEST(DisplayQueue, EmptyListIsNotQueued) {
    CTarvelDevice dev;
    dev.PushVector({});
    EXPECT_EQ(dev.Snapshot().uiQueued, 0u);
}

// One entry is a whole list, not a line: the list of two lines comes back from a single pop. A pop
// from the empty queue returns false.
TEST(DisplayQueue, FirstInFirstOut) {
    CTarvelDevice dev;
    dev.PushVector(Lines("one"));
    dev.PushVector(Lines("two", 2));
    std::vector<CLineParam> out;
    ASSERT_TRUE(dev.PopVector(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_strDisContent, "one");
    ASSERT_TRUE(dev.PopVector(out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].m_strDisContent, "two");
    EXPECT_FALSE(dev.PopVector(out));
    ASSERT_EQ(out.size(), 2u);  // untouched by a failed pop
    EXPECT_EQ(out[0].m_strDisContent, "two");
}

// The three old lines must vanish: the result has one line, not four, so a caller can reuse its
// vector without clearing it.
TEST(DisplayQueue, PopReplacesTheCallersLines) {
    CTarvelDevice dev;
    dev.PushVector(Lines("queued"));
    std::vector<CLineParam> out = Lines("old", 3);
    ASSERT_TRUE(dev.PopVector(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_strDisContent, "queued");
}

// The caller may change or reuse its list after PushVector without altering what is queued.
TEST(DisplayQueue, QueuedListIsACopy) {
    CTarvelDevice dev;
    std::vector<CLineParam> mine = Lines("before");
    dev.PushVector(mine);
    mine[0].m_strDisContent = "after";
    std::vector<CLineParam> out;
    ASSERT_TRUE(dev.PopVector(out));
    EXPECT_EQ(out[0].m_strDisContent, "before");
}

}  // namespace
