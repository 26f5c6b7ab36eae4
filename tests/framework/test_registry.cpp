// The device base's interface registry.
#include <gtest/gtest.h>

#include "DevPlus/DevPlus_Base.h"

namespace {

TEST(Registry, FreshBaseAnswersNothing) {
    CDevBase base;
    // The empty key is looked up like the others and also answers null.
    for (const char* key : {"Device.IConnect", "Device.IManage", ""}) {
        EXPECT_EQ(base.GetInterface(key), nullptr) << key;
        EXPECT_EQ(base.GeDevBaseObject(key), nullptr) << key;
    }
}

TEST(Registry, FirstRegistrationOfAKeyStays) {
    CDevBase base;
    // Four distinct addresses, so a lookup tells which registration it came from.
    int a = 0, b = 0, ta = 0, tb = 0;
    base.AddImplement("Device.IConnect", &a, &ta);
    base.AddImplement("Device.IConnect", &b, &tb);
    EXPECT_EQ(base.GeDevBaseObject("Device.IConnect"), &a);
    EXPECT_EQ(base.GetInterface("Device.IConnect"), &ta);
    // GetImplement returns both pointers at once, showing that the first pair stayed together and
    // was not half replaced.
    tagDEVPLUS_IMPLEMENT_INFO info = base.GetImplement("Device.IConnect");
    EXPECT_EQ(info.pObject, &a);
    EXPECT_EQ(info.pInterface, &ta);
}

TEST(Registry, KeysAreCaseSensitive) {
    CDevBase base;
    int obj = 0, tbl = 0;
    base.AddImplement("Device.IConnect", &obj, &tbl);
    EXPECT_EQ(base.GetInterface("device.iconnect"), nullptr);
    EXPECT_EQ(base.GeDevBaseObject("DEVICE.ICONNECT"), nullptr);
    // A miss is answered with a pair of null pointers, so callers test the members; here only the
    // second C differs in case.
    tagDEVPLUS_IMPLEMENT_INFO none = base.GetImplement("Device.Iconnect");
    EXPECT_EQ(none.pObject, nullptr);
    EXPECT_EQ(none.pInterface, nullptr);
}

}  // namespace
