// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpIcons.h"

namespace kelvor
{
namespace HelpIcons
{
namespace
{
// Placeholder written into the shapes wherever the colour goes; make replaces every occurrence
// with the hex colour, which covers the stroke in svgOpen and the fills of the chat dots.
constexpr const char* colourMark = "COLOUR";

// Opening tag shared by every icon: each shape string below holds only the body and the closing
// tag, so a shape parses only once it is appended to this.
const char* const svgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                            "stroke=\"COLOUR\" stroke-width=\"1.8\">";

const char* const globe = "<circle cx=\"12\" cy=\"12\" r=\"8.5\"/>"
                          "<path d=\"M3.5 12h17M12 3.5c4.5 5 4.5 12 0 17-4.5-5-4.5-12 0-17z\"/></svg>";

// Round joins: the face's outline closes at a sharp corner whose mitre would stick out.
const char* const chat =
    "<path stroke-linejoin=\"round\" d=\"M7.5 7.5c3-1.2 6-1.2 9 0 1.3 2.1 2 4.4 2.1 7-1.1.9-2.2 1.5-3.4 1.9"
    "l-.9-1.3c-1.5.4-3.1.4-4.6 0l-.9 1.3c-1.2-.4-2.3-1-3.4-1.9.1-2.6.8-4.9 2.1-7z\"/>"
    "<circle cx=\"9.5\" cy=\"12\" r=\"1\" fill=\"COLOUR\" stroke=\"none\"/>"
    "<circle cx=\"14.5\" cy=\"12\" r=\"1\" fill=\"COLOUR\" stroke=\"none\"/></svg>";

const char* const envelope =
    "<rect x=\"4\" y=\"6\" width=\"16\" height=\"12\" rx=\"2\"/><path d=\"m5 8 7 5 7-5\"/></svg>";

const char* const book =
    "<path stroke-linejoin=\"round\" d=\"M4 5.5c3 0 5 .7 8 2.3v11c-3-1.6-5-2.3-8-2.3zm16 0c-3 0-5 .7-8 "
    "2.3v11c3-1.6 5-2.3 8-2.3z\"/></svg>";

// Each enum value has its own case.
const char* getShape (Icon icon)
{
    switch (icon)
    {
        case Icon::globe:
            return globe;
        case Icon::chat:
            return chat;
        case Icon::envelope:
            return envelope;
        case Icon::book:
            return book;
    }

    // Reached only by a value outside the enum, such as one cast from an integer; it draws the
    // globe.
    return globe;
}
} // namespace

std::unique_ptr<juce::Drawable> make (Icon icon, juce::Colour colour)
{
    // Passing false drops the alpha, so the colour must be opaque to look right. The hex is
    // lowercased, so 0xff8bd5ca becomes "#8bd5ca".
    const auto hex = "#" + colour.toDisplayString (false).toLowerCase();
    const auto svg = (juce::String (svgOpen) + getShape (icon)).replace (colourMark, hex);

    // Text that does not parse gives no XML, and the empty pointer is returned.
    if (auto xml = juce::parseXML (svg))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}
} // namespace HelpIcons
} // namespace kelvor
