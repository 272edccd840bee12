// SPDX-License-Identifier: GPL-3.0-or-later
#include "StrictUtf8.h"

#include <cstdint>

namespace kelvor
{
bool StrictUtf8::isValid (const char* bytes, int length) noexcept
{
    const auto* p = reinterpret_cast<const std::uint8_t*> (bytes);
    // A negative length checks nothing and counts as valid.
    const auto* const end = p + (length > 0 ? length : 0);

    while (p < end && *p != 0)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;
        std::uint32_t smallest = 0, value = 0;

        // A stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up matches none of these
        // lead patterns and fails.
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            smallest = 0x80;
            value = lead & 0x1fu;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            smallest = 0x800;
            value = lead & 0x0fu;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            smallest = 0x10000;
            value = lead & 0x07u;
        }
        else
            return false;

        // A sequence cut short by the end of the bytes fails.
        if (end - p < extra)
            return false;

        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (*p & 0x3fu);
        }

        // For example, C0 80 decodes to 0, which is below 0x80 and therefore overlong. ED A0 80
        // decodes to 0xD800, a surrogate. F4 90 80 80 decodes to 0x110000, past the limit.
        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
    }

    return true;
}
} // namespace kelvor
