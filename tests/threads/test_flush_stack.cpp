// A device's flush thread runs on the small stack the plugin asks of the
// platform's runtime, and a document with the largest frame goes out on it,
// with every log line built (the hooks see lines below the threshold too).
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "Tarvel/FrameLimits.h"
#include "documents.h"
#include "hosted_device.h"
#include "log_hook.h"
#include "standin_screen.h"

#if defined(__SANITIZE_THREAD__)
#define FLUSH_STACK_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FLUSH_STACK_UNDER_TSAN 1
#endif
#endif

namespace {

using std::chrono::seconds;

// The number of bytes of the calling thread's stack in use at its deepest so
// far, read as the span from the top down to the lowest byte that is not zero
// (the pages of a new stack are zero). It reads memory no object owns, which
// the sanitizers would report, hence it is left out of their view.
__attribute__((no_sanitize("address", "thread", "undefined"))) size_t StackHighWater(const uint8_t* low, size_t size) {
    const volatile uint8_t* p = low;
    size_t k = 0;
    while (k < size && p[k] == 0) ++k;
    return size - k;
}

struct StackSeen {
    std::mutex lock;
    size_t lines = 0;
    size_t smallest = SIZE_MAX;
    size_t largest = 0;
    size_t deepest = 0;
};

// What a host's log function sees of the stack of the thread that logs.
void Look(StackSeen& seen, const host::LogLine& line) {
    if (line.text.find("SendByNetwork") == std::string::npos && line.text.find("Send v") == std::string::npos) return;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    const size_t used = StackHighWater(static_cast<const uint8_t*>(low), size);
    std::lock_guard<std::mutex> hold(seen.lock);
    ++seen.lines;
    seen.smallest = std::min(seen.smallest, size);
    seen.largest = std::max(seen.largest, size);
    seen.deepest = std::max(seen.deepest, used);
}

class FlushStack : public ::testing::TestWithParam<const char*> {};

TEST_P(FlushStack, IsTheSmallOneAskedForAndCarriesTheLargestFrame) {
    const std::string proto = GetParam();
    const std::string address = proto == "trt8" ? "127.0.14.2" : "127.0.14.1";
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    screen::StandinScreen screen(address);
    ASSERT_TRUE(screen.Start()) << screen.LastError();

    StackSeen seen;
    {
        host::LogHook hook([&seen](const host::LogLine& line) { Look(seen, line); });
        host::HostedDevice dev(plugin);
        // One line whose text fills a section: the largest frame there is.
        const std::string text(TARVEL_SECTION_TEXT_MAX, 'W');
        ASSERT_EQ(dev.SetRemoteConfig(Document(proto, {LineJson(text, 0, 0, 64, 16)})), 0);
        ASSERT_EQ(dev.Connect("CONNECT=TCP/IP;Target=" + address + ";Port=10000;"), 0);
        ASSERT_TRUE(screen.WaitForFrames(1, seconds(10)));
        EXPECT_EQ(dev.DisConnect(), 0);
    }
    screen.Stop();
    plugin.Table()->Uninit();

    const std::vector<screen::ReceivedFrame> frames = screen.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].decoded.ok) << frames[0].decoded.error;
    EXPECT_EQ(frames[0].replyBytesSent, 18u);
    if (proto == "T1") {
        EXPECT_EQ(frames[0].raw.size(), FrameLimits::kFrameBufferSize);
    }
    ASSERT_EQ(frames[0].decoded.frame.program.sections.size(), 1u);

    ASSERT_GT(seen.lines, 0u) << "the send's lines were seen on the flush thread";
    // The C library rounds up to whole pages and may count its guard page.
    EXPECT_GE(seen.smallest, size_t{FrameLimits::kFlushThreadStackBytes});
#ifndef FLUSH_STACK_UNDER_TSAN
    EXPECT_LE(seen.largest, size_t{FrameLimits::kFlushThreadStackBytes} + 64 * 1024);
    // The thread used a fraction of it, the rest is the host's.
    EXPECT_LT(seen.deepest, size_t{FrameLimits::kFlushThreadStackBytes} / 2);
#else
    // ThreadSanitizer adds its own thread state, most of a mebibyte, to every
    // stack asked for; it lies at the top, where the depth is read from.
    EXPECT_LE(seen.largest, size_t{FrameLimits::kFlushThreadStackBytes} + 1024 * 1024);
#endif
    RecordProperty("stack_bytes", std::to_string(seen.smallest));
    RecordProperty("deepest_bytes", std::to_string(seen.deepest));
    printf("flush thread stack %zu bytes, deepest use seen %zu bytes\n", seen.smallest, seen.deepest);
}

INSTANTIATE_TEST_SUITE_P(Generations, FlushStack, ::testing::Values("T1", "trt8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "trt8" ? "V6" : "V5";
                         });

}  // namespace
