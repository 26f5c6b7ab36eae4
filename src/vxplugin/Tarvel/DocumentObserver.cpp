/*
 * Turns a place in a document into text, collecting its steps from the innermost up to the root
 * and writing them in reverse.
 */
#include "Tarvel/DocumentObserver.h"

#include <vector>

namespace DocumentReport {
namespace {

std::string Render(const Path& path, bool bIndices) {
    std::vector<const Path*> steps;
    for (const Path* p = &path; p != nullptr && !p->IsRoot(); p = p->pUp) steps.push_back(p);
    std::string out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const Path& step = **it;
        if (step.pszKey != nullptr) {
            // Only a key after something takes a dot: "contents", element 1, "column" gives
            // "contents[1].column".
            if (!out.empty()) out += '.';
            out += step.pszKey;
        } else {
            out += bIndices ? "[" + std::to_string(step.uiIndex) + "]" : std::string("[]");
        }
    }
    return out;
}

}  // namespace

std::string Path::Text() const { return Render(*this, true); }

std::string Path::Pattern() const { return Render(*this, false); }

}  // namespace DocumentReport
