// The typical display document of the benchmarks: a 128 x 64 screen with four
// lines of 16-pixel text, mostly hanzi, as a car park entrance shows them.
//
//   line 1  "欢迎光临"                 centred, static, red
//   line 2  "京A12345" + "请缴费"      two columns joined by ",", static, green
//   line 3  "停车 2小时15分"           right-aligned, static, yellow
//   line 4  "请减速慢行 注意安全"      moving from the right, red
//
// About 1.5 KiB of UTF-8; every line lays out without a failure.
#ifndef BENCH_DOCUMENTS_H
#define BENCH_DOCUMENTS_H

#include <string>

namespace bench {

struct Colour {
    int red, green, blue;
};

inline std::string LineJson(const std::string& fields, Colour c, int showMode, int horAlign, int y) {
    return "{\"triggerShow\":{" + fields + ",\"fontConfig\":{\"color\":{\"red\":" + std::to_string(c.red) +
           ",\"green\":" + std::to_string(c.green) + ",\"blue\":" + std::to_string(c.blue) +
           "},\"size\":16},\"showConfig\":{\"showMode\":" + std::to_string(showMode) +
           ",\"horAlign\":" + std::to_string(horAlign) + "},\"textArea\":{\"x\":0,\"y\":" + std::to_string(y) +
           ",\"regionWidth\":128,\"regionHeight\":16}}}";
}

inline std::string TagTexts(const std::string& text) {
    return "\"tagTexts\":[{\"column\":1,\"tagText\":\"" + text + "\"}]";
}

// proto is the protocol type ("trt8" for V6, "T1" for V5). A non-empty mark
// is appended to the first line, so that successive documents differ.
inline std::string TypicalDocument(const std::string& proto, const std::string& mark = std::string()) {
    const Colour red = {255, 0, 0};
    const Colour green = {0, 255, 0};
    const Colour yellow = {255, 255, 0};
    const std::string lines[4] = {
        LineJson(TagTexts("\u6b22\u8fce\u5149\u4e34" + mark), red, 1, 1, 0),
        LineJson("\"tagTexts\":[{\"column\":1,\"tagText\":\"\u4eacA12345\"}],"
                 "\"customTexts\":[{\"column\":2,\"customText\":\"\u8bf7\u7f34\u8d39\"}]",
                 green, 1, 0, 16),
        LineJson(TagTexts("\u505c\u8f66 2\u5c0f\u65f615\u5206"), yellow, 1, 2, 32),
        LineJson(TagTexts("\u8bf7\u51cf\u901f\u6162\u884c \u6ce8\u610f\u5b89\u5168"), red, 16, 0, 48),
    };
    return "{\"params\":{\"width\":128,\"height\":64,\"treatyTypeId\":\"" + proto +
           "\",\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0}},"
           "\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[" +
           lines[0] + "," + lines[1] + "," + lines[2] + "," + lines[3] + "]}}";
}

}  // namespace bench

#endif
