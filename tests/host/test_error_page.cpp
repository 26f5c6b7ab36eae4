// The error codes as the pages for hosts give them agree with the one list
// of dev/DEV_Errors.h: the table of docs/hosting.md (code, name, text), and
// every code quoted with its text anywhere in docs/, as in
// 0x82000006 ("Plugin: the param is null").
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dev/DEV_Errors.h"

namespace {

struct ListedError {
    std::string name;
    std::string text;
};

// The public list, by code.
const std::map<unsigned, ListedError>& List() {
    static const std::map<unsigned, ListedError> list = {
#define LISTED_ERROR(name, code, text) {code, {#name, text}},
        DEV_ERROR_LIST(LISTED_ERROR)
#undef LISTED_ERROR
    };
    return list;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cells of a table row "| a | b | c |", trimmed.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|')) {
        const size_t b = cell.find_first_not_of(' ');
        const size_t e = cell.find_last_not_of(' ');
        cells.push_back(b == std::string::npos ? std::string() : cell.substr(b, e - b + 1));
    }
    return cells;
}

TEST(ErrorPage, TheHostingTableAgreesWithTheList) {
    const std::string page = ReadFile(LEDSCREEN_DOCS_DIR "/hosting.md");
    const size_t section = page.find("\n## Error codes\n");
    ASSERT_NE(section, std::string::npos) << "docs/hosting.md has no section Error codes";
    std::stringstream lines(page.substr(section + 1));
    std::string line;
    std::getline(lines, line);  // the heading
    size_t rows = 0;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0) break;
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;  // the first table of the section ends here
            continue;
        }
        inTable = true;
        const std::vector<std::string> cells = Cells(line);
        if (cells.empty() || cells[0].rfind("0x", 0) != 0) continue;  // the head and its rule
        ASSERT_GE(cells.size(), 3u) << line;
        const unsigned code = static_cast<unsigned>(std::stoul(cells[0], nullptr, 16));
        const auto listed = List().find(code);
        ASSERT_NE(listed, List().end()) << cells[0] << " is not in DEV_ERROR_LIST";
        EXPECT_EQ(cells[1], "`" + listed->second.name + "`") << cells[0];
        EXPECT_EQ(cells[2], listed->second.text) << cells[0];
        ++rows;
    }
    EXPECT_GT(rows, 0u) << "no row of codes found in the table of Error codes";
}

TEST(ErrorPage, EveryQuotedTextIsTheListedOne) {
    DIR* dir = opendir(LEDSCREEN_DOCS_DIR);
    ASSERT_NE(dir, nullptr) << LEDSCREEN_DOCS_DIR;
    std::vector<std::string> pages;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0) pages.push_back(name);
    }
    closedir(dir);
    const std::regex quoted("0x(82[0-9a-fA-F]{6}) \\(\"([^\"]*)\"\\)");
    size_t seen = 0;
    for (const std::string& name : pages) {
        const std::string text = ReadFile(std::string(LEDSCREEN_DOCS_DIR "/") + name);
        for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m) {
            const unsigned code = static_cast<unsigned>(std::stoul((*m)[1].str(), nullptr, 16));
            const auto listed = List().find(code);
            ASSERT_NE(listed, List().end()) << name << ": " << (*m)[0].str();
            EXPECT_EQ((*m)[2].str(), listed->second.text) << name << ": " << (*m)[0].str();
            ++seen;
        }
    }
    EXPECT_GT(seen, 0u) << "no code quoted with its text in docs/";
}

}  // namespace
