// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kelvor
{
/**
    The one UTF-8 rule for text the kit and the product did not write themselves: UTF-8 by its
    standard, with no overlong forms, no surrogates and nothing past U+10FFFF.

    The framework's text functions step over a multi-byte character without looking at what
    they skip, so a malformed one can carry them past the end of the text; and it decodes an
    overlong form but copies a name holding one by the length of the shortest form, so such
    text would not save back as it came.
*/
struct StrictUtf8
{
    /** Checks the bytes up to the length or the first zero byte, where the framework's text
        ends. */
    static bool isValid (const char* bytes, int length) noexcept;
};
} // namespace kelvor
