/*
 * Parses connection strings into a map and looks values up, upper-casing keys on both sides so
 * that case does not matter.
 */
#include "DevPlus/DevPlus_Utils.h"

void StringUpCase(std::string& strText) {
    for (char& c : strText) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

bool CDevConnectString::Parser(const std::string& strConnect) {
    m_mapKeyValue.clear();
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type semi = strConnect.find(';', start);
        // Only text closed by a semicolon counts: "ip=a;port=5" stores IP and drops the port.
        if (semi == std::string::npos) break;
        std::string::size_type eq = strConnect.find('=', start);
        // The first equals sign splits the pair, so "k=a=b;" gives K the value "a=b"; one found
        // past the semicolon belongs to a later pair.
        if (eq != std::string::npos && eq < semi) {
            std::string key = strConnect.substr(start, eq - start);
            std::string value = strConnect.substr(eq + 1, semi - eq - 1);
            if (!key.empty() && !value.empty()) {
                StringUpCase(key);
                // A repeated key keeps its last non-empty value.
                m_mapKeyValue[key] = value;
            }
        }
        start = semi + 1;
    }
    return true;
}

std::string CDevConnectString::GetValue(const std::string& strKey) const {
    if (strKey.empty()) return std::string();
    std::string key = strKey;
    StringUpCase(key);
    std::map<std::string, std::string>::const_iterator it = m_mapKeyValue.find(key);
    return it != m_mapKeyValue.end() ? it->second : std::string();
}
