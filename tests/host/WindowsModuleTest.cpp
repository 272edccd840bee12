// SPDX-License-Identifier: GPL-3.0-or-later
// What Windows itself reads from the built module: its version resource, shown by Explorer and
// by hosts' plug-in managers.

#include "fixtures/Vst3BundleLoader.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace
{
// Reads the module's whole version resource into memory once, in the constructor; string and fixed
// only query that copy, and an empty buffer marks a file with no resource or a failed read.
class VersionResource
{
public:
    explicit VersionResource (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        DWORD ignored = 0;
        const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);

        // A size of 0 means no resource could be found or read, and data stays empty.
        if (size == 0)
            return;

        data.resize (size);

        if (! GetFileVersionInfoW (path.toWideCharPointer(), 0, size, data.data()))
            data.clear();
    }

    bool isValid() const { return ! data.empty(); }

    // Looks in one fixed string table only; a value that is absent or empty comes back as
    // "<missing>", which the assertion then prints.
    std::string string (const char* name) const
    {
        const auto key = "\\StringFileInfo\\040904B0\\" + juce::String (name);
        void* value = nullptr;
        UINT length = 0;

        if (! VerQueryValueW (data.data(), key.toWideCharPointer(), &value, &length) || length == 0)
            return "<missing>";

        // The text lies inside data and is copied out here.
        return juce::String (static_cast<const wchar_t*> (value)).toStdString();
    }

    const VS_FIXEDFILEINFO* fixed() const
    {
        void* value = nullptr;
        UINT length = 0;

        // The root path yields the fixed block. Anything shorter than VS_FIXEDFILEINFO counts as
        // absent, and the pointer returned stays valid only while this object lives.
        if (! VerQueryValueW (data.data(), L"\\", &value, &length) || length < sizeof (VS_FIXEDFILEINFO))
            return nullptr;

        return static_cast<const VS_FIXEDFILEINFO*> (value);
    }

private:
    std::vector<char> data;
};

TEST (WindowsModule, CarriesKelvorsVersionResource)
{
    const VersionResource resource (Vst3BundleLoader::builtBundle().getChildFile ("Contents/x86_64-win/Tarnel.vst3"));
    ASSERT_TRUE (resource.isValid());

    EXPECT_EQ (resource.string ("CompanyName"), "KELVOR");
    EXPECT_EQ (resource.string ("FileDescription"), "Tarnel");
    EXPECT_EQ (resource.string ("ProductName"), "Tarnel");
    EXPECT_EQ (resource.string ("FileVersion"), "1.3.4");
    EXPECT_EQ (resource.string ("ProductVersion"), "1.3.4");

    const auto* fixed = resource.fixed();
    ASSERT_NE (fixed, nullptr);
    EXPECT_EQ (fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ (fixed->dwFileVersionMS, (DWORD) MAKELONG (3, 1));
    EXPECT_EQ (fixed->dwFileVersionLS, (DWORD) MAKELONG (0, 4));
    EXPECT_EQ (fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ (fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_DLL);
}
} // namespace
