// SPDX-License-Identifier: GPL-3.0-or-later
// The whole plug-in for a bounded time against a misbehaving maker's service: instances are
// created, played on audio threads of their own, given editors that open and close, fed saved
// states (damaged and deeply nested ones too) and destroyed, several at once, while the
// service resets connections, trickles replies, sends oversized, malformed and deeply nested
// bodies, hangs, and refuses connections. Telemetry clients of their own send heartbeats into
// the same faults, and are asked again while a run is still leaving its thread.
//
// At the end nothing may be left running, settings.json must be valid JSON with every section
// it had, and the message thread must never have stalled longer than 50 ms. A timer on the
// message thread measures the longest gap between its ticks, less the time the thread only
// waited for a CPU; each step the soak takes on the message thread is timed as well, so a
// stall is traced to the call that caused it.
//
//     tarnel_soak [--tarnel-seconds=N] [--tarnel-max-stall-ms=N]     (default 20 s, 50 ms)
//
// (The limit can also come from TARNEL_SOAK_MAX_STALL_MS, as CTest passes it.)

#include "TarnelProcessor.h"
#include "services/SettingsStore.h"
#include "services/TelemetryClient.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/MessagePump.h"
#include "support/SmallStack.h"
#include "support/TestArguments.h"
#include "support/ThreadTimes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>

#if JUCE_LINUX
#include <dirent.h>
#endif

using test::MakerServiceStandIn;

namespace
{
const char* const settingsFolder = "KELVOR/Tarnel";
constexpr double defaultAllowedStallMs = 50.0;
constexpr int maxLiveInstances = 4;
constexpr int heartbeatClients = 2;

int countThreads()
{
#if JUCE_LINUX
    int count = 0;

    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ++count;

        closedir (dir);
    }

    return count;
#else
    return 0;
#endif
}

/** A fast timer on the message thread measuring how long the thread was kept from its queue.
    Each gap between ticks is split into the time the thread ran, the time it was ready but
    waited for a CPU (the machine or the virtual machine's host was busy, not this code), and
    the rest, when it slept or waited for a lock, a file or another thread. The stall held
    against the limit is the gap without the wait for a CPU; the longest plain gap is reported
    beside it. */
struct StallMeter : private juce::Timer
{
    struct Gap
    {
        double totalMs = 0, runningMs = 0, waitingForCpuMs = 0;
        juce::String during;

        double stallMs() const { return totalMs - waitingForCpuMs; }

        juce::String describe() const
        {
            return juce::String (totalMs, 1) + " ms (running " + juce::String (runningMs, 1) + " ms, waiting for a CPU "
                   + juce::String (waitingForCpuMs, 1) + " ms, blocked or asleep "
                   + juce::String (juce::jmax (0.0, totalMs - runningMs - waitingForCpuMs), 1)
                   + " ms; during: " + during + ")";
        }
    };

    StallMeter() { startTimer (1); }
    ~StallMeter() override { stopTimer(); }

    void timerCallback() override
    {
        const auto now = test::ThreadTimes::now();

        if (last.wallMs > 0)
        {
            const auto span = now - last;
            Gap gap { span.wallMs, span.runningMs, span.waitingForCpuMs, {} };
            const auto describeSteps = [this] {
                return stepsSinceTick.isEmpty() ? juce::String ("message callbacks only")
                                                : stepsSinceTick.joinIntoString (", ");
            };

            if (gap.stallMs() > longestStall.stallMs())
            {
                gap.during = describeSteps();
                longestStall = gap;
            }

            if (gap.totalMs > longestGap.totalMs)
            {
                gap.during = describeSteps();
                longestGap = gap;
            }
        }

        last = now;
        stepsSinceTick.clear();
    }

    Gap longestStall, longestGap;
    test::ThreadTimes last;
    juce::StringArray stepsSinceTick; // with their times, to trace a stall to its cause
};

/** The time each kind of step takes on the message thread, the longest of each kind. */
struct StepTimes
{
    template <typename Work>
    void time (StallMeter& meter, const juce::String& name, Work&& work)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        auto& longest = longestMs[name];
        longest = juce::jmax (longest, took);
        ++counts[name];
        meter.stepsSinceTick.add (name + " " + juce::String (took, 1) + " ms");
    }

    std::map<juce::String, double> longestMs;
    std::map<juce::String, int> counts;
};

//==============================================================================
/** The service's moods, one after another. */
std::vector<std::pair<juce::String, MakerServiceStandIn::Response>> makeFaults()
{
    using Response = MakerServiceStandIn::Response;
    std::vector<std::pair<juce::String, Response>> faults;

    Response fine;
    fine.body = R"({"latest_version": "9.0.0", "download_url": "https://kelvor.example/tarnel/download/"})";
    faults.push_back ({ "fine", fine });

    Response reset;
    reset.resetConnection = true;
    faults.push_back ({ "reset", reset });

    Response trickle = fine;
    trickle.trickleBytes = 7;
    trickle.trickleDelayMs = 15;
    faults.push_back ({ "trickle", trickle });

    Response oversized;
    oversized.body =
        "{\"latest_version\": \"9.0.0\", \"padding\": \"" + juce::String::repeatedString ("x", 1100 * 1024) + "\"}";
    faults.push_back ({ "oversized", oversized });

    Response malformed;
    malformed.body = "{\"latest_version\": \"9.0.0\", \"download_url\": [1, 2, {\"a\": \xc3";
    faults.push_back ({ "malformed", malformed });

    Response deep;
    deep.body = test::nested ("[", "]", 200000);
    faults.push_back ({ "deeply nested", deep });

    Response deepObject;
    deepObject.body = "{\"latest_version\": " + test::nested ("{\"a\": ", "}", 50000) + "}";
    faults.push_back ({ "deeply nested object", deepObject });

    Response hang;
    hang.hang = true;
    faults.push_back ({ "hang", hang });

    Response slow = fine;
    slow.delayMs = 300;
    faults.push_back ({ "slow", slow });

    Response failing;
    failing.status = 503;
    failing.body = "<html>down</html>";
    faults.push_back ({ "503", failing });

    Response dropped;
    dropped.dropConnection = true;
    faults.push_back ({ "dropped", dropped });

    Response wrongType = fine;
    wrongType.body = R"({"latest_version": 9, "download_url": {"x": 1}, "release_notes_url": null})";
    faults.push_back ({ "wrong types", wrongType });

    return faults;
}

/** A port on the loopback address where nothing listens: connections are refused. */
juce::String refusedBaseUrl()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const auto port = socket.getBoundPort();
    socket.close();
    return "http://127.0.0.1:" + juce::String (port);
}

/** Saved states a project may carry: the plug-in's own, damaged ones and hostile ones. */
std::vector<juce::MemoryBlock> makeStates()
{
    std::vector<juce::MemoryBlock> states;

    auto block = [] (const juce::String& xmlText)
    {
        juce::MemoryBlock data;
        juce::MemoryOutputStream out (data, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8() + 1);
        out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8() + 1);
        return data;
    };

    states.push_back (block ("<DozuveRedavState><PARAM id=\"enabled\" value=\"0.0\"/></DozuveRedavState>"));
    states.push_back (block ("<DozuveRedavState><PARAM id=\"enabled\" value=\"1.0\"/></DozuveRedavState>"));
    states.push_back (block (test::nested ("<a>", "</a>", 100000)));
    states.push_back (block ("<!DOCTYPE a [<!ENTITY x \"" + test::nested ("<b>", "</b>", 5000) + "\">]><a>&x;</a>"));
    states.push_back (block ("<DozuveRedavState><PARAM id=\"enabled\" value=\"nan\"/>"));
    states.push_back (juce::MemoryBlock ("\x56\x43\x32\x21\xff\xff\xff\x7f<", 9));
    states.push_back (juce::MemoryBlock());
    return states;
}

//==============================================================================
/** One plug-in instance as a host runs it: an audio thread of its own and, at times, an editor. */
struct Instance
{
    Instance (const juce::String& baseUrl, uint32_t seed)
        : processor (std::make_unique<TarnelProcessor> (baseUrl)), random (seed)
    {
        processor->prepareToPlay (48000.0, 256);
        audio = std::thread ([this] { play(); });
    }

    ~Instance()
    {
        // As a host does: the audio stops, then the editor goes, then the processor.
        stopAudio();
        editor.reset();
        processor.reset();
    }

    void stopAudio()
    {
        if (audio.joinable())
        {
            stopping = true;
            audio.join();
        }
    }

    void play()
    {
        std::mt19937 rng (random());
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stopping)
        {
            midi.clear();
            const auto numSamples = 1 + (int) (rng() % 256);

            for (int i = (int) (rng() % 6); --i >= 0;)
            {
                const auto note = 60 + (int) (rng() % 4);
                const auto at = (int) (rng() % (uint32_t) numSamples);
                midi.addEvent (rng() % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                              : juce::MidiMessage::noteOff (1, note),
                               at);
            }

            if (rng() % 20 == 0)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    std::unique_ptr<TarnelProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::mt19937 random;
    std::thread audio;
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    double endsAtMs = 0;
};

juce::var sectionWith (const juce::String& key, const juce::var& value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (juce::Identifier (key), value);
    return juce::var (object);
}

juce::var readSettingsFile()
{
    juce::var parsed;
    const auto text = kelvor::SettingsStore (settingsFolder).getSettingsFile().loadFileAsString();

    if (juce::JSON::parse (text, parsed).failed())
        return {};

    return parsed;
}
} // namespace

TEST (FaultSoak, InstancesComeAndGoWhileTheServiceMisbehaves)
{
    const auto givenSeconds = test::getTestArgument ("seconds").getIntValue();
    const auto seconds = givenSeconds > 0 ? givenSeconds : 20;
    auto givenStall = test::getTestArgument ("max-stall-ms").getDoubleValue();

    if (givenStall <= 0)
        givenStall = juce::SystemStats::getEnvironmentVariable ("TARNEL_SOAK_MAX_STALL_MS", {}).getDoubleValue();

    const auto allowedStallMs = givenStall > 0 ? givenStall : defaultAllowedStallMs;

    StallMeter meter;
    test::pumpMessages (50);
    const auto threadsBefore = countThreads();

    // Sections of every kind the file holds, and one of another product's that must survive.
    const kelvor::SettingsStore store (settingsFolder);
    store.setValue ("telemetry", "telemetry_enabled", true);
    store.setValue ("telemetry", "consent_version", "2026-07-10");
    store.setValue ("telemetry", "welcome_version", "2026-08-26");
    store.setValue ("ui", "scale", 1.25);
    store.setSection ("other_product", sectionWith ("kept", "yes"));

    StepTimes steps;
    std::map<juce::String, int> faultsSeen;
    int instancesMade = 0, editorsOpened = 0, statesLoaded = 0, heartbeatsAsked = 0;
    juce::int64 blocksPlayed = 0;
    StallMeter::Gap longestStall, longestGap;

    {
        MakerServiceStandIn server;
        const auto refused = refusedBaseUrl();
        const auto faults = makeFaults();
        const auto states = makeStates();

        std::vector<std::unique_ptr<kelvor::TelemetryClient>> clients;

        auto makeClient = [&]
        {
            kelvor::TelemetryClient::Config config;
            config.productId = "tarnel";
            config.productName = "Tarnel";
            config.version = "1.3.4";
            config.heartbeatUrl = server.getBaseUrl() + MakerServiceStandIn::heartbeatPath;
            config.settingsFolder = settingsFolder;
            config.format = "vst3";
            config.initialDelayMs = 0;
            config.requestTimeoutMs = 2000;
            return std::make_unique<kelvor::TelemetryClient> (config);
        };

        std::mt19937 random (0x50a6);
        auto chance = [&] (int percent) { return (int) (random() % 100) < percent; };

        std::vector<std::unique_ptr<Instance>> live;
        size_t faultIndex = 0;
        auto nextFaultAt = 0.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto end = start + seconds * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (now >= nextFaultAt)
            {
                const auto& fault = faults[faultIndex++ % faults.size()];
                server.setResponse (MakerServiceStandIn::feedPath, fault.second);
                server.setResponse (MakerServiceStandIn::heartbeatPath, fault.second);
                server.setRefusing (chance (10));
                ++faultsSeen[fault.first];
                nextFaultAt = now + 150 + (double) (random() % 400);
            }

            // Instances that have had their time go, the host destroying them.
            for (auto it = live.begin(); it != live.end();)
            {
                if ((*it)->endsAtMs > now)
                {
                    ++it;
                    continue;
                }

                blocksPlayed += (*it)->blocks;
                (*it)->stopAudio();

                if ((*it)->editor != nullptr)
                    steps.time (meter, "close editor", [&] { (*it)->editor.reset(); });

                steps.time (meter, "destroy instance", [&] { it->reset(); });
                it = live.erase (it);
            }

            if ((int) live.size() < maxLiveInstances && chance (30))
            {
                const auto baseUrl = chance (15) ? refused : server.getBaseUrl();
                steps.time (meter, "create instance",
                            [&] { live.push_back (std::make_unique<Instance> (baseUrl, random())); });
                live.back()->endsAtMs = now + 100 + (double) (random() % 1500);
                ++instancesMade;
            }

            for (auto& instance : live)
            {
                if (chance (5))
                {
                    if (instance->editor == nullptr)
                    {
                        steps.time (meter, "open editor",
                                    [&] { instance->editor.reset (instance->processor->createEditorIfNeeded()); });
                        ++editorsOpened;

                        // As the editor asks 250 ms after opening.
                        if (chance (50))
                            steps.time (meter, "request heartbeat",
                                        [&] { instance->processor->getTelemetry().requestForcedHeartbeat(); });
                    }
                    else
                    {
                        steps.time (meter, "close editor", [&] { instance->editor.reset(); });
                    }
                }

                if (instance->editor != nullptr && chance (3))
                    steps.time (
                        meter, "resize editor",
                        [&]
                        { instance->editor->setSize (460 + (int) (random() % 460), 330 + (int) (random() % 330)); });

                if (chance (5))
                {
                    const auto& state = states[random() % states.size()];
                    steps.time (meter, "load state",
                                [&]
                                {
                                    instance->processor->setStateInformation (state.getData(), (int) state.getSize());
                                    juce::MemoryBlock saved;
                                    instance->processor->getStateInformation (saved);
                                });
                    ++statesLoaded;
                }
            }

            // Heartbeats into the same faults, asked for again and again, also while a run is
            // just leaving its thread.
            if (chance (10))
            {
                if (clients.size() < (size_t) heartbeatClients)
                    clients.push_back (makeClient());
                else if (chance (10))
                    steps.time (meter, "destroy telemetry client", [&] { clients.erase (clients.begin()); });
            }

            for (auto& client : clients)
            {
                if (chance (20))
                {
                    steps.time (meter, "request heartbeat", [&] { client->requestForcedHeartbeat(); });
                    ++heartbeatsAsked;
                }
            }

            test::pumpMessages (5);
        }

        for (auto& instance : live)
            blocksPlayed += instance->blocks;

        steps.time (meter, "destroy all",
                    [&]
                    {
                        live.clear();
                        clients.clear();
                    });

        // The stand-in's own teardown (it polls for connections every 50 ms) is not ours.
        test::pumpMessages (20);
        longestStall = meter.longestStall;
        longestGap = meter.longestGap;
    }

    test::pumpMessages (50);

    // Threads that have ended may take a moment to disappear from the process's list.
    const auto threadsGone = test::pumpMessagesUntil ([&] { return countThreads() <= threadsBefore; }, 10000);
    const auto threadsAfter = countThreads();

    std::printf ("\nFault soak: %d s, %d instances, %d editors opened, %d states loaded, %lld blocks played, "
                 "%d heartbeats asked\n",
                 seconds, instancesMade, editorsOpened, statesLoaded, (long long) blocksPlayed, heartbeatsAsked);
    std::printf ("Service faults:");

    for (auto& [name, count] : faultsSeen)
        std::printf (" %s %d;", name.toRawUTF8(), count);

    std::printf ("\nLongest message-thread stall: %.1f ms of a gap of %s\n", longestStall.stallMs(),
                 longestStall.describe().toRawUTF8());
    std::printf ("Longest gap between ticks: %s\n", longestGap.describe().toRawUTF8());
    std::printf ("Longest step on the message thread, by kind:\n");

    for (auto& [name, longest] : steps.longestMs)
        std::printf ("  %-26s %8.1f ms  (%d times)\n", name.toRawUTF8(), longest, steps.counts[name]);

    std::printf ("Threads: %d before, %d after\n", threadsBefore, threadsAfter);
    std::fflush (stdout);

    EXPECT_TRUE (threadsGone) << threadsAfter << " threads left, " << threadsBefore << " before";
    EXPECT_GT (instancesMade, 0);

    const auto settings = readSettingsFile();
    ASSERT_NE (settings.getDynamicObject(), nullptr) << "settings.json is no longer a JSON object";

    for (auto* section : { "telemetry", "ui", "updates", "other_product" })
        EXPECT_NE (settings[section].getDynamicObject(), nullptr) << "section lost: " << section;

    EXPECT_EQ (settings["other_product"]["kept"].toString(), "yes");
    EXPECT_TRUE ((bool) settings["telemetry"]["telemetry_enabled"]);

    EXPECT_LT (longestStall.stallMs(), allowedStallMs) << longestStall.describe();
}
