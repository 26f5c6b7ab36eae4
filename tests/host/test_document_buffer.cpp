// SetRemoteConfig with a buffer size: the document is the bytes before the
// first NUL within that many, and nothing beyond them is read. Each buffer
// here ends against a page the process may not read, so a read past its end
// is a crash rather than a quiet pass.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "hosted_device.h"
#include "log_capture.h"

namespace {

// Two pages, the second one inaccessible; Place() copies bytes so that they
// end where the inaccessible page begins.
class GuardedBuffer {
public:
    GuardedBuffer() : m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        void* p = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        m_base = static_cast<char*>(p);
        if (mprotect(m_base + m_page, m_page, PROT_NONE) != 0) {
            munmap(m_base, 2 * m_page);
            m_base = nullptr;
        }
    }
    ~GuardedBuffer() {
        if (m_base != nullptr) munmap(m_base, 2 * m_page);
    }
    bool Ok() const { return m_base != nullptr; }
    char* Place(const std::string& bytes) {
        char* at = m_base + m_page - bytes.size();
        memcpy(at, bytes.data(), bytes.size());
        return at;
    }

private:
    size_t m_page;
    char* m_base = nullptr;
};

const char kDocument[] =
    "{\"params\":{\"width\":64,\"height\":16,\"treatyTypeId\":\"trt8\",\"contents\":["
    "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"AB\"}],"
    "\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16},"
    "\"showConfig\":{\"showMode\":1},"
    "\"textArea\":{\"x\":0,\"y\":0,\"regionWidth\":64,\"regionHeight\":16}}}]}}";

struct BufferCase {
    const char* name;
    std::string bytes;  // the buffer, ending at the inaccessible page
    DEV_UINT size;      // nInBufferSize
    std::string read;   // the document the device takes from it
    DEV_INT result;
};

std::ostream& operator<<(std::ostream& os, const BufferCase& c) { return os << c.name; }

const std::string kDoc = kDocument;

DEV_UINT Size(const std::string& bytes) { return static_cast<DEV_UINT>(bytes.size()); }

class DocumentBuffer : public ::testing::TestWithParam<BufferCase> {};

TEST_P(DocumentBuffer, OnlyTheBufferIsRead) {
    const BufferCase& c = GetParam();
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
    ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
    ASSERT_EQ(plugin.Table()->Init(), 0);
    {
        host::HostedDevice dev(plugin);
        ASSERT_NE(dev.handle, nullptr);
        GuardedBuffer buffer;
        ASSERT_TRUE(buffer.Ok());
        char* text = buffer.Place(c.bytes);
        char id[] = "";
        host::LogCapture log;
        EXPECT_EQ(dev.config->SetRemoteConfig(dev.handle, id, text, c.size), c.result);
        EXPECT_EQ(log.Count("SetRemoteConfig data is[" + c.read + "]"), 1u);
    }
    EXPECT_EQ(plugin.Table()->Uninit(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes, DocumentBuffer,
    ::testing::Values(BufferCase{"ExactlyTheDocumentWithoutNul", kDoc, Size(kDoc), kDoc, 0},
                      BufferCase{"NulWithinTheBufferEndsTheDocument", kDoc + '\0' + "]]]]", Size(kDoc) + 5, kDoc, 0},
                      BufferCase{"SizeShorterThanTheDocumentCutsIt", kDoc, Size(kDoc) - 1,
                                 kDoc.substr(0, kDoc.size() - 1), -1},
                      BufferCase{"ZeroSizeReadsToTheNul", kDoc + '\0', 0, kDoc, 0}),
    [](const ::testing::TestParamInfo<BufferCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
