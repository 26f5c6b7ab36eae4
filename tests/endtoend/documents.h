// Display documents for the end-to-end tests.
#ifndef TESTS_ENDTOEND_DOCUMENTS_H
#define TESTS_ENDTOEND_DOCUMENTS_H

#include <string>
#include <vector>

#include "wire_bytes.h"

// One line: "text" in column 1 at (x, y), w x h, red, static, font 16, left.
inline std::string LineJson(const std::string& text, int x = 0, int y = 0, int w = 64, int h = 16) {
    // The text goes in without escaping, so a quote or backslash in it would have to be escaped by
    // the caller. UTF-8 bytes pass through as they are.
    return "{\"triggerShow\":{\"tagTexts\":[{\"column\":1,\"tagText\":\"" + text +
           "\"}],\"fontConfig\":{\"color\":{\"red\":255,\"green\":0,\"blue\":0},\"size\":16},"
           "\"showConfig\":{\"showMode\":1,\"horAlign\":0},"
           "\"textArea\":{\"x\":" +
           std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"regionWidth\":" + std::to_string(w) +
           ",\"regionHeight\":" + std::to_string(h) + "}}}";
}

// Joins ready-made line objects into one document, with proto as its treatyTypeId. The
// document-wide colour is green, while lines from LineJson carry their own red.
inline std::string Document(const std::string& proto, const std::vector<std::string>& lines, int width = 64,
                            int height = 16) {
    std::string contents;
    // The comma goes before each line but the first, so an empty list gives a valid empty array.
    for (const std::string& l : lines) contents += (contents.empty() ? "" : ",") + l;
    return "{\"params\":{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"treatyTypeId\":\"" + proto +
           "\",\"fontConfig\":{\"color\":{\"red\":0,\"green\":255,\"blue\":0}},"
           "\"showConfig\":{\"showMode\":1,\"horAlign\":0},\"contents\":[" +
           contents + "]}}";
}

#endif
