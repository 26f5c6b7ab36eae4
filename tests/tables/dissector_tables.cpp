/*
 * Compares the name tables of a Lua source with the core's rows and returns each difference as one
 * message, so an empty vector means that they agree. The Lua table is read through luatext, the
 * core's rows become a map from code to name, and Compare walks both in turn. A table that cannot
 * be read ends the comparison with a single message saying why.
 */
#include "dissector_tables.h"

#include <cstdlib>
#include <map>

#include "Tarvel/DisplayCodes.h"
#include "lua_table_text.h"

namespace tables {
namespace {

const char kCore[] = "Tarvel/DisplayCodes.h";

using Names = std::map<long long, std::string>;

// The entries of one Lua name table against the core's names; what names
// the table in messages ("EFFECT_NAMES.V6") and what names a code of the
// core ("V6 show code").
void Compare(const luatext::Table& lua, const Names& core, const std::string& where, const std::string& what,
             std::vector<std::string>& out) {
    // First pass, over the Lua entries. They come in the order of their key text, so [26] is
    // reported before [6].
    for (const auto& entry : lua) {
        const std::string at = where + "[" + entry.first + "]";
        char* end = nullptr;
        // The reader has already turned integer keys into decimal text, [0x4] into "4", so base 10
        // is enough; anything left behind the digits marks a name such as flash.
        const long long code = std::strtoll(entry.first.c_str(), &end, 10);
        if (entry.first.empty() || *end != '\0') {
            out.push_back(where + "." + entry.first + ": a key that is no integer code");
            continue;
        }
        if (entry.second.kind != luatext::Value::Kind::String) {
            out.push_back(at + ": a value that is no string");
            continue;
        }
        const auto c = core.find(code);
        if (c == core.end()) {
            out.push_back(at + " = \"" + entry.second.text + "\": the core has no " + what + " " + entry.first + " (" +
                          kCore + ")");
        } else if (c->second != entry.second.text) {
            out.push_back(at + " is \"" + entry.second.text + "\", the core names " + what + " " + entry.first + " \"" +
                          c->second + "\" (" + kCore + ")");
        }
    }
    // Second pass, for codes the Lua table lacks. An entry whose value is of the wrong kind still
    // counts as present here, so it gives one message, not two.
    for (const auto& c : core) {
        if (lua.count(std::to_string(c.first)) == 0) {
            out.push_back(where + " has no [" + std::to_string(c.first) + "]: the core's " + what + " " +
                          std::to_string(c.first) + " is \"" + c.second + "\" (" + kCore + ")");
        }
    }
}

Names CoreShowCodes(bool v6) {
    Names n;
    for (const DisplayCodes::ShowModeRow& r : DisplayCodes::kShowModes) {
        const int code = v6 ? r.iCodeV6 : r.iCodeV5;
        // A row with 0 for this generation adds no entry, so a Lua entry [0] would be reported as
        // unknown.
        if (code != 0) n[code] = r.pszName;
    }
    return n;
}

Names CoreColours() {
    Names n;
    for (const DisplayCodes::ColourRow& r : DisplayCodes::kColours) n[r.iCode] = r.pszName;
    return n;
}

}  // namespace

std::vector<std::string> CompareEffectNames(const std::string& luaSource) {
    std::vector<std::string> out;
    luatext::Table lua;
    std::string error;
    if (!luatext::ReadLocalTable(luaSource, "EFFECT_NAMES", lua, error)) return {"cannot read EFFECT_NAMES: " + error};
    const std::map<std::string, Names> core = {{"V5", CoreShowCodes(false)}, {"V6", CoreShowCodes(true)}};
    for (const auto& g : lua) {
        const auto c = core.find(g.first);
        if (c == core.end()) {
            out.push_back("EFFECT_NAMES." + g.first + ": no generation of the core (V5, V6)");
        } else if (g.second.kind != luatext::Value::Kind::Table) {
            out.push_back("EFFECT_NAMES." + g.first + ": no table");
        } else {
            Compare(*g.second.table, c->second, "EFFECT_NAMES." + g.first, g.first + " show code", out);
        }
    }
    // A missing generation gives this one message instead of one for each of its codes.
    for (const auto& c : core) {
        if (lua.count(c.first) == 0) out.push_back("EFFECT_NAMES has no " + c.first + " table");
    }
    return out;
}

std::vector<std::string> CompareColourNames(const std::string& luaSource) {
    std::vector<std::string> out;
    luatext::Table lua;
    std::string error;
    if (!luatext::ReadLocalTable(luaSource, "COLOUR_NAMES", lua, error)) return {"cannot read COLOUR_NAMES: " + error};
    Compare(lua, CoreColours(), "COLOUR_NAMES", "colour code", out);
    return out;
}

}  // namespace tables
