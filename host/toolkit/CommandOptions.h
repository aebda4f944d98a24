// Command lines of the tools: options with values and flags, read in order, and the values they take.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace toolkit {

enum class ParseResult { Run, Help, Error };

// Options taking a value: the handler answers whether the value was acceptable, the text says what is expected.
using OptionHandler = std::function<bool(const std::string&)>;
using ValuedOptions = std::map<std::string, std::pair<OptionHandler, const char*>>;
using FlagOptions = std::map<std::string, std::function<void()>>;
// Reads "--name value", "--name=value" and flags in order: Help on -h or --help, Error with a message that
// names the option, else Run.
ParseResult parseOptions(int argc, const char* const* argv, const ValuedOptions& valued, const FlagOptions& flags,
                         std::string* error);

// "WxH" with both sides 1..16384.
bool parseSize(const std::string& text, uint32_t* width, uint32_t* height);
// A whole number in [min, max], digits only.
bool parseUnsigned(const std::string& text, uint32_t min, uint32_t max, uint32_t* out);
// A finite number in [min, max], nothing after it.
bool parseReal(const std::string& text, double min, double max, double* out);

}  // namespace toolkit
