// A GoogleTest fixture with the built plugin loaded and initialised. Each case
// must end with the plugin uninitialised again, so nothing may be left live.
//
//   class Probe : public InitialisedPlugin<> {};                      // TEST_F
//   using Table = InitialisedPlugin<::testing::TestWithParam<Case>>;  // TEST_P
//   INSTANTIATE_TEST_SUITE_P(Cases, Table, ::testing::ValuesIn(kCases), CaseName());
#ifndef TESTS_PLUGIN_FIXTURE_H
#define TESTS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "plugin_host.h"

template <class Base = ::testing::Test>
class InitialisedPlugin : public Base {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Loaded()) << host.Error();
        ASSERT_EQ(host.Table()->Init(), 0);
    }
    void TearDown() override { EXPECT_EQ(host.Table()->Uninit(), 0); }
    PluginHost host;
};

// Names each instantiated case after the name field of its parameter.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};

#endif
