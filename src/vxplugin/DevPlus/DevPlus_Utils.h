// Connection strings: "KEY=value;KEY=value;" with case-insensitive keys.
#ifndef DEVPLUS_UTILS_H
#define DEVPLUS_UTILS_H

#include <map>
#include <string>

// Upper-cases a to z in place; every other byte stays.
void StringUpCase(std::string& strText);

class CDevConnectString {
public:
    CDevConnectString() {}
    virtual ~CDevConnectString() {}

    // Splits the text into pairs, replacing what an earlier parse left. Always true.
    bool Parser(const std::string& strConnect);
    // The value stored for the key (any case), or the empty text.
    std::string GetValue(const std::string& strKey) const;

private:
    std::map<std::string, std::string> m_mapKeyValue;  // keys upper-cased
};

#endif
