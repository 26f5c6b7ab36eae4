/*
 * Lays out the help of a CLI11 app. make_help joins usage, description, commands, arguments,
 * option groups and footer, and the rows for options and commands go through AppendHelpRow so that
 * their texts share a column. Usage lines and summaries are stored by app pointer and looked up
 * when help is made, so they must be set before that, for the same app objects.
 */
#include "help_formatter.h"

#include <sstream>

namespace cli {

void AppendHelpRow(std::string& out, const std::string& head, const std::string& text, size_t column) {
    std::string line = head;
    // At least two spaces part head and text. With column 20, a head of 18 is padded to 20, while
    // one of 19 grows to 21 and its text starts a place late.
    line.resize(head.size() + 2 <= column ? column : head.size() + 2, ' ');
    for (size_t i = 0;; ++i) {
        // The end of the text is handled like a line break, so the last line is written before
        // returning, and an empty text still gives a row.
        if (i == text.size() || text[i] == '\n') {
            out += line + "\n";
            if (i == text.size()) return;
            line.assign(column, ' ');
        } else {
            line += text[i];
        }
    }
}

HelpFormatter::HelpFormatter(size_t column) {
    column_width(column);
    label("Positionals", "Arguments");
}

void HelpFormatter::SetUsage(const CLI::App* app, std::vector<std::string> lines) { m_usage[app] = std::move(lines); }

void HelpFormatter::SetSummary(const CLI::App* command, std::string summary) {
    m_summary[command] = std::move(summary);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    std::string out = make_usage(app, name);
    out += make_description(app);
    out += make_subcommands(app, mode);
    out += make_positionals(app);
    out += Groups(app);
    const std::string footer = make_footer(app);
    if (!footer.empty()) out += "\n" + footer;
    return out;
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    const auto it = m_usage.find(app);
    if (it == m_usage.end()) return CLI::Formatter::make_usage(app, name);
    std::string out;
    for (size_t i = 0; i < it->second.size(); ++i) {
        const std::string& line = it->second[i];
        // A line that starts with a space continues the one above and gets no prefix; other lines
        // after the first are alternatives.
        out += (i == 0 ? "Usage: " : line.compare(0, 1, " ") == 0 ? "" : "  or:  ") + line + "\n";
    }
    return out;
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string& d = app->get_description();
    return d.empty() ? std::string() : "\n" + d + "\n";
}

std::string HelpFormatter::Groups(const CLI::App* app) const {
    std::string out;
    for (const std::string& group : app->get_groups()) {
        const std::vector<const CLI::Option*> options =
            app->get_options([&group](const CLI::Option* o) { return o->get_group() == group && o->nonpositional(); });
        // CLI11 uses an empty group name for hidden options, so those are left out. Positionals
        // were filtered out above because make_positionals prints them.
        if (group.empty() || options.empty()) continue;
        out += "\n" + group + ":\n";
        for (const CLI::Option* o : options) out += make_option(o, false);
    }
    return out;
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool positional) const {
    std::string head = "  ";
    if (positional) {
        head += opt->get_name(true, false);
    } else {
        std::string names;
        for (const std::string& s : opt->get_snames()) names += (names.empty() ? "-" : ", -") + s;
        for (const std::string& l : opt->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
        head += names;
        // A type size of 0 marks a flag, which takes no value to name.
        if (opt->get_type_size() != 0 && !opt->get_type_name().empty()) head += " " + opt->get_type_name();
    }
    std::string out;
    AppendHelpRow(out, head, opt->get_description(), get_column_width());
    return out;
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    const auto it = m_summary.find(sub);
    std::string out;
    AppendHelpRow(out, "  " + sub->get_name(), it != m_summary.end() ? it->second : sub->get_description(),
                  get_column_width());
    return out;
}

std::shared_ptr<HelpFormatter> UseHelpFormatter(CLI::App& app, size_t column) {
    auto f = std::make_shared<HelpFormatter>(column);
    // CLI11 copies the formatter to a command when the command is added, so commands added
    // afterwards share this one. The pointer returned lets the caller set usage and summaries.
    app.formatter(f);
    return f;
}

}  // namespace cli
