/*
 * Keeps one table of the keys each kind of object may hold, and answers two questions from it:
 * which keys are known there, and what to say about one that is not. The hint first looks for a
 * close spelling among the object's own keys, ignoring case, and only then for the exact key in
 * the table as a whole. The table is built on first use and stays unchanged, so the references
 * handed out remain valid.
 */
#include "document_keys.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace ledctl {
namespace {

struct HolderKeys {
    Holder holder;
    const char* where;  // how the docs name the holder
    std::vector<std::string> keys;
};

const std::vector<HolderKeys>& AllHolders() {
    static const std::vector<HolderKeys> all = {
        {Holder::Root, "the document's top level", {"params", "$schema"}},
        {Holder::Params, "params", {"width", "height", "treatyTypeId", "fontConfig", "showConfig", "contents"}},
        {Holder::DefaultFont, "params.fontConfig", {"color"}},
        {Holder::Colour, "fontConfig.color", {"red", "green", "blue"}},
        {Holder::DefaultShow, "params.showConfig", {"showMode", "horAlign"}},
        {Holder::Content, "params.contents[]", {"triggerShow"}},
        {Holder::Trigger,
         "params.contents[].triggerShow",
         {"tagTexts", "customTexts", "fontConfig", "showConfig", "textArea"}},
        {Holder::TagField, "params.contents[].triggerShow.tagTexts[]", {"column", "tagText"}},
        {Holder::CustomField, "params.contents[].triggerShow.customTexts[]", {"column", "customText"}},
        {Holder::LineFont, "params.contents[].triggerShow.fontConfig", {"color", "size"}},
        {Holder::LineShow, "params.contents[].triggerShow.showConfig", {"showMode", "horAlign"}},
        {Holder::Area, "params.contents[].triggerShow.textArea", {"x", "y", "regionWidth", "regionHeight"}},
    };
    return all;
}

const HolderKeys& Find(Holder holder) {
    for (const HolderKeys& h : AllHolders()) {
        if (h.holder == holder) return h;
    }
    return AllHolders().front();
}

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b, so row 0
    // is pure insertion and column 0 pure deletion.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit, not two: "hieght" is 1 away from "height".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

const std::vector<std::string>& KnownKeys(Holder holder) { return Find(holder).keys; }

std::string UnknownKeyHint(Holder holder, const std::string& key) {
    const std::string lower = Lower(key);
    const size_t allowed = key.size() <= 4 ? 1 : 2;
    std::string best;
    // Starting one above the limit makes the strict comparison below accept only distances within
    // it; of equal distances the first in the table stays.
    size_t bestDistance = allowed + 1;
    for (const std::string& known : KnownKeys(holder)) {
        const size_t d = Distance(lower, Lower(known));
        if (d < bestDistance) {
            best = known;
            bestDistance = d;
        }
    }
    if (!best.empty()) return "did you mean " + best + "?";
    // The first holder in table order wins, so color is placed in params.fontConfig even though a
    // line's fontConfig has it too.
    for (const HolderKeys& h : AllHolders()) {
        if (std::find(h.keys.begin(), h.keys.end(), key) != h.keys.end()) {
            return key + " belongs in " + h.where;
        }
    }
    return std::string();
}

}  // namespace ledctl
