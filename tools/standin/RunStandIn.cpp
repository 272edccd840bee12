// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the local stand-in of the maker's web service by hand, for development: prints its
// address, then every request as it arrives, until the given number of seconds has passed.
//
//   tarnel_standin [seconds]      (default 600)
//
// Try: curl -s <address>/api/updates/tarnel.json

#include "fixtures/MakerServiceStandIn.h"

#include <iostream>

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 600;

    test::MakerServiceStandIn standIn;
    std::cout << "Maker service stand-in at " << standIn.getBaseUrl() << " for " << seconds << " s\n"
              << "  GET  " << test::MakerServiceStandIn::feedPath << "\n"
              << "  POST " << test::MakerServiceStandIn::heartbeatPath << "\n"
              << "  POST " << test::MakerServiceStandIn::supportPath << "\n"
              << std::flush;

    size_t shown = 0;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) seconds * 1000u;

    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto requests = standIn.getRequests();

        for (; shown < requests.size(); ++shown)
        {
            const auto& r = requests[shown];
            std::cout << r.method << " " << r.path << "\n" << r.rawHeaders << "\n" << r.body << "\n\n" << std::flush;
        }

        juce::Thread::sleep (100);
    }

    return 0;
}
