// Error texts and the one-time creation of the process-wide table.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "plugin/plugin_error.h"

namespace {

TEST(ErrorTexts, KnownAndUnknownCodes) {
    struct Case {
        // Unsigned because 0x82000001 does not fit a 32-bit int; the cast in the loop passes the
        // same bits on as a negative number.
        unsigned code;
        const char* text;
    } cases[] = {
        {0x82000001, "Plugin: init failed"},
        {0x82000005, "Plugin: handle is null"},
        {0x82000009, "Plugin: have not login yet"},
        {0x82000013, "Plugin: control ptz failed"},
        {0x82000015, "Plugin: set event callback failed"},
        {0x82000018, "Plugin: capture picture failed."},
        {0x8200001f, "Plugin: getworkstatusfailed."},
        {0x82000033, "Plugin: set zoneanddst failed"},
        {0x82000014, ""},  // the one code in the range without a text
        {0x82000034, ""},
        {0, ""},
        {0x04335385, ""},
        {0x04335017, ""},
    };
    ErrCode2Str* table = ErrCode2Str::instance();
    ASSERT_NE(table, nullptr);
    for (const Case& c : cases) {
        // A code without a text gives an empty string and not null, since EXPECT_STREQ would tell
        // the two apart.
        EXPECT_STREQ(table->getErrorStr(static_cast<int>(c.code)), c.text) << std::hex << c.code;
    }
}

TEST(ErrorTexts, TheSharedErrorLine) {
    host::LogCapture log;
    LOG_ERRCODE(DEV_ERR_NULL_HANDLE);
    std::vector<host::LogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module, "driver_error");
    EXPECT_EQ(lines[0].level, VXLOG_LEVEL_ERROR);
    const std::string suffix = "] [0x0190003e] - [errorcode=0x82000005] Plugin: handle is null";
    // The TEST macro turns the case into a method called TestBody, so that is the function name
    // the line starts with. What stands between this prefix and the suffix is not checked.
    EXPECT_EQ(lines[0].text.rfind("[TestBody:", 0), 0u) << lines[0].text;
    // Checked first because the subtraction below is unsigned: with a shorter text it would wrap
    // around and substr would throw.
    ASSERT_GE(lines[0].text.size(), suffix.size());
    EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - suffix.size()), suffix);
}

// The table's creation, exercised on a class that counts its constructions.
struct Counted : singleton<Counted> {
    // Atomic because, if the creation were not guarded, several threads would run the constructor
    // at the same time.
    static std::atomic<int> s_built;
    int value;
    Counted() : value(42) {
        ++s_built;
        std::this_thread::yield();  // widen the window a racing creator could use
    }
};
std::atomic<int> Counted::s_built{0};

TEST(ErrorTexts, ConcurrentFirstUseBuildsOneInstance) {
    std::atomic<bool> go{false};
    std::vector<Counted*> seen(16, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread waits for the flag, so that the sixteen calls to instance() fall close
        // together instead of following the order in which the threads were started.
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = Counted::instance();
        });
    }
    go = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(Counted::s_built.load(), 1);
    for (Counted* p : seen) {
        ASSERT_EQ(p, seen[0]);
        EXPECT_EQ(p->value, 42);
    }
}

TEST(ErrorTexts, TheLockRefusesRelockingByItsOwner) {
    mutex m;
    EXPECT_EQ(m.lock(), 0);
    EXPECT_NE(m.lock(), 0);  // error-checking: no deadlock
    // The refused attempt left the lock with its owner, so this unlock still succeeds.
    EXPECT_EQ(m.unlock(), 0);
}

}  // namespace
