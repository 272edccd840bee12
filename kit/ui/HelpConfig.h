// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvor
{
/** Everything product-specific in the help and privacy dialog. */
struct HelpConfig
{
    struct Row
    {
        juce::String label, text;
    };

    struct Section
    {
        juce::String title, body;
        std::vector<Row> rows;
    };

    juce::String productName;
    juce::String version;
    juce::String guideUrl; // empty hides the guide button
    std::vector<Section> sections;
    juce::String mcpDescription; // empty hides the MCP block
    juce::String creditsText;
    juce::String extraLinkText;
    juce::String extraLinkUrl; // empty hides the extra link

    // The maker's pages; an empty address makes its link do nothing.
    juce::String websiteUrl;
    juce::String communityUrl;
    juce::String contactUrl;
    juce::String termsUrl;
    juce::String noticesUrl;
    juce::String mcpUrl;

    // The notices shipped with the product; the link opens this file while it exists, so
    // they read offline, and the notices page otherwise.
    juce::File noticesFile;
};
} // namespace kelvor
