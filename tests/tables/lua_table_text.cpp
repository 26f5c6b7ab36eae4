/*
 * Finds the text behind a `local NAME =` and parses it by recursive descent, straight from the
 * characters and without a separate token step. ValueOfLocal gives the starting position, and a
 * Reader moves on from there through one shared position, with Table, Key and ValueOf calling each
 * other for nested tables. The first failure records its line and reason, and every caller passes
 * the false straight up, so that message is the one reported.
 */
#include "lua_table_text.h"

#include <cctype>
#include <cstdlib>

namespace luatext {
namespace {

// The cast matters: a negative char, as bytes above 127 can be, is undefined behaviour for the
// cctype functions.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Reads from one position of the source on.
class Reader {
public:
    // Only a reference to the source is kept, so the text must outlive the Reader.
    Reader(const std::string& s, size_t at) : m_s(s), m_at(at) {}

    // Reads from the opening brace to just behind the matching closing one; what follows in the
    // source is not looked at. Entries read before a failure stay in out.
    bool Table(luatext::Table& out) {
        Skip();
        if (!Take('{')) return Fail("'{' expected");
        for (;;) {
            Skip();
            if (Take('}')) return true;
            std::string key;
            if (!Key(key)) return false;
            Skip();
            if (!Take('=')) return Fail("'=' expected after key " + key);
            Value v;
            if (!ValueOf(v)) return false;
            // Integer keys are compared by their decimal text, so [4] and [0x4] in one table are
            // the same key given twice.
            if (!out.emplace(key, v).second) return Fail("key " + key + " given twice");
            Skip();
            // Back at the top of the loop a closing brace is accepted at once, which is what
            // allows a separator after the last entry.
            if (Take(',') || Take(';')) continue;
            Skip();
            if (Take('}')) return true;
            return Fail("',' or '}' expected");
        }
    }

    bool Integer(long long& out) {
        Skip();
        std::string text;
        if (!IntegerText(text)) return false;
        out = std::strtoll(text.c_str(), nullptr, 0);
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    // Returns false so that a caller can record the error and give up in one statement. The line
    // is 1 plus the newlines before the current position.
    bool Fail(const std::string& why) {
        size_t line = 1;
        for (size_t i = 0; i < m_at && i < m_s.size(); ++i) line += m_s[i] == '\n';
        m_error = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    bool Take(char c) {
        if (m_at < m_s.size() && m_s[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Blanks and comments ("--" to the end of the line; long comments are
    // not used by the tables).
    void Skip() {
        // Blanks and comments may alternate, so the loop runs until neither is found. A comment
        // stops at its newline, which the next round skips as a blank.
        while (m_at < m_s.size()) {
            if (std::isspace(static_cast<unsigned char>(m_s[m_at])) != 0) {
                ++m_at;
            } else if (m_s.compare(m_at, 2, "--") == 0) {
                while (m_at < m_s.size() && m_s[m_at] != '\n') ++m_at;
            } else {
                return;
            }
        }
    }

    bool Key(std::string& key) {
        if (Take('[')) {
            Skip();
            if (m_at < m_s.size() && (m_s[m_at] == '"' || m_s[m_at] == '\'')) {
                if (!String(key)) return false;
            } else if (!IntegerText(key)) {
                return false;
            }
            Skip();
            return Take(']') || Fail("']' expected");
        }
        if (m_at < m_s.size() && IsNameStart(m_s[m_at])) {
            while (m_at < m_s.size() && IsNameChar(m_s[m_at])) key += m_s[m_at++];
            return true;
        }
        return Fail("a key expected ([integer], [\"string\"] or a name)");
    }

    bool ValueOf(Value& v) {
        Skip();
        if (m_at >= m_s.size()) return Fail("a value expected");
        const char c = m_s[m_at];
        if (c == '"' || c == '\'') {
            v.kind = Value::Kind::String;
            return String(v.text);
        }
        if (c == '{') {
            v.kind = Value::Kind::Table;
            // Each nested table gets an object of its own; copying the Value into the outer table
            // afterwards shares it through the pointer.
            v.table = std::make_shared<luatext::Table>();
            return Table(*v.table);
        }
        v.kind = Value::Kind::Integer;
        return IntegerText(v.text);
    }

    // A decimal or 0x hexadecimal integer, kept as its decimal text.
    bool IntegerText(std::string& out) {
        // Takes the whole run of letters, digits and underscores before converting, so 0x4 is read
        // in one piece and becomes "4", while 12ab is refused instead of being read as 12.
        const size_t start = m_at;
        if (m_at < m_s.size() && m_s[m_at] == '-') ++m_at;
        while (m_at < m_s.size() && IsNameChar(m_s[m_at])) ++m_at;
        const std::string text = m_s.substr(start, m_at - start);
        char* end = nullptr;
        const long long n = std::strtoll(text.c_str(), &end, 0);
        if (text.empty() || end == nullptr || *end != '\0') {
            m_at = start;
            return Fail("an integer expected, not \"" + text + "\"");
        }
        out = std::to_string(n);
        return true;
    }

    // The caller has checked that the position is on a quote. The same quote character closes the
    // string, so the other kind may stand inside it.
    bool String(std::string& out) {
        const char quote = m_s[m_at++];
        for (;;) {
            if (m_at >= m_s.size() || m_s[m_at] == '\n') return Fail("string not closed");
            const char c = m_s[m_at++];
            if (c == quote) return true;
            if (c == '\\') {
                if (m_at >= m_s.size()) return Fail("string not closed");
                const char e = m_s[m_at++];
                // Besides \n and \t, an escaped character stands for itself, so an escaped quote
                // does not close the string.
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                out += c;
            }
        }
    }

    const std::string& m_s;
    size_t m_at;
    std::string m_error;
};

// Where the value of `local NAME =` begins, or npos.
size_t ValueOfLocal(const std::string& source, const std::string& name) {
    size_t from = 0;
    for (;;) {
        const size_t at = source.find("local " + name, from);
        if (at == std::string::npos) return at;
        from = at + 1;
        // The match must be a whole word at both ends: here no name character may come before
        // "local", and below none may follow the name, so COLOUR_NAMES does not match
        // COLOUR_NAMES_OLD.
        if (at > 0 && IsNameChar(source[at - 1])) continue;
        // 6 is the length of "local " with its blank.
        size_t i = at + 6 + name.size();
        if (i < source.size() && IsNameChar(source[i])) continue;
        while (i < source.size() && (source[i] == ' ' || source[i] == '\t')) ++i;
        // A second '=' would make this a comparison, not an assignment. If the test fails, the
        // search goes on one character behind the last match.
        if (i < source.size() && source[i] == '=' && (i + 1 >= source.size() || source[i + 1] != '=')) return i + 1;
    }
}

}  // namespace

bool ReadLocalTable(const std::string& source, const std::string& name, Table& out, std::string& error) {
    const size_t at = ValueOfLocal(source, name);
    if (at == std::string::npos) {
        error = "no \"local " + name + " =\"";
        return false;
    }
    Reader r(source, at);
    if (!r.Table(out)) {
        error = r.Error();
        return false;
    }
    return true;
}

bool ReadLocalInteger(const std::string& source, const std::string& name, long long& out, std::string& error) {
    const size_t at = ValueOfLocal(source, name);
    if (at == std::string::npos) {
        error = "no \"local " + name + " =\"";
        return false;
    }
    Reader r(source, at);
    if (!r.Integer(out)) {
        error = r.Error();
        return false;
    }
    return true;
}

}  // namespace luatext
