// The values the tools' options take, and the CLI11 checks that refuse
// others in the tools' words: "--port: not a port number from 1 to 65535:
// 70000" (CLI11 puts the option's name before the reason).
#ifndef TOOLS_CLI_OPTION_CHECKS_H
#define TOOLS_CLI_OPTION_CHECKS_H

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// A decimal number of at most nine digits, no sign, within lo..hi.
bool ReadNumber(const std::string& text, long lo, long hi, long& out);

// A size in bytes: a decimal number of at most twelve digits, no sign, alone
// (bytes) or followed by K, M or G (KiB, MiB, GiB; either letter case),
// within lo..hi bytes.
bool ReadByteSize(const std::string& text, unsigned long long lo, unsigned long long hi, unsigned long long& out);

// An IPv4 address in dotted form.
bool IsDottedIPv4(const std::string& text);

// A whole number from lo to hi, as ReadNumber reads it; noun says what the
// number is: "not a NOUN from LO to HI: VALUE".
CLI::Validator Number(long lo, long hi, const std::string& noun);

// A size as ReadByteSize reads it, turned into its number of bytes for the
// option's value (give it with transform): "not a size from LO to HI (bytes,
// or a number with K, M or G): VALUE", LO and HI as sizes ("1G").
CLI::Validator ByteSize(unsigned long long lo, unsigned long long hi);

// "not an IPv4 address in dotted form: VALUE"
CLI::Validator DottedIPv4();

// A path, which may not be empty: "empty path".
CLI::Validator NonEmptyPath();

}  // namespace cli

#endif
