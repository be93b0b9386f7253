// code39_table.h: the Code 39 character set: nine elements (five bars, four
// spaces, bar first), three of them wide; first element in the highest bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mv::barcode {

constexpr int32_t kCode39StartStop = 0x094;  // "010010100", the character '*'

// The character of a 9-bit pattern, or 0 for a pattern outside the set.
inline char code39Char(int32_t pattern) {
    struct Entry {
        int16_t pattern;
        char ch;
    };
    static constexpr Entry entries[] = {
        {0x034, '0'}, {0x121, '1'}, {0x061, '2'}, {0x160, '3'}, {0x031, '4'}, {0x130, '5'},
        {0x070, '6'}, {0x025, '7'}, {0x124, '8'}, {0x064, '9'}, {0x109, 'A'}, {0x049, 'B'},
        {0x148, 'C'}, {0x019, 'D'}, {0x118, 'E'}, {0x058, 'F'}, {0x00D, 'G'}, {0x10C, 'H'},
        {0x04C, 'I'}, {0x01C, 'J'}, {0x103, 'K'}, {0x043, 'L'}, {0x142, 'M'}, {0x013, 'N'},
        {0x112, 'O'}, {0x052, 'P'}, {0x007, 'Q'}, {0x106, 'R'}, {0x046, 'S'}, {0x016, 'T'},
        {0x181, 'U'}, {0x0C1, 'V'}, {0x1C0, 'W'}, {0x091, 'X'}, {0x190, 'Y'}, {0x0D0, 'Z'},
        {0x085, '-'}, {0x184, '.'}, {0x0C4, ' '}, {0x094, '*'}, {0x0A8, '$'}, {0x0A2, '/'},
        {0x08A, '+'}, {0x02A, '%'},
    };
    static const std::array<char, 512> table = [] {
        std::array<char, 512> t{};
        for (const Entry& e : entries) t[static_cast<std::size_t>(e.pattern)] = e.ch;
        return t;
    }();
    return pattern >= 0 && pattern < 512 ? table[static_cast<std::size_t>(pattern)] : 0;
}

}  // namespace mv::barcode
