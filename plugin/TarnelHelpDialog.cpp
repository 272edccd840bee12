// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelHelpDialog.h"

#include "ProductInfo.h"

// makeConfig is static, so the configuration is built before the base dialog is constructed from
// it.
TarnelHelpDialog::TarnelHelpDialog (const juce::String& serviceBaseUrl)
    : kelvor::HelpDialog (makeConfig (serviceBaseUrl))
{
}

// Without an argument the pages use the build's own service address.
TarnelHelpDialog::TarnelHelpDialog() : TarnelHelpDialog (ProductInfo::serviceBaseUrl) {}

// Each page address is the base with the product's path appended by plain string joining; no
// separator is added between them.
kelvor::HelpDialog::Config TarnelHelpDialog::makeConfig (const juce::String& base)
{
    kelvor::HelpDialog::Config config;
    config.productName = ProductInfo::productName;
    config.version = ProductInfo::version;
    config.guideUrl = base + ProductInfo::guidePath;
    config.sections = { { ProductInfo::quickStartTitle, ProductInfo::quickStartBody, {} },
                        { ProductInfo::rearmTitle, ProductInfo::rearmBody, {} } };
    config.websiteUrl = base + ProductInfo::websitePath;
    config.communityUrl = base + ProductInfo::communityPath;
    config.contactUrl = base + ProductInfo::contactPath;
    config.termsUrl = base + ProductInfo::termsPath;
    config.noticesUrl = base + ProductInfo::noticesPath;
    config.mcpUrl = base + ProductInfo::mcpPath;
    // In a plug-in this is the plug-in's own module, not the host's program.
    config.noticesFile = findShippedNotices (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    return config;
}

// Tries each candidate relative to the binary's folder in the listed order and returns the first
// that exists as a file.
juce::File TarnelHelpDialog::findShippedNotices (const juce::File& binary)
{
    const auto folder = binary.getParentDirectory();

    // VST3 bundle (Contents/<arch>/), LV2 bundle and tarball, ~/.local/bin, the Debian package.
    for (auto path : { "../Resources/NOTICES.txt", "NOTICES.txt", "../share/doc/tarnel/NOTICES.txt",
                       "../share/doc/tarnel/copyright" })
    {
        const auto candidate = folder.getChildFile (path);

        if (candidate.existsAsFile())
            return candidate;
    }

    // A default File when no candidate exists, which the dialog receives as no shipped notices.
    return {};
}
