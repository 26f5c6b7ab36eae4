// Whether a character can reach a screen: the screens take GB2312, and the
// plugin converts every document to it before reading it. The check asks this
// seam, so that it judges characters by the very conversion the plugin uses.
#ifndef LEDCTL_CHARACTER_SET_H
#define LEDCTL_CHARACTER_SET_H

#include <string>

namespace host {
class PluginLibrary;
}

namespace ledctl {

class CharacterSet {
public:
    virtual ~CharacterSet() = default;
    // True when the character (one well-formed UTF-8 sequence) has a GB2312 code.
    virtual bool HasGb2312Code(const std::string& utf8Char) const = 0;
};

// The plugin's own exported UTF_8ToGB2312.
class PluginCharacterSet : public CharacterSet {
public:
    // False, with the reason in error, when the plugin exports no converter.
    bool Bind(const host::PluginLibrary& plugin, std::string& error);
    bool HasGb2312Code(const std::string& utf8Char) const override;

private:
    using Convert = void (*)(unsigned char*, int, unsigned char*, int);
    Convert m_convert = nullptr;
};

}  // namespace ledctl

#endif
