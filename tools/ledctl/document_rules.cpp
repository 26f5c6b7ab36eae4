// The keys of a document, read in the order and by the rules of the plugin's
// parser: which are required and of what kind, which code refuses the
// document when one is wrong, which keys the parser does not know, and the
// values it accepts but does not take as they stand (colours and show modes
// that fall back, numbers cut to their field's width).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "document_facts.h"
#include "document_keys.h"
#include "source_text.h"

namespace ledctl {

const char kCodeValue[] = "0x04335385";
const char kCodeStructure[] = "0x04335017";

namespace {

// A column beyond this could never reach a screen; the plugin refuses it.
const long long kMaxColumn = 461;

std::string Join(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

// what is also kept on its own, beside the message that joins it with the consequence. A null
// code, as Warning passes, becomes an empty string, since a std::string cannot be made from null.
Diagnostic MakeDiagnostic(Severity severity, Refusal refusal, const char* code, const Spot& at, const std::string& what,
                          const std::string& consequence) {
    Diagnostic d;
    d.what = what;
    d.severity = severity;
    d.refusal = refusal;
    d.code = code != nullptr ? code : "";
    d.path = at.path;
    d.offset = at.offset;
    d.message = consequence.empty() ? what : what + "; " + consequence;
    return d;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void Findings::Refused(const char* code, const Spot& at, const std::string& message) {
    Add(MakeDiagnostic(Severity::Error, Refusal::Intake, code, at, message,
                       std::string("the plugin refuses the document (code ") + code + ")"));
}

void Findings::NotLaidOut(const Spot& at, const std::string& message) { Refused(kCodeValue, at, message); }

void Findings::Warning(const Spot& at, const std::string& message) {
    Add(MakeDiagnostic(Severity::Warning, Refusal::None, nullptr, at, message, std::string()));
}

void Findings::Report(Severity severity, Refusal refusal, const char* code, const Spot& at, const std::string& what,
                      const std::string& consequence) {
    Add(MakeDiagnostic(severity, refusal, code, at, what, consequence));
}

// JsonCpp counts offsets from the start of the text it parsed; adding the base turns them into
// offsets in the whole document. That text is held by reference and must outlive this object.
size_t JsonSpan::Start(const Json::Value& v) const { return m_base + static_cast<size_t>(v.getOffsetStart()); }

size_t JsonSpan::Limit(const Json::Value& v) const { return m_base + static_cast<size_t>(v.getOffsetLimit()); }

// Back from the value over blanks, the colon, blanks, to the key's closing
// quote, then to its opening quote (one not escaped by a backslash).
size_t JsonSpan::KeyStart(const Json::Value& v) const {
    const size_t start = Start(v);
    size_t i = start;
    while (i > 0 && IsWhite(m_text[i - 1])) --i;
    // A value with no colon before it, such as an array element, has no key, so its own start is
    // the answer.
    if (i == 0 || m_text[i - 1] != ':') return start;
    --i;
    while (i > 0 && IsWhite(m_text[i - 1])) --i;
    if (i == 0 || m_text[i - 1] != '"') return start;
    // In "a": 5 the value starts at 5, the closing quote is at 2, and the search going down finds
    // the opening one at 0. q stays one above the position tested, so the unsigned index cannot
    // drop below zero.
    for (size_t q = i - 1; q > 0; --q) {
        if (m_text[q - 1] != '"') continue;
        // Counts the backslashes directly before the quote: an odd number escapes it, so it
        // belongs to the key, while an even number is made of escaped backslashes and leaves it a
        // real quote.
        size_t slashes = 0;
        while (q - 1 > slashes && m_text[q - 2 - slashes] == '\\') ++slashes;
        if (slashes % 2 == 0) return q - 1;
    }
    return start;
}

std::string JsonSpan::Token(const Json::Value& v) const {
    const size_t start = std::min(Start(v), m_text.size());
    return m_text.substr(start, std::min(Limit(v), m_text.size()) - start);
}

std::string JsonSpan::Raw(const Json::Value& v) const {
    const size_t start = Start(v);
    const size_t limit = std::min(Limit(v), m_text.size());
    std::string raw;
    size_t chars = 0;
    // The limit counts characters, not bytes, and each step takes the whole decoded length, so the
    // cut does not split a character. The dots appear only when a 25th one follows. The length
    // must be at least 1, or the loop would not advance.
    for (size_t i = start; i < limit; ++chars) {
        if (chars == 24) return raw + "...";
        const size_t n = DecodeUtf8At(m_text, i).length;
        raw.append(m_text, i, n);
        i += n;
    }
    return raw;
}

namespace {

// Null for a number without a name. Modes 7 and 8 are named though ShowCode has no code for them,
// which lets WithoutCode name them in its warning.
const char* ShowModeName(long long mode) {
    switch (mode) {
        case 0:
            return "random";
        case 1:
            return "static";
        case 6:
            return "flash";
        case 7:
            return "snow";
        case 8:
            return "bubble";
        case 14:
            return "felt";
        case 15:
            return "up";
        case 16:
            return "right";
        case 17:
            return "down";
        default:
            return nullptr;
    }
}

const char* AlignName(long long align) {
    switch (align) {
        case 1:
            return "centre";
        case 2:
            return "right";
        default:
            return "left";
    }
}

}  // namespace

// The same mode can have different codes on the two kinds of screen: 15 gives 94 on a V6 one and
// 26 otherwise, while 1 is the same on both. Modes 0, 7, 8 and every number not listed give 0.
int ShowCode(long long mode, bool v6) {
    switch (mode) {
        case 1:
            return 1;
        case 6:
            return v6 ? 6 : 41;
        case 14:
            return v6 ? 97 : 28;
        case 15:
            return v6 ? 94 : 26;
        case 16:
            return v6 ? 96 : 29;
        case 17:
            return v6 ? 95 : 27;
        default:
            return 0;
    }
}

// Both values are cut to 8 bits before use, so a line's 256 counts as none and falls back to the
// document's mode. A missing key has value 0 and goes the same way.
long long LineShowMode(const DocumentFacts& doc, const LineFacts& line) {
    const long long own = line.showMode.value & 0xFF;
    return own != 0 ? own : doc.showMode.value & 0xFF;
}

namespace {

// The four colours a screen knows, as the plugin tells them: the three
// numbers packed into 0xRRGGBB without masking.
bool Recognised(long long red, long long green, long long blue) {
    // Numbers above 255 spill into the neighbouring colour: red 0, green 65280, blue 0 packs to
    // 0xFF0000 and counts as red, so masking here would change the answer. The casts keep shifts
    // of negative numbers well defined.
    const unsigned packed =
        (static_cast<unsigned>(red) << 16) | (static_cast<unsigned>(green) << 8) | static_cast<unsigned>(blue);
    return packed == 0xFF0000 || packed == 0x00FF00 || packed == 0x0000FF || packed == 0xFFFF00;
}

// A text as the plugin holds it after the GB2312 conversion: one byte per
// ASCII character, two per other; the others are kept in order.
void ScreenBytes(const std::string& utf8, std::string& bytes, std::vector<std::string>& wide) {
    // For characters above ASCII only the length of bytes means something: each adds the same two
    // bytes, and the character itself goes to wide. "A中" gives three bytes and one entry. A
    // negative code point is treated as a wide character too.
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Char c = DecodeUtf8At(utf8, i);
        if (c.codePoint >= 0 && c.codePoint < 0x80) {
            bytes += static_cast<char>(c.codePoint);
        } else {
            bytes += "\xB0\xA1";
            wide.push_back(utf8.substr(i, c.length));
        }
        i += c.length;
    }
}

// True when a JSON string as written escapes a character above ASCII with \u.
bool EscapesWideCharacter(const std::string& raw) {
    for (size_t i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i] != '\\') continue;
        if (raw[i + 1] == 'u' && i + 6 <= raw.size()) {
            const unsigned long cp = strtoul(raw.substr(i + 2, 4).c_str(), nullptr, 16);
            if (cp >= 0x80) return true;
        }
        ++i;  // the escaped character
    }
    return false;
}

// Walks the parsed document from the root down and fills the facts. Object, Int, Text and List all
// go through Read, which reports a key that is missing or of a wrong kind; their callers combine
// the valid flags and mostly carry on, so one pass collects the problems of many keys. An absent
// optional object is passed on as an Obj with a null v, whose members then read as missing, so
// callers need no special case for it.
class Walker {
public:
    Walker(const JsonSpan& span, Findings& found) : m_span(span), m_found(found) {}
    void Document(const Json::Value& root, DocumentFacts& facts);

private:
    // An object on the way: v is null when the key is missing or null.
    struct Obj {
        // Also null after a refusal; valid tells that apart from an optional object that is simply
        // absent.
        const Json::Value* v = nullptr;
        Spot at;
        bool valid = true;
    };

    struct KindTest {
        bool (Json::Value::*is)() const;
        const char* name;  // "an integer"
    };

    std::string Describe(const Json::Value& v) const;
    Spot Member(const Obj& parent, const char* key) const;
    const Json::Value* Read(const Obj& parent, const char* key, bool required, const char* code, const KindTest& kind,
                            Spot& at, bool& valid);
    Obj Object(const Obj& parent, const char* key, Holder holder, bool required);
    IntKey Int(const Obj& parent, const char* key, bool required);
    const Json::Value* Text(const Obj& parent, const char* key, Spot& at);
    Obj List(const Obj& parent, const char* key, bool required);
    void UnknownKeys(const Obj& o, Holder holder);
    ColourKey Colour(const Obj& font, bool& valid);
    void Params(const Obj& params, DocumentFacts& facts);
    void Line(const Json::Value& entry, const Spot& at, LineFacts& line);
    void Fields(const Obj& list, const char* textKey, Holder holder, std::map<long long, std::string>& columns,
                std::map<long long, std::string>& owners, bool custom, bool& valid);

    const JsonSpan& m_span;
    Findings& m_found;
};

// The wording has to agree with the test that refused the value, so numbers go by isInt and not by
// their stored type alone: 3000000000 is beyond the 32-bit range, and 2.5 is a fraction.
std::string Walker::Describe(const Json::Value& v) const {
    switch (v.type()) {
        case Json::nullValue:
            return "null";
        case Json::booleanValue:
            return "a boolean (" + m_span.Raw(v) + ")";
        case Json::intValue:
        case Json::uintValue:
            return v.isInt() ? "an integer (" + m_span.Raw(v) + ")"
                             : "a number beyond the 32-bit range (" + m_span.Raw(v) + ")";
        case Json::realValue: {
            const double d = v.asDouble();
            // JsonCpp takes a real with a whole value in range as an integer, so 5.0 is one here
            // and in Int; 1e10 is whole but too large.
            if (v.isInt()) return "an integer (" + m_span.Raw(v) + ")";
            return std::floor(d) == d ? "a number beyond the 32-bit range (" + m_span.Raw(v) + ")"
                                      : "a fraction (" + m_span.Raw(v) + ")";
        }
        case Json::stringValue:
            return "a string (" + m_span.Raw(v) + ")";
        case Json::arrayValue:
            return "an array";
        default:
            return "an object";
    }
}

Spot Walker::Member(const Obj& parent, const char* key) const {
    // Starts from the holder's offset, so a missing key is shown at the object that lacks it; a
    // key that is there, even with null, is shown at itself.
    Spot at{Join(parent.at.path, key), parent.at.offset};
    if (parent.v != nullptr && parent.v->isMember(key)) at.offset = m_span.KeyStart((*parent.v)[key]);
    return at;
}

// What the parser reads under key: the value when it is of the kind wanted
// (is), else null. A required key that is missing or null, and any key of
// another kind, refuses the document with code.
const Json::Value* Walker::Read(const Obj& parent, const char* key, bool required, const char* code,
                                const KindTest& kind, Spot& at, bool& valid) {
    at = Member(parent, key);
    // A missing holder or member yields JsonCpp's null value, so one kind test covers both cases.
    const Json::Value& v = parent.v != nullptr ? (*parent.v)[key] : Json::Value::nullSingleton();
    if ((v.*kind.is)()) return &v;
    // A required key that is not there is reported as "missing", while one written as null gets
    // the message about its kind. An optional key written as null passes silently, like an absent
    // one.
    if (required && (parent.v == nullptr || !parent.v->isMember(key))) {
        m_found.Refused(code, at, "missing");
        valid = false;
    } else if (required || !v.isNull()) {
        m_found.Refused(code, at, std::string("must be ") + kind.name + ", not " + Describe(v));
        valid = false;
    }
    return nullptr;
}

Walker::Obj Walker::Object(const Obj& parent, const char* key, Holder holder, bool required) {
    static const KindTest kObject = {&Json::Value::isObject, "an object"};
    Obj o;
    o.v = Read(parent, key, required, kCodeStructure, kObject, o.at, o.valid);
    if (o.v != nullptr) {
        // From here on the spot is the object's opening brace instead of its key, because Member
        // hands it on to keys missing inside. A refusal in Read has already used the key.
        o.at.offset = m_span.Start(*o.v);
        UnknownKeys(o, holder);
    }
    return o;
}

IntKey Walker::Int(const Obj& parent, const char* key, bool required) {
    static const KindTest kInteger = {&Json::Value::isInt, "an integer"};
    IntKey k;
    const Json::Value* v = Read(parent, key, required, kCodeValue, kInteger, k.at, k.valid);
    // An absent key keeps value 0, so code that must tell it from a written 0 has to look at
    // present. The kind test has passed by now, so asInt cannot throw.
    k.present = v != nullptr;
    if (k.present) k.value = v->asInt();
    return k;
}

// A required text; null when it is not one.
const Json::Value* Walker::Text(const Obj& parent, const char* key, Spot& at) {
    static const KindTest kString = {&Json::Value::isString, "a string"};
    bool valid = true;
    return Read(parent, key, true, kCodeStructure, kString, at, valid);
}

Walker::Obj Walker::List(const Obj& parent, const char* key, bool required) {
    static const KindTest kArray = {&Json::Value::isArray, "an array"};
    Obj o;
    o.v = Read(parent, key, required, kCodeStructure, kArray, o.at, o.valid);
    if (o.v != nullptr) o.at.offset = m_span.Start(*o.v);
    return o;
}

// Needs an existing object, as o.v is not tested. Its findings are warnings, so they do not make
// the document unusable.
void Walker::UnknownKeys(const Obj& o, Holder holder) {
    const std::vector<std::string>& known = KnownKeys(holder);
    for (const std::string& key : o.v->getMemberNames()) {
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        const std::string hint = UnknownKeyHint(holder, key);
        m_found.Warning(Spot{Join(o.at.path, key), m_span.KeyStart((*o.v)[key])},
                        "unknown key, ignored by the plugin" + (hint.empty() ? std::string() : "; " + hint));
    }
}

// A number left out counts as 0: {"red": 255} is recognised as red, while an empty object is given
// but not recognised. c.valid speaks of this colour alone; valid covers what the caller has read
// so far, so it can be lowered here but not raised again.
ColourKey Walker::Colour(const Obj& font, bool& valid) {
    ColourKey c;
    const Obj colour = Object(font, "color", Holder::Colour, false);
    c.at = colour.at;
    valid = valid && colour.valid;
    const IntKey red = Int(colour, "red", false);
    const IntKey green = Int(colour, "green", false);
    const IntKey blue = Int(colour, "blue", false);
    c.valid = colour.valid && red.valid && green.valid && blue.valid;
    valid = valid && c.valid;
    c.given = colour.v != nullptr;
    c.red = red.value;
    c.green = green.value;
    c.blue = blue.value;
    c.recognised = c.given && Recognised(c.red, c.green, c.blue);
    return c;
}

void Walker::Document(const Json::Value& root, DocumentFacts& facts) {
    Obj top;
    top.v = &root;
    top.at.offset = m_span.Start(root);
    // Looking up members of, say, an array is an error in JsonCpp, so the walk ends here with no
    // lines in facts.
    if (!root.isObject()) {
        m_found.Refused(kCodeStructure, top.at, "the document must be an object, not " + Describe(root));
        facts.usable = false;
        return;
    }
    UnknownKeys(top, Holder::Root);
    const Obj params = Object(top, "params", Holder::Params, true);
    if (!params.valid) {
        facts.usable = false;
        return;
    }
    Params(params, facts);
}

// Keeps reading after a bad key so that the rest is checked too, and gathers the outcome in valid.
// A bad contents ends it at once, since there are no lines to read.
void Walker::Params(const Obj& params, DocumentFacts& facts) {
    facts.width = Int(params, "width", true);
    facts.height = Int(params, "height", true);
    Spot treatyAt;
    const Json::Value* treaty = Text(params, "treatyTypeId", treatyAt);
    bool valid = facts.width.valid && facts.height.valid && treaty != nullptr;
    if (treaty != nullptr) {
        const std::string t = treaty->asString();
        facts.v6 = t == "trt8";
        std::string folded;
        // Folds only to find near misses: " TRT8" folds to "trt8", but v6 stays false and the
        // warning says so.
        for (char ch : t) {
            if (!IsWhite(ch)) folded += static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        }
        if (!facts.v6 && folded == "trt8") {
            m_found.Warning(treatyAt, m_span.Raw(*treaty) +
                                          " is not \"trt8\" (letter case and blanks count); "
                                          "the plugin takes the screen for a V5 one");
        }
    }

    const Obj font = Object(params, "fontConfig", Holder::DefaultFont, false);
    valid = valid && font.valid;
    facts.colour = Colour(font, valid);
    const Obj show = Object(params, "showConfig", Holder::DefaultShow, false);
    valid = valid && show.valid;
    facts.showMode = Int(show, "showMode", false);
    facts.horAlign = Int(show, "horAlign", false);
    valid = valid && facts.showMode.valid && facts.horAlign.valid;

    const Obj contents = List(params, "contents", true);
    facts.contents = contents.at;
    if (!contents.valid) {
        facts.usable = false;
        return;
    }
    for (Json::ArrayIndex i = 0; contents.v != nullptr && i < contents.v->size(); ++i) {
        const Json::Value& entry = (*contents.v)[i];
        LineFacts line;
        line.line = Spot{contents.at.path + "[" + std::to_string(i) + "]", m_span.Start(entry)};
        Line(entry, line.line, line);
        valid = valid && line.usable;
        // Entries that could not be read are kept as well, so lines[i] stays the entry
        // params.contents[i].
        facts.lines.push_back(std::move(line));
    }
    facts.usable = valid;
}

void Walker::Line(const Json::Value& entry, const Spot& at, LineFacts& line) {
    if (!entry.isObject()) {
        m_found.Refused(kCodeStructure, at, "must be an object, not " + Describe(entry));
        line.usable = false;
        return;
    }
    Obj element;
    element.v = &entry;
    element.at = at;
    UnknownKeys(element, Holder::Content);
    const Obj trigger = Object(element, "triggerShow", Holder::Trigger, false);
    bool valid = trigger.valid;
    // The spot for the text moves inward as holders turn up: the entry, triggerShow, then
    // tagTexts, or customTexts when there is no tagTexts.
    line.textAt = trigger.v != nullptr ? trigger.at : at;

    std::map<long long, std::string> columns;  // column -> text, the first one wins
    std::map<long long, std::string> owners;   // column -> path of the field that holds it
    const Obj tags = List(trigger, "tagTexts", false);
    valid = valid && tags.valid;
    if (tags.v != nullptr) {
        line.textAt = tags.at;
        // tagTexts goes first: Fields keeps the first text of a column, so a tag field beats a
        // custom one with the same number.
        Fields(tags, "tagText", Holder::TagField, columns, owners, false, valid);
    }
    const Obj customs = List(trigger, "customTexts", false);
    valid = valid && customs.valid;
    if (customs.v != nullptr) {
        if (tags.v == nullptr) line.textAt = customs.at;
        Fields(customs, "customText", Holder::CustomField, columns, owners, true, valid);
    }
    // Columns without text still leave their comma: 1 with A and 3 with B give "A,,B", and 3 alone
    // with C gives ",,C". The map is ordered, so its last key is the highest column, and the range
    // check in Fields bounds the loop at kMaxColumn.
    if (!columns.empty()) {
        const long long last = columns.rbegin()->first;
        for (long long k = 1; k <= last; ++k) {
            const auto it = columns.find(k);
            if (it != columns.end()) ScreenBytes(it->second, line.text, line.wideChars);
            if (k < last) line.text += ',';
        }
    }

    const Obj font = Object(trigger, "fontConfig", Holder::LineFont, false);
    valid = valid && font.valid;
    line.fontAt = font.at;
    line.colour = Colour(font, valid);
    const Obj show = Object(trigger, "showConfig", Holder::LineShow, false);
    valid = valid && show.valid;
    line.showMode = Int(show, "showMode", false);
    line.horAlign = Int(show, "horAlign", false);
    // Read after showConfig although it lies in fontConfig. Findings are numbered in the order
    // they are added, so moving this line would change the order of the errors.
    line.size = Int(font, "size", false);
    const Obj area = Object(trigger, "textArea", Holder::Area, false);
    valid = valid && area.valid;
    line.x = Int(area, "x", false);
    line.y = Int(area, "y", false);
    line.width = Int(area, "regionWidth", false);
    line.height = Int(area, "regionHeight", false);
    line.usable = valid && line.showMode.valid && line.horAlign.valid && line.size.valid && line.x.valid &&
                  line.y.valid && line.width.valid && line.height.valid;
}

void Walker::Fields(const Obj& list, const char* textKey, Holder holder, std::map<long long, std::string>& columns,
                    std::map<long long, std::string>& owners, bool custom, bool& valid) {
    for (Json::ArrayIndex j = 0; j < list.v->size(); ++j) {
        const Json::Value& field = (*list.v)[j];
        Obj f;
        f.at = Spot{list.at.path + "[" + std::to_string(j) + "]", m_span.Start(field)};
        // A bad element here is refused with the value code, unlike a bad entry of contents, which
        // gets the structure code.
        if (!field.isObject()) {
            m_found.Refused(kCodeValue, f.at,
                            std::string("must be an object with column and ") + textKey + ", not " + Describe(field));
            valid = false;
            continue;
        }
        f.v = &field;
        UnknownKeys(f, holder);
        const IntKey column = Int(f, "column", true);
        bool fieldValid = column.valid;
        // present is tested first because a missing or mistyped column has value 0 and has been
        // refused by Int already.
        if (column.present && (column.value < 1 || column.value > kMaxColumn)) {
            m_found.Refused(kCodeValue, column.at,
                            std::to_string(column.value) + " is outside 1 to " + std::to_string(kMaxColumn));
            fieldValid = false;
        }
        Spot textAt;
        // Read even after a bad column, so that both problems of a field are reported.
        const Json::Value* text = Text(f, textKey, textAt);
        fieldValid = fieldValid && text != nullptr;
        valid = valid && fieldValid;
        if (!fieldValid) continue;
        // The token as written is needed here, since asString has already turned the escapes into
        // characters.
        if (EscapesWideCharacter(m_span.Token(*text))) {
            m_found.Warning(textAt,
                            "a \\u escape of a character above ASCII reaches the screen as UTF-8, not "
                            "GB2312; write the character itself");
        }
        std::string value = text->asString();
        // An empty custom text becomes a blank, so it counts as text for the line; an empty tag
        // text stays empty.
        if (custom && value.empty()) value = " ";
        // A column already taken only warns and leaves valid as it is. Refused fields do not get
        // this far, so they do not occupy a column.
        const auto owner = owners.find(column.value);
        if (owner != owners.end()) {
            m_found.Warning(column.at, "column " + std::to_string(column.value) + " is taken by " + owner->second +
                                           "; the plugin shows that text, not this one");
            continue;
        }
        columns[column.value] = value;
        owners[column.value] = f.at.path;
    }
}

std::string Rgb(const ColourKey& c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

const char kNoneOfFour[] = " is none of red, green, blue and yellow; ";

// A number the plugin keeps the low 8 bits of; true when it is cut.
bool CutTo8Bits(const IntKey& k, Findings& found, const std::string& kept) {
    // 263 is kept as 7 and -1 as 255. The kept argument follows the number in the message, to name
    // what it has become, such as " (snow)".
    if (!k.present || (k.value & 0xFF) == k.value) return false;
    found.Warning(k.at, std::to_string(k.value) + " does not fit the field's 8 bits; the plugin keeps " +
                            std::to_string(k.value & 0xFF) + kept);
    return true;
}

std::string ModeName(long long mode) {
    const char* name = ShowModeName(mode);
    return name != nullptr ? std::string(" (") + name + ")" : std::string();
}

// A show mode the screens have no code for; true when it is one.
bool WithoutCode(const IntKey& k, long long mode, bool v6, Findings& found, const char* consequence) {
    // mode is the value after cutting, which may differ from k.value. 0 means that no mode was
    // chosen and is left to the caller. 7 is reported by name, 9 as none the screens know.
    if (mode == 0 || ShowCode(mode, v6) != 0) return false;
    const char* name = ShowModeName(mode);
    found.Warning(k.at, "show mode " + std::to_string(mode) +
                            (name != nullptr ? std::string(" (") + name + ") has no code on the screens"
                                             : std::string(" is none the screens know")) +
                            consequence);
    return true;
}

void ColourFallbacks(const DocumentFacts& doc, bool sends, Findings& found) {
    // If the default colour could not be read, there is no telling what lines fall back to, so
    // they are skipped as well.
    if (!doc.colour.valid) return;
    if (doc.colour.given && !doc.colour.recognised) {
        found.Warning(doc.colour.at,
                      Rgb(doc.colour) + kNoneOfFour + "lines without a colour of their own get colour code 0");
    }
    for (const LineFacts& line : doc.lines) {
        if (!line.colour.valid) continue;
        // A colour that is given but not recognised is reported even when no line has text; a
        // missing one only when some line has text and the default is missing too. If the default
        // is given but not recognised, the warning above has covered such lines.
        if (line.colour.given && !line.colour.recognised) {
            found.Warning(line.colour.at, Rgb(line.colour) + kNoneOfFour +
                                              (doc.colour.recognised ? "the plugin uses params.fontConfig.color instead"
                                                                     : "the plugin sends colour code 0"));
        } else if (!line.colour.given && !doc.colour.given && sends) {
            found.Warning(Spot{Join(line.fontAt.path, "color"), line.fontAt.offset},
                          "missing, and params.fontConfig.color gives none either; the plugin sends colour code 0");
        }
    }
}

void ShowFallbacks(const DocumentFacts& doc, bool sends, Findings& found) {
    // One number can earn two warnings: 263 is cut to 7, and 7 then has no show code.
    CutTo8Bits(doc.showMode, found, ModeName(doc.showMode.value & 0xFF));
    const long long fallback = doc.showMode.value & 0xFF;
    const bool fallbackWithoutCode =
        WithoutCode(doc.showMode, fallback, doc.v6, found, "; lines without a show mode of their own get show code 0");
    for (const LineFacts& line : doc.lines) {
        CutTo8Bits(line.showMode, found, ModeName(line.showMode.value & 0xFF));
        const long long own = line.showMode.value & 0xFF;
        // A line's 256 is cut to 0 and goes on to the fallback branch. A default without a code
        // was reported once above and is not repeated for each line.
        if (own != 0) {
            WithoutCode(line.showMode, own, doc.v6, found, "; the plugin sends show code 0");
        } else if (fallback == 0 && !fallbackWithoutCode && sends) {
            found.Warning(line.showMode.at,
                          "no show mode here or in params.showConfig.showMode; the plugin sends show code 0");
        }
    }
}

void AlignFallbacks(const DocumentFacts& doc, bool sends, Findings& found) {
    bool someLineWithout = false;
    for (const LineFacts& line : doc.lines) {
        someLineWithout = someLineWithout || !line.horAlign.present;
        if (!line.horAlign.present) continue;
        // The tests below use the cut value: 258 becomes 2 and is a valid right alignment after
        // its first warning.
        const long long kept = line.horAlign.value & 0xFF;
        CutTo8Bits(line.horAlign, found, std::string(" (") + AlignName(kept) + ")");
        if (kept > 2) {
            found.Warning(line.horAlign.at, std::to_string(kept) +
                                                " is none of 0 (left), 1 (centre) and 2 (right); the plugin aligns "
                                                "the line left");
        } else if (kept != 0) {
            // LineShowMode is asked because the mode may come from the document. Left alignment
            // needs no such warning, as a line that is not static starts at the left edge anyway.
            if (LineShowMode(doc, line) != 1) {
                found.Warning(line.horAlign.at,
                              "only static lines (show mode 1) are aligned; the plugin draws this "
                              "one from its area's left edge");
            }
        }
    }
    // A default of 0 asks for the left alignment such lines get anyway, so only another value is
    // worth a warning.
    if (sends && someLineWithout && doc.horAlign.present && doc.horAlign.value != 0) {
        found.Warning(doc.horAlign.at, "has no effect; the plugin aligns a line without a horAlign of its own left");
    }
}

void WireWidths(const DocumentFacts& doc, Findings& found) {
    for (const IntKey* side : {&doc.width, &doc.height}) {
        // Sides are checked for V6 documents only. 65600 is cut to 64, and a negative side is
        // caught too, as -1 becomes 65535.
        if (doc.v6 && side->present && (side->value & 0xFFFF) != side->value) {
            found.Warning(side->at, std::to_string(side->value) +
                                        " does not fit the field's 16 bits; the screen is "
                                        "told " +
                                        std::to_string(side->value & 0xFFFF));
        }
    }
    for (const LineFacts& line : doc.lines) {
        // 300 goes out as 44 while the layout goes on with 300, so the message gives both numbers.
        if (line.size.present && line.size.value > 255) {
            found.Warning(line.size.at, std::to_string(line.size.value) +
                                            " does not fit the field's 8 bits; the "
                                            "screen is told " +
                                            std::to_string(line.size.value & 0xFF) + ", the layout uses " +
                                            std::to_string(line.size.value));
        }
    }
}

}  // namespace

void ReadDocumentFacts(const Json::Value& root, const JsonSpan& span, Findings& found, DocumentFacts& facts) {
    // The walk has to finish first, since the rules after it compare lines with the document's
    // defaults and need to know whether any line has text. When the walk ends early, lines is
    // empty and the loops over it do nothing.
    Walker(span, found).Document(root, facts);
    bool sends = false;
    for (const LineFacts& line : facts.lines) sends = sends || !line.text.empty();
    ColourFallbacks(facts, sends, found);
    ShowFallbacks(facts, sends, found);
    AlignFallbacks(facts, sends, found);
    WireWidths(facts, found);
}

}  // namespace ledctl
