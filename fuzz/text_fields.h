#pragma once
// Splits a fuzz input into the texts of several edit fields (separated by
// a zero byte), the way a user could fill them in one go.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::fuzz {

inline std::vector<std::string> TextFields(const uint8_t *data, size_t size, size_t count)
{
    std::vector<std::string> fields(count);
    size_t field = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && field + 1 < count)
            ++field;
        else
            fields[field].push_back(static_cast<char>(data[i]));
    }
    return fields;
}

} // namespace kx::fuzz
