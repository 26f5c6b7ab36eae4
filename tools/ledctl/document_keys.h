// The keys of the display document, by the object that holds them: what the
// plugin reads, so that any other key can be named as unknown, with the
// known key it was probably meant to be.
#ifndef LEDCTL_DOCUMENT_KEYS_H
#define LEDCTL_DOCUMENT_KEYS_H

#include <string>
#include <vector>

namespace ledctl {

enum class Holder {
    Root,         // the document
    Params,       // params
    DefaultFont,  // params.fontConfig
    Colour,       // any fontConfig.color
    DefaultShow,  // params.showConfig
    Content,      // an element of params.contents
    Trigger,      // its triggerShow
    TagField,     // an element of triggerShow.tagTexts
    CustomField,  // an element of triggerShow.customTexts
    LineFont,     // triggerShow.fontConfig
    LineShow,     // triggerShow.showConfig
    Area,         // triggerShow.textArea
};

const std::vector<std::string>& KnownKeys(Holder holder);

// What to tell about an unknown key in that holder: "did you mean horAlign?"
// for a near miss of one of its keys, "size belongs in
// params.contents[].triggerShow.fontConfig" for a key of another holder, or empty.
std::string UnknownKeyHint(Holder holder, const std::string& key);

}  // namespace ledctl

#endif
