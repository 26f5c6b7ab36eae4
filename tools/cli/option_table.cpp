/*
 * Builds the refusal text for numeric options, such as "--port: not a port number from 1 to 65535:
 * 0".
 */
#include "option_table.h"

namespace cli {

std::string NumberRefusal(const char* option, const char* noun, long lo, long hi, const std::string& value) {
    return std::string(option) + ": not a " + noun + " from " + std::to_string(lo) + " to " + std::to_string(hi) +
           ": " + value;
}

}  // namespace cli
