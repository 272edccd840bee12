// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bodies as the update feed: nothing may crash or hang, an update is announced only
// for a newer version with a download address, and version comparison stays consistent for
// whatever version texts the bodies carry.

#include "FuzzSupport.h"
#include "services/UpdateChecker.h"

using kelvor::UpdateChecker;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto body = fuzz::textOf (data, size);
    const juce::String current ("1.3.4");
    const auto result = UpdateChecker::parseFeed (body, current);

    if (result.status == UpdateChecker::UpdateStatus::updateAvailable
        && (UpdateChecker::compareVersions (result.latestVersion, current) != 1 || result.downloadUrl.isEmpty()))
        fuzz::fail ("an update announced that is not newer or has no download address");

    if (result.status == UpdateChecker::UpdateStatus::checking)
        fuzz::fail ("a parsed feed reads as still checking");

    // Any two texts of the input as versions: the order is antisymmetric and reflexive.
    const auto a = body.substring (0, body.length() / 2);
    const auto b = body.substring (body.length() / 2);

    for (auto& [x, y] : { std::pair { a, b }, std::pair { result.latestVersion, current } })
    {
        if (UpdateChecker::compareVersions (x, y) != -UpdateChecker::compareVersions (y, x))
            fuzz::fail ("version order is not antisymmetric");

        if (UpdateChecker::compareVersions (x, x) != 0)
            fuzz::fail ("a version is not equal to itself");
    }

    return 0;
}
