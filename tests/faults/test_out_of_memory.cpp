// Allocation failures on the intake and send paths. An intake that runs out
// of memory wherever it allocates refuses the document, queues nothing and
// throws nothing at its caller; a send that runs out of memory leaves as
// std::bad_alloc, and the flush thread drops that batch and goes on with the
// next.
//
// This program replaces operator new (replaced_new.h) so that a test can make
// a chosen allocation of a thread fail, which is why it is a program of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Tarvel/TarvelDevice.h"
#include "capture_link.h"
#include "documents.h"
#include "frame_decoder.h"
#include "replaced_new.h"
#include "scratch_directory.h"
#include "vxlog_hook.h"

namespace {

// Allocations of this thread still to succeed before one fails; -1: none fails.
thread_local long t_allocationsLeft = -1;
// Whether an allocation of this thread failed since the last Arm.
thread_local bool t_failed = false;
// Above 0 while the test's own log collector runs: its allocations never fail.
thread_local int t_suspended = 0;

void Arm(long allocationsLeft) {
    t_allocationsLeft = allocationsLeft;
    t_failed = false;
}

// True when the armed failure happened; disarms.
bool Disarm() {
    t_allocationsLeft = -1;
    return t_failed;
}

bool FailNow() {
    if (t_suspended > 0 || t_allocationsLeft < 0) return false;
    if (t_allocationsLeft > 0) {
        --t_allocationsLeft;
        return false;
    }
    t_allocationsLeft = -1;
    t_failed = true;
    return true;
}

}  // namespace

void* AllocateBlock(std::size_t n) noexcept { return FailNow() ? nullptr : std::malloc(n); }

void FreeBlock(void* p) noexcept { std::free(p); }

namespace {

// The plugin's log lines, kept with allocation failures suspended, so that
// only the plugin's own allocations can fail.
class Log {
public:
    Log() { vxlog_set_hook(&Log::Hook, this); }
    ~Log() { vxlog_set_hook(nullptr, nullptr); }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    size_t Count(const std::string& fragment) const {
        ++t_suspended;
        size_t n = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (const std::string& l : m_lines) n += l.find(fragment) != std::string::npos ? 1 : 0;
        }
        --t_suspended;
        return n;
    }

private:
    static void Hook(VXLOG_LEVEL, const char*, const char* message, void* user) {
        Log* self = static_cast<Log*>(user);
        ++t_suspended;
        {
            std::lock_guard<std::mutex> lock(self->m_lock);
            self->m_lines.push_back(message);
        }
        --t_suspended;
    }

    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Runs each test in a fresh, empty working directory, so that a rejected
// document finds no local protocol-type file.
class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Enter("oom")); }
    void TearDown() override { EXPECT_TRUE(m_dir.Leave()); }

    ScratchDirectory m_dir;
};

DEV_INT Give(CTarvelDevice& dev, std::string doc) {
    return dev.SetRemoteConfig(nullptr, &doc[0], static_cast<DEV_UINT>(doc.size()));
}

struct IntakeCase {
    const char* name;
    std::string doc;
    DEV_INT answer;  // without a failure
};

std::ostream& operator<<(std::ostream& os, const IntakeCase& c) { return os << c.name; }

class OutOfMemoryIntake : public OutOfMemory, public ::testing::WithParamInterface<IntakeCase> {};

// Fails the first, the second, ... allocation of SetRemoteConfig in turn,
// until one call runs without a failure.
TEST_P(OutOfMemoryIntake, RefusesTheDocumentWhereverAllocationFails) {
    const IntakeCase& c = GetParam();
    {
        // Whatever the plugin sets up once (the reader's settings, the error table).
        CTarvelDevice warm;
        ASSERT_EQ(Give(warm, c.doc), c.answer);
    }
    long failures = 0;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 100000) << "the intake never ran out of allocations to fail";
        CTarvelDevice dev;
        Log log;
        std::string text = c.doc;
        bool escaped = false;
        DEV_INT rc = 0;
        Arm(n);
        try {
            rc = dev.SetRemoteConfig(nullptr, &text[0], static_cast<DEV_UINT>(text.size()));
        } catch (...) {
            escaped = true;
        }
        const bool failed = Disarm();
        ASSERT_FALSE(escaped) << "allocation " << n;
        if (!failed) {
            EXPECT_EQ(rc, c.answer);
            break;
        }
        ++failures;
        EXPECT_EQ(rc, -1) << "allocation " << n;
        EXPECT_EQ(dev.Snapshot().uiQueued, 0u) << "allocation " << n;
        EXPECT_EQ(log.Count("] [0x0190003e] - Device[] SetRemoteConfig fail! std::bad_alloc"), 1u)
            << "allocation " << n;
        // The device's lock was given back: the same document goes through now.
        EXPECT_EQ(Give(dev, c.doc), c.answer) << "allocation " << n;
        EXPECT_EQ(dev.Snapshot().uiQueued, c.answer == 0 ? 1u : 0u) << "allocation " << n;
    }
    // Each allocation of the call failed once, in order.
    EXPECT_GT(failures, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Documents, OutOfMemoryIntake,
    ::testing::Values(
        // Two lines, the second wrapped at its line break (the layout check allocates for it).
        IntakeCase{"Accepted", Document("trt8", {LineJson("one"), LineJson("two\\nlines", 0, 0, 64, 32)}, 64, 32), 0},
        // Refused, then the local file is looked for.
        IntakeCase{"Rejected", "{\"params\":{\"width\":\"wide\"}}", -1}),
    [](const ::testing::TestParamInfo<IntakeCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(OutOfMemory, SendLeavesAsBadAllocBeforeAnyExchange) {
    CTarvelDevice dev;
    CaptureLink link;
    dev.SetScreenLink(&link);
    ASSERT_EQ(Give(dev, Document("T1", {}, 64, 32)), 0);  // the screen's size
    CLineParam line;
    line.m_strDisContent = line.m_strSec = "two\nlines";  // wrapping allocates
    line.m_iDispIn = 1;
    line.m_iSecFontSize = 16;
    line.stArea.iLength = 64;
    line.stArea.iHeight = 32;
    std::vector<CLineParam> lines{line};
    char ip[] = "127.0.9.1";
    bool threw = false;
    Arm(0);
    try {
        dev.SendTextToLedByNetV5(ip, lines, Layout::ScreenSize{64, 32});
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    EXPECT_TRUE(Disarm());
    EXPECT_TRUE(threw);
    EXPECT_EQ(link.Count(), 0u);
    EXPECT_EQ(lines[0].m_strDisContent, "two\nlines");
}

// Keeps every frame; after the first, the next allocation of the thread that
// sent it (the flush thread) fails.
class FailAfterFirstFrame : public CaptureLink {
public:
    bool Exchange(const char* pszDevIp, unsigned short ui16Port, const unsigned char* pFrame, int iLength,
                  int iReplyLen) override {
        const bool bAnswer = CaptureLink::Exchange(pszDevIp, ui16Port, pFrame, iLength, iReplyLen);
        if (Count() == 1) Arm(0);
        return bAnswer;
    }
};

std::string TextOf(const CaptureLink::Exchanged& e) {
    const screen::DecodeResult r = screen::DecodeFrame(e.bytes);
    return r.ok && r.frame.program.sections.size() == 1 ? r.frame.program.sections[0].text : "(" + r.error + ")";
}

TEST_F(OutOfMemory, FlushThreadDropsTheBatchAndGoesOn) {
    CTarvelDevice dev;
    FailAfterFirstFrame link;
    dev.SetScreenLink(&link);
    // The second document's line break makes its layout allocate.
    ASSERT_EQ(Give(dev, Document("T1", {LineJson("one")})), 0);
    ASSERT_EQ(Give(dev, Document("T1", {LineJson("two\\nlines", 0, 0, 64, 16)})), 0);
    ASSERT_EQ(Give(dev, Document("T1", {LineJson("three")})), 0);
    Log log;
    std::string url = "CONNECT=TCP/IP;Target=127.0.9.2;Port=10000;";
    ASSERT_EQ(dev.Connect(&url[0]), 0);
    ASSERT_TRUE(link.WaitFor(2, std::chrono::seconds(5)));
    // Still running: a later document goes out as well.
    ASSERT_EQ(Give(dev, Document("T1", {LineJson("four")})), 0);
    ASSERT_TRUE(link.WaitFor(3, std::chrono::seconds(5)));
    EXPECT_EQ(dev.DisConnect(), 0);

    const std::vector<CaptureLink::Exchanged> sent = link.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(TextOf(sent[0]), "one");
    EXPECT_EQ(TextOf(sent[1]), "three");
    EXPECT_EQ(TextOf(sent[2]), "four");
    EXPECT_EQ(log.Count("] [0x0190003e] - Device[127.0.9.2] batch dropped: out of memory."), 1u);
    EXPECT_EQ(log.Count("] - send led 127.0.9.2success"), 3u);
}

}  // namespace
