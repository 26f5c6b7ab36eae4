// Which addresses the transport refuses before it creates any socket.
#include <gtest/gtest.h>

#include "TCPSocket/TCPSocket.h"
#include "Tarvel/TarvelDevice.h"
#include "transport_helpers.h"

using namespace transport_test;

namespace {

// Only the check is called: no connection is attempted to any of these.
TEST(AddressCheck, MulticastBroadcastAndNonAddressesAreUnusable) {
    struct Case {
        const char* ip;
        bool usable;
    };
    const Case cases[] = {
        {"223.255.255.255", true},  {"240.0.0.1", true},  {"127.0.5.1", true},
        {"224.0.0.0", false},       {"224.0.0.1", false}, {"239.255.255.255", false},
        {"255.255.255.255", false}, {"screen-1", false},  {"", false},
        {"1.2.3.4.5", false},       {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ip ? c.ip : "(null)");
        EXPECT_EQ(TCPSocket::IsUsableAddress(c.ip), c.usable);
    }
}

struct Unusable {
    const char* ip;
    const char* hostValue;  // the parsed address in host order, as logged
};

// GoogleTest finds this by argument-dependent lookup and prints the address of a failing case
// instead of the struct's raw bytes.
void PrintTo(const Unusable& c, std::ostream* os) { *os << c.ip; }

class UnusableAddress : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableAddress, IsRefusedBeforeAnySocketExists) {
    const Unusable& c = GetParam();
    host::LogCapture log;
    TCPSocket sock;
    EXPECT_FALSE(sock.Connect(c.ip, kScreenPort));
    EXPECT_EQ(sock.GetSocket(), TCPSocket::kNoSocket) << "no socket may be created";
    long ip = log.IndexOf(std::string("- ip = ") + c.ip);
    long value = log.IndexOf(std::string("- ip_addr_change = ") + c.hostValue);
    long refused = log.IndexOf("- addr is unuseful");
    EXPECT_EQ(CountInfo(log, "Connect", "ip = " + std::string(c.ip)), 1u);
    EXPECT_EQ(CountInfo(log, "Connect", std::string("ip_addr_change = ") + c.hostValue), 1u);
    EXPECT_EQ(CountInfo(log, "Connect", "addr is unuseful"), 1u);
    // Only ip is compared with zero: the chain ip < value < refused then rules out a negative
    // index for the other two.
    EXPECT_TRUE(ip >= 0 && ip < value && value < refused);
    EXPECT_EQ(ErrorLines(log), 0u);

    // Drops the lines of the direct Connect, so the counts below cover SendByNetwork alone.
    log.Clear();
    // The count includes the scan's own descriptor and the dot entries, so only the comparison of
    // two counts means anything.
    size_t before = OpenDescriptors();
    std::vector<uint8_t> frame = SampleFrame();
    EXPECT_FALSE(CTarvelDevice::SendByNetwork(const_cast<char*>(c.ip), kScreenPort, frame.data(),
                                              static_cast<int>(frame.size()), true, 18));
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(CountInfo(log, "Connect", "addr is unuseful"), 1u);
    EXPECT_EQ(CountError(log, "SendByNetwork", "Connect[" + std::string(c.ip) + ":10000] fail."), 1u);
    // The refusal is logged as information; SendByNetwork's own message is the one error line.
    EXPECT_EQ(ErrorLines(log), 1u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Transport, UnusableAddress,
                         ::testing::Values(Unusable{"224.0.0.1", "3758096385"},
                                           Unusable{"239.255.255.255", "4026531839"},
                                           Unusable{"255.255.255.255", "4294967295"},
                                           Unusable{"screen-1", "4294967295"}),
                         [](const ::testing::TestParamInfo<Unusable>& info) {
                             std::string name = info.param.ip;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });
// clang-format on

}  // namespace
