// Display documents for the end-to-end tests.
#ifndef TESTS_ENDTOEND_DOCUMENTS_H
#define TESTS_ENDTOEND_DOCUMENTS_H

#include <cstdint>
#include <string>
#include <vector>

// One line: "text" in column 1 at (x, y), w x h, red, static, font 16, left.
inline std::string LineJson(const std::string& text, int x = 0, int y = 0, int w = 64, int h = 16) {
    return "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"" + text +
           "\"}],\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16},"
           "\"showConfig\":{\"showMode\":1,\"horAlign\":0},"
           "\"textArea\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"regionWidth\":" + std::to_string(w) + ",\"regionHeight\":" + std::to_string(h) + "}}}";
}

inline std::string Document(const std::string& proto, const std::vector<std::string>& lines, int width = 64,
                            int height = 16) {
    std::string contents;
    for (const std::string& l : lines) contents += (contents.empty() ? "" : ",") + l;
    return "{\"params\":{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"treatyTypeId\":\"" + proto +
           "\",\"fontConfig\":{\"color\":{\"red\":0,\"green\":255,\"blue\":0}},"
           "\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[" + contents + "]}}";
}

inline std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// The frame of one line "AB" in (0,0)-(63,15), colour 1, static, font 16, on a 64 x 16 screen.
inline std::vector<uint8_t> ExpectedV6Frame(const std::string& text = "AB") {
    std::vector<uint8_t> section = Bytes({0x01, 0x1C, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00,
                                          0x0F, 0x00, 0x01, 0x00, 0x00, 0x01, 0x0A, 0x03, 0x00, 0x10, 0x02, 0x00,
                                          0x00, 0x00});
    section.insert(section.end(), text.begin(), text.end());
    std::vector<uint8_t> program = Bytes({0x00, 0x35, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
    program.resize(program.size() + 16, 0);
    program.insert(program.end(), section.begin(), section.end());
    std::vector<uint8_t> params(16, 0);
    std::vector<uint8_t> mid = Bytes({0x40, 0x00, 0x10, 0x00, 0x01, 0x01});
    params.insert(params.end(), mid.begin(), mid.end());
    params.resize(params.size() + 8, 0);
    params.insert(params.end(), program.begin(), program.end());
    std::vector<uint8_t> frame = Bytes({0x55, 0xAA, 0x00, 0x00, 0x01, 0x01, 0x00, 0xDA, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x53, 0x00});
    frame.insert(frame.end(), params.begin(), params.end());
    std::vector<uint8_t> tail = Bytes({0x00, 0x00, 0x0D, 0x0A});
    frame.insert(frame.end(), tail.begin(), tail.end());
    return frame;
}

// The same line as V5 line number 1, padded to the 536 bytes a V5 transfer always has.
inline std::vector<uint8_t> ExpectedV5Transfer(const std::string& text = "AB") {
    std::vector<uint8_t> section = Bytes({0x01, 0x1C, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00,
                                          0x0F, 0x00, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x32, 0x01, 0x10, 0x02, 0x00,
                                          0x00, 0x00});
    section.insert(section.end(), text.begin(), text.end());
    std::vector<uint8_t> program = Bytes({0x01, 0x01, 0x34, 0x00, 0x00, 0x00, 0x01});
    program.resize(program.size() + 18, 0);
    program.insert(program.end(), section.begin(), section.end());
    std::vector<uint8_t> frame = Bytes({0x55, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDA, 0x00, 0x00, 0x35, 0x00,
                                        0x00, 0x00, 0x01, 0x01, 0x35, 0x00, 0x00, 0x00});
    frame.insert(frame.end(), program.begin(), program.end());
    std::vector<uint8_t> tail = Bytes({0x00, 0x00, 0x0D, 0x0A});
    frame.insert(frame.end(), tail.begin(), tail.end());
    frame.resize(536, 0);
    return frame;
}

#endif
