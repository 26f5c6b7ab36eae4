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

#include "plugin_library.h"

template <class Base = ::testing::Test>
class InitialisedPlugin : public Base {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.Loaded()) << plugin.Error();
        ASSERT_EQ(plugin.Table()->Init(), 0);
    }
    void TearDown() override { EXPECT_EQ(plugin.Table()->Uninit(), 0); }
    host::PluginLibrary plugin{PLUGIN_LIBRARY_PATH};
};

// Names each instantiated case after the name field of its parameter.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};

#endif
