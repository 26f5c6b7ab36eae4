// A display device's construction, its interfaces and its display queue.
#include <gtest/gtest.h>

#include "device_helpers.h"
#include "log_capture.h"

namespace {

// Exercises a device that is never connected, so the test's own PopVector calls are the only ones
// that empty its queue. Documents are built by Queued, go in through PushVector and come out
// through PopVector, while Snapshot gives the state in between. The tests fix the defaults of
// fresh objects first, then the queue's order and who owns the lines it holds.
TEST(DeviceObject, FreshDevice) {
    // Capturing starts before the device exists, because the creation message checked below is
    // expected without any further call.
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

// A queued document of those lines, for a screen of that width.
QueuedDocument Queued(std::vector<CLineParam> lines, int iWidth = 64) {
    // The plan's generation is left at its default, which the first-in first-out test expects to
    // be kGenerationV5.
    QueuedDocument doc;
    doc.plan.stScreen = Layout::ScreenSize{iWidth, 16};
    doc.lines = std::move(lines);
    return doc;
}

TEST(DisplayQueue, EmptyListIsNotQueued) {
    CTarvelDevice dev;
    dev.PushVector(Queued({}));
    EXPECT_EQ(dev.Snapshot().uiQueued, 0u);
}

TEST(DisplayQueue, FirstInFirstOutWithTheirPlans) {
    CTarvelDevice dev;
    dev.PushVector(Queued(Lines("one"), 64));
    // Differs from the first in text, line count, width and generation, so lines paired with the
    // wrong plan would show.
    QueuedDocument second = Queued(Lines("two", 2), 128);
    second.plan.pGeneration = &kGenerationV6;
    dev.PushVector(second);
    QueuedDocument out;
    ASSERT_TRUE(dev.PopVector(out));
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].m_strDisContent, "one");
    EXPECT_EQ(out.plan.pGeneration, &kGenerationV5);
    EXPECT_EQ(out.plan.stScreen.iWidth, 64);
    ASSERT_TRUE(dev.PopVector(out));
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[1].m_strDisContent, "two");
    EXPECT_EQ(out.plan.pGeneration, &kGenerationV6);
    EXPECT_EQ(out.plan.stScreen.iWidth, 128);
    EXPECT_FALSE(dev.PopVector(out));
    ASSERT_EQ(out.lines.size(), 2u);  // untouched by a failed pop
    EXPECT_EQ(out.lines[0].m_strDisContent, "two");
}

TEST(DisplayQueue, PopReplacesTheCallersLines) {
    CTarvelDevice dev;
    dev.PushVector(Queued(Lines("queued")));
    // Three old lines against one queued: appending would leave four and overwriting in place
    // three, so a size of one proves replacement.
    QueuedDocument out = Queued(Lines("old", 3));
    ASSERT_TRUE(dev.PopVector(out));
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].m_strDisContent, "queued");
}

TEST(DisplayQueue, QueuedListIsACopy) {
    CTarvelDevice dev;
    QueuedDocument mine = Queued(Lines("before"));
    dev.PushVector(mine);
    // Changed only after the push, so "before" coming out shows that the queue holds its own
    // strings.
    mine.lines[0].m_strDisContent = "after";
    QueuedDocument out;
    ASSERT_TRUE(dev.PopVector(out));
    EXPECT_EQ(out.lines[0].m_strDisContent, "before");
}

}  // namespace
