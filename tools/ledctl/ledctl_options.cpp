#include "ledctl_options.h"

#include <algorithm>

#include "cli_args.h"
#include "command_table.h"
#include "document_files.h"

namespace ledctl {
namespace {

struct OptionSpec {
    const char* name;
    const char* alias;      // or null
    const char* valueName;  // null for a flag
    unsigned bit;           // 0: every command takes it
    const char* help;       // lines of at most 60 characters
    // An option with a value reads it, or stores it as given in its text
    // member; a flag sets its member.
    bool (*apply)(const std::string& value, CtlOptions& o, std::string& error);
    bool CtlOptions::*flag;
    std::string CtlOptions::*text = nullptr;
};

bool SetPlugin(const std::string& v, CtlOptions& o, std::string& error) {
    if (v.empty()) {
        error = "--plugin: empty path";
        return false;
    }
    o.plugin = v;
    return true;
}

bool AddTarget(const std::string& v, CtlOptions& o, std::string& error) {
    if (!cli::IsDottedIPv4(v)) {
        error = "--target: not an IPv4 address in dotted form: " + v;
        return false;
    }
    if (std::find(o.targets.begin(), o.targets.end(), v) != o.targets.end()) {
        error = "--target " + v + " given twice";
        return false;
    }
    o.targets.push_back(v);
    return true;
}

// A whole number from lo to hi into out; otherwise "REASON: VALUE" in error.
bool SetNumber(const std::string& v, long lo, long hi, const char* reason, int& out, std::string& error) {
    long n = 0;
    if (!cli::ReadNumber(v, lo, hi, n)) {
        error = std::string(reason) + ": " + v;
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool SetPort(const std::string& v, CtlOptions& o, std::string& error) {
    return SetNumber(v, 1, 65535, "--port: not a port number from 1 to 65535", o.port, error);
}

bool SetWait(const std::string& v, CtlOptions& o, std::string& error) {
    return SetNumber(v, 1, 600, "--wait: not a number of seconds from 1 to 600", o.waitSeconds, error);
}

const std::vector<OptionSpec>& Options() {
    static const std::vector<OptionSpec> table = {
        {"--plugin", nullptr, "PATH", 0, "the plugin library (default: the one built or installed\nwith ledctl)",
         SetPlugin, nullptr},
        {"--target", nullptr, "ADDR", kOptTarget,
         "a screen's IPv4 address; show and watch take it more\nthan once, one screen each", AddTarget, nullptr},
        {"--port", nullptr, "N", kOptPort,
         "the port of the connection string (10000); frames always\ngo to 10000, the status probe uses this port",
         SetPort, nullptr},
        {"--wait", nullptr, "S", kOptWait,
         "seconds after which an answer counts as late (10); the\nsend is followed to its end all the same", SetWait,
         nullptr},
        {"--json", nullptr, nullptr, kOptJson,
         "one JSON object per send (show) or document (check) on\nstandard output; the report goes to standard error",
         nullptr, &CtlOptions::json},
        {"--strict", nullptr, nullptr, kOptStrict, "check: a warning refuses the document as an error does", nullptr,
         &CtlOptions::strict},
        // preview reads its --size when it runs.
        {"--png", nullptr, "PATH", kOptPicture, "preview: the picture (preview.png)", nullptr, nullptr,
         &CtlOptions::png},
        {"--gif", nullptr, "PATH", kOptPicture, "preview: also the animation, as a GIF", nullptr, nullptr,
         &CtlOptions::gif},
        {"--size", nullptr, "WxH", kOptPicture, "preview: the screen's size, for V5 documents", nullptr, nullptr,
         &CtlOptions::size},
        {"--verbose", "-v", nullptr, 0, "pass the plugin's log lines to standard error", nullptr, &CtlOptions::verbose},
        {"--help", "-h", nullptr, 0, "print this text", nullptr, &CtlOptions::help},
        {"--version", nullptr, nullptr, 0, "print ledctl's own version", nullptr, &CtlOptions::version},
    };
    return table;
}

const OptionSpec* FindOption(const std::string& arg) {
    for (const OptionSpec& o : Options()) {
        if (arg == o.name || (o.alias != nullptr && arg == o.alias)) return &o;
    }
    return nullptr;
}

// "show and watch": the commands that take the option.
std::string CommandsTaking(unsigned bit) {
    std::vector<std::string> names;
    for (const CommandSpec& c : Commands()) {
        if ((c.options & bit) != 0) names.push_back(c.name);
    }
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += i + 1 == names.size() ? " and " : ", ";
        s += names[i];
    }
    return s;
}

bool CheckOperands(const CommandSpec& c, const CtlOptions& o, std::string& error) {
    switch (c.operands) {
        case Operands::None:
            if (!o.operands.empty()) error = "unexpected argument: " + o.operands.front();
            break;
        case Operands::Documents:
            if (o.operands.empty()) {
                error = std::string(c.name) + " needs at least one document";
            } else if (std::count(o.operands.begin(), o.operands.end(), kStandardInput) > 1) {
                error = "- (standard input) given more than once";
            }
            break;
        case Operands::Document:
            if (o.operands.size() != 1) error = std::string(c.name) + " takes one document";
            break;
        case Operands::Folder:
            if (o.operands.size() != 1) error = std::string(c.name) + " needs one folder";
            break;
    }
    return error.empty();
}

void Indented(std::string& out, const char* text, size_t column) {
    std::string line;
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            out += line + "\n";
            line.assign(column, ' ');
            if (*p == '\0') return;
        } else {
            line += *p;
        }
    }
}

}  // namespace

std::string CtlUsage() {
    std::string s;
    bool first = true;
    for (const CommandSpec& c : Commands()) {
        s += first ? "Usage: " : "  or:  ";
        s += std::string("ledctl [--plugin PATH] ") + c.name + (*c.synopsis != '\0' ? " " : "") + c.synopsis + "\n";
        first = false;
    }
    s += "  or:  ledctl --version\n";
    s += "\nLoads the screen plugin with dlopen and drives screens through it, as a host does.\n\n";
    for (const CommandSpec& c : Commands()) {
        std::string head = std::string("  ") + c.name;
        head.resize(16, ' ');
        s += head;
        Indented(s, c.summary, 16);
    }
    s += "\n";
    for (const OptionSpec& o : Options()) {
        std::string head = std::string("  ") + (o.alias != nullptr ? std::string(o.alias) + ", " : "") + o.name;
        if (o.valueName != nullptr) head += std::string(" ") + o.valueName;
        head.resize(18, ' ');
        s += head;
        Indented(s, o.help, 18);
    }
    s += "\n"
         "DOC is a display document file, or - for standard input. Documents are read\n"
         "before anything is sent.\n"
         "\n"
         "Exit status: 0 done, 2 bad arguments, 3 plugin not loadable or failing, 4 a document\n"
         "file unreadable, 5 a document refused, 6 a screen unreachable or not reached. When\n"
         "sends fare differently, the most serious wins: 3, then 6, then 5, then 0.\n";
    return s;
}

bool ParseCtlOptions(const std::vector<std::string>& args, CtlOptions& o, std::string& error) {
    bool optionsEnded = false;
    std::vector<const OptionSpec*> given;  // in the order given
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            if (a == "--") {
                optionsEnded = true;
                continue;
            }
            const OptionSpec* spec = FindOption(a);
            if (spec == nullptr) {
                error = "unknown option: " + a;
                return false;
            }
            std::string value;
            if (spec->valueName != nullptr) {
                if (i + 1 >= args.size()) {
                    error = a + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            if (spec->flag != nullptr) {
                o.*(spec->flag) = true;
            } else if (spec->text != nullptr) {
                o.*(spec->text) = value;
            } else if (!spec->apply(value, o, error)) {
                return false;
            }
            given.push_back(spec);
        } else if (o.command == nullptr) {
            o.command = FindCommand(a);
            if (o.command == nullptr) {
                error = "unknown command: " + a;
                return false;
            }
        } else {
            o.operands.push_back(a);
        }
    }
    if (o.help || o.version) return true;
    if (o.command == nullptr) {
        error = "no command given";
        return false;
    }
    const CommandSpec& c = *o.command;
    for (const OptionSpec* spec : given) {
        if ((spec->bit & ~c.options) != 0) {
            error = std::string(spec->name) + " belongs to " + CommandsTaking(spec->bit);
            return false;
        }
    }
    if (c.needsTarget && o.targets.empty()) {
        error = "--target ADDR is required";
    } else if (!c.manyTargets && o.targets.size() > 1) {
        error = std::string(c.name) + " takes one --target";
    } else {
        CheckOperands(c, o, error);
    }
    return error.empty();
}

}  // namespace ledctl
