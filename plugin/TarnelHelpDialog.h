// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/HelpDialog.h"

/** Tarnel's help and privacy dialog: the kit's dialog with this product's texts and pages. */
class TarnelHelpDialog : public kelvor::HelpDialog
{
public:
    /** Pages lie under the service's base address, the build's one unless a test gives another. */
    explicit TarnelHelpDialog (const juce::String& serviceBaseUrl);
    TarnelHelpDialog();

    static kelvor::HelpDialog::Config makeConfig (const juce::String& serviceBaseUrl);

    /** The notices shipped beside a binary of ours, in whichever layout it is installed (a
        bundle, the tarball, a user's or the system's folders); none when it ships without. */
    static juce::File findShippedNotices (const juce::File& binary);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelHelpDialog)
};
