#include "plugin/plugin_error.h"

const char* ErrCode2Str::getErrorStr(int code) const {
    std::map<int, const char*>::const_iterator it = errCode2StrMap.find(code);
    return it != errCode2StrMap.end() ? it->second : "";
}

const char* ErrCodeText(int code) {
    ErrCode2Str* table = ErrCode2Str::instance();
    return table != nullptr ? table->getErrorStr(code) : "";
}

void ErrCode2Str::InitErrCode2StrMap() {
    static const struct {
        unsigned code;
        const char* text;
    } kTexts[] = {
        {0x82000001, "Plugin: init failed"},
        {0x82000002, "Plugin: have not init yet"},
        {0x82000003, "Plugin: interface not support"},
        {0x82000004, "Plugin: new memory failed"},
        {0x82000005, "Plugin: handle is null"},
        {0x82000006, "Plugin: the param is null"},
        {0x82000007, "Plugin: param's format is wrong"},
        {0x82000008, "Plugin: login device failed"},
        {0x82000009, "Plugin: have not login yet"},
        {0x8200000a, "Plugin: get device time failed"},
        {0x8200000b, "Plugin: set device time failed"},
        {0x8200000c, "Plugin: reboot device failed"},
        {0x8200000d, "Plugin: start upgrade dev failed"},
        {0x8200000e, "Plugin: stop upgrade dev failed"},
        {0x8200000f, "Plugin: get resource info failed"},
        {0x82000010, "Plugin: set resource info failed"},
        {0x82000011, "Plugin: get work status failed"},
        {0x82000012, "Plugin: set work status failed"},
        {0x82000013, "Plugin: control ptz failed"},
        {0x82000015, "Plugin: set event callback failed"},
        {0x82000016, "Plugin: get upgrade progress failed"},
        {0x82000017, "Plugin: do control device failed"},
        {0x82000018, "Plugin: capture picture failed."},
        {0x82000019, "Plugin: start voice failed."},
        {0x8200001a, "Plugin: send voice failed."},
        {0x8200001b, "Plugin: stop voice failed."},
        {0x8200001c, "Plugin: start serialchan failed."},
        {0x8200001d, "Plugin: send serialdata failed."},
        {0x8200001e, "Plugin: stop serialchan failed."},
        {0x8200001f, "Plugin: getworkstatusfailed."},
        {0x82000020, "Plugin: build XML failed."},
        {0x82000021, "Plugin: parse XML failed"},
        {0x82000022, "Plugin: get device config failed"},
        {0x82000023, "Plugin: set device config failed"},
        {0x82000024, "Plugin: buffer input is not enough"},
        {0x82000025, "Plugin: have do start search before"},
        {0x82000026, "Plugin: alloc resource error"},
        {0x82000027, "Plugin: vxdp have not start yet"},
        {0x82000028, "Plugin: not adapter"},
        {0x82000029, "Plugin: get adapter failed"},
        {0x8200002a, "Plugin: open adapter failed"},
        {0x8200002b, "Plugin: send data failed"},
        {0x8200002c, "Plugin: call system interface failed"},
        {0x8200002d, "Plugin: dev deny or time out"},
        {0x8200002e, "Plugin: NPF install failed"},
        {0x8200002f, "Plugin: get dev baseinfo failed"},
        {0x82000030, "Plugin: get time tone failed"},
        {0x82000031, "Plugin: set time tone failed"},
        {0x82000032, "Plugin: get zoneanddst failed"},
        {0x82000033, "Plugin: set zoneanddst failed"},
    };
    for (const auto& entry : kTexts) {
        errCode2StrMap[static_cast<int>(entry.code)] = entry.text;
    }
}
