// SPDX-License-Identifier: GPL-3.0-or-later
// The built Tarnel.vst3 loaded the way a DAW loads it: through the module's factory and JUCE's
// VST3 hosting, with no display.

#include "fixtures/Vst3BundleLoader.h"
#include "fixtures/MidiBlock.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace test;

namespace
{
// The binary inside the bundle and its entry and exit points, as each platform's VST3 hosts
// expect them.
#if JUCE_WINDOWS
constexpr auto binaryInBundle = "Contents/x86_64-win/Tarnel.vst3";
constexpr auto entryName = "InitDll";
constexpr auto exitName = "ExitDll";
using EntryFn = bool (*)();

// InitDll takes no argument; the unused handle parameter only gives both platforms one enterModule
// signature.
bool enterModule (EntryFn entry, void*)
{
    return entry();
}
#else
#if defined(__aarch64__)
constexpr auto binaryInBundle = "Contents/aarch64-linux/Tarnel.so";
#else
constexpr auto binaryInBundle = "Contents/x86_64-linux/Tarnel.so";
#endif
constexpr auto entryName = "ModuleEntry";
constexpr auto exitName = "ModuleExit";
using EntryFn = bool (*) (void*);

// ModuleEntry receives the library's native handle.
bool enterModule (EntryFn entry, void* handle)
{
    return entry (handle);
}
#endif

// Resolved inside the bundle the loader fixture provides, using the path for this platform and
// processor.
juce::File moduleBinary()
{
    return Vst3BundleLoader::builtBundle().getChildFile (binaryInBundle);
}

// Packs four characters big-endian with the first in the top byte, so "Klvr" gives 'K' << 24 | 'l'
// << 16 | 'v' << 8 | 'r'; the unsigned char casts keep any byte above 0x7F from sign-extending
// into the higher bits.
constexpr Steinberg::uint32 fourCharCode (const char (&code)[5])
{
    return (Steinberg::uint32) (((unsigned char) code[0] << 24) | ((unsigned char) code[1] << 16)
                                | ((unsigned char) code[2] << 8) | (unsigned char) code[3]);
}

// Reads up to the first zero unit, so the factory's fixed char16 fields must be zero-terminated.
std::string utf16ToString (const Steinberg::char16* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)))
        .toStdString();
}

// Owns one load of the module. The constructor opens the binary, calls its entry point and takes
// the factory, stopping at the first step that fails, so factory stays null unless every step
// worked. The destructor undoes only what succeeded, in reverse order.
class Vst3Module
{
public:
    Vst3Module()
    {
        if (! library.open (moduleBinary().getFullPathName()))
            return;

        using FactoryFn = Steinberg::IPluginFactory* (*) ();

        if (auto entry = (EntryFn) library.getFunction (entryName);
            entry != nullptr && enterModule (entry, library.getNativeHandle()))
        {
            entered = true;

            if (auto getFactory = (FactoryFn) library.getFunction ("GetPluginFactory"))
                factory = getFactory();
        }
    }

    ~Vst3Module()
    {
        // The library member is destroyed after this body, so the module stays loaded while the
        // factory is released and the exit point runs.
        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto exitFn = (bool (*)()) library.getFunction (exitName))
                exitFn();
    }

    Steinberg::IPluginFactory* factory = nullptr;

private:
    juce::DynamicLibrary library;
    // True only once the entry point has returned true; the exit point is called only then.
    bool entered = false;
};

TEST (HostedFactory, DescribesKelvorsTarnelComponentAndController)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << "could not load " << moduleBinary().getFullPathName();

    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "KELVOR");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_TRUE ((info.flags & Steinberg::PFactoryInfo::kUnicode) != 0);

    ASSERT_EQ (module.factory->countClasses(), 2);

    // queryInterface hands back a counted reference of its own, which is released at the end of
    // the test.
    Steinberg::IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory3::iid, (void**) &factory3),
               Steinberg::kResultOk);

    // Row i describes class i: the processor comes first, the controller second, and only the
    // second word of their class ids differs.
    const struct
    {
        const char* category;
        Steinberg::uint32 word2;
    } expected[] = { { "Audio Module Class", 0x9182FAEB }, { "Component Controller Class", 0x1234ABCD } };

    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfoW classInfo {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &classInfo), Steinberg::kResultOk);

        SCOPED_TRACE (expected[i].category);
        EXPECT_STREQ (classInfo.category, expected[i].category);
        EXPECT_EQ (utf16ToString (classInfo.name), "Tarnel");
        EXPECT_STREQ (classInfo.subCategories, "Instrument|Tools");
        EXPECT_EQ (utf16ToString (classInfo.vendor), "KELVOR");
        EXPECT_EQ (utf16ToString (classInfo.version), "1.3.4");
        EXPECT_EQ (utf16ToString (classInfo.sdkVersion), kVstVersionString) << "the SDK this build compiles against";
        EXPECT_EQ (classInfo.classFlags, 0u);
        EXPECT_EQ (classInfo.cardinality, Steinberg::PClassInfo::kManyInstances);

        // The class id read as four 32-bit words; the first, third and fourth are the same for
        // both classes.
        const auto id = Steinberg::FUID::fromTUID (classInfo.cid);
        EXPECT_EQ (id.getLong1(), 0xABCDEF01u);
        EXPECT_EQ (id.getLong2(), expected[i].word2);
        EXPECT_EQ (id.getLong3(), fourCharCode ("Klvr"));
        EXPECT_EQ (id.getLong4(), fourCharCode ("Tanl"));
    }

    factory3->release();
}

// Each test gets a fresh instance from the loader with every bus enabled, prepared at 44.1 kHz
// with 512-sample blocks. When SetUp fails, plugin stays null and TearDown skips the release.
class HostedPlugin : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        juce::String error;
        plugin = loader.createInstance (sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    // Runs one block of silent audio with the given events and returns what the plug-in left in
    // the member MIDI buffer, which serves as its output. At least one channel is allocated even
    // for a plug-in with no outputs, and the block must stay silent.
    Events process (const Events& input)
    {
        juce::AudioBuffer<float> audio (juce::jmax (1, plugin->getTotalNumOutputChannels()), blockSize);
        audio.clear();
        midi = toBuffer (input);
        plugin->processBlock (audio, midi);
        EXPECT_EQ (audio.getMagnitude (0, blockSize), 0.0f);
        return toEvents (midi);
    }

    // Compares each name cut to 64 characters and returns the first match, or null when no
    // parameter has that name.
    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (64) == name)
                return p;

        return nullptr;
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) { return parameterNamed (*plugin, name); }

    // Declared before plugin, so plugin is destroyed first and the loader outlives the fixture's
    // instance.
    Vst3BundleLoader loader { Vst3BundleLoader::builtBundle() };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::MidiBuffer midi;
};

TEST_F (HostedPlugin, HostSeesTarnelAsAnInstrumentWithMidiInAndOut)
{
    ASSERT_EQ (loader.getDescriptions().size(), 1);
    const auto& d = *loader.getDescriptions().getFirst();
    EXPECT_EQ (d.name, "Tarnel");
    EXPECT_EQ (d.manufacturerName, "KELVOR");
    EXPECT_EQ (d.category, "Instrument|Tools");
    EXPECT_EQ (d.version, "1.3.4");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);

    EXPECT_EQ (plugin->getName(), "Tarnel");
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    auto* enabled = parameterNamed ("Enabled");
    ASSERT_NE (enabled, nullptr);
    // getValue is normalised, so 1 means the switch is on.
    EXPECT_EQ (enabled->getValue(), 1.0f);
}

TEST_F (HostedPlugin, LoopRestartAcrossBlocksIsOneContinuousNote)
{
    // Note-off at 500 of the first block, the loop's note-on at 4 of the next.
    EXPECT_EQ (process ({ noteOn (1, 48, 100, 0), noteOff (1, 48, 64, 500) }), (Events { noteOn (1, 48, 100, 0) }));
    // The loop's note-on at 4 is absorbed as well, so the host sees the note held across the
    // restart.
    EXPECT_TRUE (process ({ noteOn (1, 48, 100, 4) }).empty());

    // The final note-off comes 1323 samples after its input, with its release velocity.
    EXPECT_TRUE (process ({ noteOff (1, 48, 70, 100) }).empty());
    EXPECT_TRUE (process ({}).empty());
    // The note-off at 100 of the third block is due 1423 samples after that block's start. The
    // third and fourth blocks cover 1024 of them, leaving 399 in this fifth block.
    EXPECT_EQ (process ({}), (Events { noteOff (1, 48, 70, 100 + 1323 - 2 * blockSize) }));
}

TEST_F (HostedPlugin, SwitchingEnabledOffReleasesAndPassesThrough)
{
    process ({ noteOn (1, 60, 100, 0) });
    auto* enabled = parameterNamed ("Enabled");
    ASSERT_NE (enabled, nullptr);
    enabled->setValueNotifyingHost (0.0f);

    // The held note is released with velocity 0 at the block's first sample, ahead of the new
    // input, and the new note then passes through untouched while the switch is off.
    EXPECT_EQ (process ({ noteOn (2, 40, 90, 10) }), (Events { noteOff (1, 60, 0, 0), noteOn (2, 40, 90, 10) }));
    // Note-offs pass through as well, with nothing added.
    EXPECT_EQ (process ({ noteOff (2, 40, 0, 20) }), (Events { noteOff (2, 40, 0, 20) }));
}

TEST_F (HostedPlugin, ControllersPassThroughUnchanged)
{
    // VST3 hands controllers to a plug-in as the parameters it maps them to; a host finds them
    // through that mapping, whatever it lists to people. JUCE's hosting hands every change at
    // the block's start, so only what arrives is compared, not where.
    const Events controllers { controller (1, 7, 100, 0), controller (16, 74, 1, 100), pitchBend (2, 8192, 200),
                               controller (3, 1, 127, 300), controller (2, 64, 0, 400) };
    // Each event's raw bytes go into a multiset, so order and position drop out while duplicates
    // still count.
    const auto messages = [] (const Events& events)
    {
        std::multiset<std::vector<uint8_t>> bytes;

        for (const auto& event : events)
            bytes.insert (event.bytes);

        return bytes;
    };

    EXPECT_EQ (messages (process (controllers)), messages (controllers));
}

TEST_F (HostedPlugin, StateTravelsThroughTheHost)
{
    auto* enabled = parameterNamed ("Enabled");
    ASSERT_NE (enabled, nullptr);
    // The switch is off, so the saved XML below carries value 0.0 rather than the default.
    enabled->setValueNotifyingHost (0.0f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // The host's state carries the processor's block inside, byte for byte.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock componentState;
    // The IComponent element's text is the component's block in base64.
    ASSERT_TRUE (componentState.fromBase64Encoding (component->getAllSubText()));
    // Eight header bytes, then the processor's XML, then a zero byte; only this prefix is
    // compared, since the block may be longer.
    const std::string expected = std::string ("VC2!") + '\x6d' + std::string (3, '\0')
                                 + "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <DozuveRedavState><PARAM id=\"enabled\" "
                                   "value=\"0.0\"/></DozuveRedavState>"
                                 + std::string (1, '\0');
    ASSERT_GE (componentState.getSize(), expected.size());
    EXPECT_EQ (std::string (static_cast<const char*> (componentState.getData()), expected.size()), expected);

    juce::String error;
    auto restored = loader.createInstance (sampleRate, blockSize, error);
    ASSERT_NE (restored, nullptr) << error;
    // Found before the state is set and read through the same pointer afterwards.
    auto* restoredEnabled = parameterNamed (*restored, "Enabled");
    ASSERT_NE (restoredEnabled, nullptr);
    // Checked first, so the 0 read after restoring can only come from the state.
    ASSERT_EQ (restoredEnabled->getValue(), 1.0f) << "a new instance starts enabled";

    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restoredEnabled->getValue(), 0.0f);
}

TEST_F (HostedPlugin, WindowOpensAtItsLogicalSizeAndClosesCleanly)
{
    // No settings file in this test's HOME, so the window takes the default scale.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // 460 by 330 is the editor's size at the default scale.
    EXPECT_EQ (editor->getWidth(), 460);
    EXPECT_EQ (editor->getHeight(), 330);

    // The caller owns what createEditorIfNeeded returns; deleting the editor must also clear the
    // plug-in's active-editor pointer.
    editor.reset();
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}
} // namespace
