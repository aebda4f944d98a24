// What the shipped plug-in binary must say about itself to a host: identity and the parameter table.
#pragma once

#include <cstdint>
#include <vector>

namespace smoke {

struct ExpectedParam {
    const char* name;
    uint32_t type;      // 10 range, 11 option
    float defaultValue;
    float minimum;      // range parameters only
    float maximum;
    uint32_t elements;  // option labels; 0 for range parameters
};

struct ExpectedPlugin {
    const char* id;    // 4 characters, not terminated in the record
    const char* name;  // at most 16 characters
    uint32_t type;
    uint32_t apiMajor, apiMinor;
    uint32_t versionMajor, versionMinor;
    std::vector<ExpectedParam> params;
};

const ExpectedPlugin& expectedZizEdovov();

}  // namespace smoke
