// The live page's server answers only requests that name it in their Host
// header, so that a page of another site cannot read the screens through a
// host name of its own that points at this address.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "live_server.h"
#include "live_state.h"

namespace {

TEST(LiveHost, OnlyTheServersOwnNamesAreServed) {
    struct Case {
        const char* host;
        bool ours;
    } cases[] = {
        {"127.0.17.50:8123", true},
        {"localhost:8123", true},
        {"127.0.17.50:8124", false},
        {"127.0.17.51:8123", false},
        {"127.0.17.50", false},
        {"attacker.example:8123", false},
        {"", false},
        {"localhost", false},
        {"127.0.17.50:08123", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ledsim::LiveHostIsOurs(c.host, "127.0.17.50", 8123), c.ours) << c.host;
    }
    EXPECT_TRUE(ledsim::LiveHostIsOurs("127.0.17.50", "127.0.17.50", 80));
}

TEST(LiveHost, AForeignHostHeaderIsRefusedWith421) {
    ledsim::LiveState state({});
    ledsim::LiveServer server(state);
    std::string error;
    ASSERT_TRUE(server.Start("127.0.17.50", 0, error)) << error;
    const std::string url = server.Url();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));

    httplib::Client client("127.0.17.50", port);
    httplib::Result own = client.Get("/state");
    ASSERT_TRUE(own) << "no answer from " << url;
    EXPECT_EQ(own->status, 200);

    httplib::Result foreign = client.Get("/state", {{"Host", "rebound.example:" + std::to_string(port)}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 421);
    EXPECT_EQ(foreign->body.find("screens"), std::string::npos);
    server.Stop();
}

}  // namespace
