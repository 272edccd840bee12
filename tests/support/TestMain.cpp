#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Every test binary runs with HOME in a temporary folder of its own, set before JUCE reads it,
// so no test can write into the real user's settings or plug-in folders.
int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnel-test-home-XXXXXX").string();

    if (mkdtemp (pattern.data()) == nullptr)
        return 2;

    setenv ("HOME", pattern.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (pattern, ignored);
    return result;
}
