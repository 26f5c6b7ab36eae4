// The JSON objects a tool wrote with --json: one a line.
#ifndef TESTS_TOOLS_JSON_LINES_H
#define TESTS_TOOLS_JSON_LINES_H

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tooltest {

// Each line parsed; a line that is no JSON fails the test.
inline std::vector<Json::Value> JsonLines(const std::string& out) {
    std::vector<Json::Value> objects;
    std::istringstream lines(out);
    std::string line;
    Json::CharReaderBuilder b;
    while (std::getline(lines, line)) {
        Json::Value v;
        std::string errors;
        std::unique_ptr<Json::CharReader> r(b.newCharReader());
        EXPECT_TRUE(r->parse(line.data(), line.data() + line.size(), &v, &errors)) << line << ": " << errors;
        EXPECT_TRUE(v.isObject()) << line;
        objects.push_back(v);
    }
    return objects;
}

}  // namespace tooltest

#endif
