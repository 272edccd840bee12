// SPDX-License-Identifier: GPL-3.0-or-later
#include "PianoRoll.h"

#include <map>

namespace
{
constexpr int width = 1200;
constexpr int laneHeight = 150;
constexpr int titleHeight = 34;
constexpr int margin = 16;
constexpr int keyColumn = 56;
constexpr int axisHeight = 26;
constexpr int keysShownAround = 3;

const juce::Colour background { 0xff181926 };
const juce::Colour lane { 0xff1e2030 };
const juce::Colour gridLine { 0xff30364a };
const juce::Colour loopLine { 0xff5b6078 };
const juce::Colour inputNote { 0xff8aadf4 };
const juce::Colour outputNote { 0xff8bd5ca };
const juce::Colour attack { 0xfff4dbd6 };
const juce::Colour text { 0xffcad3f5 };
const juce::Colour secondaryText { 0xffa5adcb };

const juce::String inputTitle = "In: what the DAW plays (the clip looping)";
const juce::String outputTitle = "Out: what the instrument receives through Tarnel";
} // namespace

// Pairs each note-on with the next note-off of the same channel and key; JUCE counts a note-on
// with velocity 0 as a note-off. A second note-on while the key is open is ignored, so the bar
// keeps its first start, and a note-off with nothing open is dropped.
std::vector<PianoRoll::Note> PianoRoll::notesOf (const std::vector<TimedMessage>& events, juce::int64 length)
{
    std::vector<Note> notes;
    std::map<int, juce::int64> open; // channel × 128 + key → start

    for (const auto& e : events)
    {
        // Channel and key in one number from 0 to 2047: channel 2, key 60 gives 128 + 60 = 188,
        // and 188 % 128 gives the key back below.
        const auto id = (e.message.getChannel() - 1) * 128 + e.message.getNoteNumber();

        if (e.message.isNoteOn())
        {
            if (open.count (id) == 0)
                open[id] = e.sample;
        }
        else if (e.message.isNoteOff() && open.count (id) != 0)
        {
            notes.push_back ({ open[id], e.sample, e.message.getNoteNumber() });
            open.erase (id);
        }
    }

    // Notes still open after the last event end at length, after all the paired ones; the map is
    // ordered by id, so these follow channel and then key, not start time.
    for (const auto& [id, start] : open)
        notes.push_back ({ start, length, id % 128 });

    return notes;
}

juce::Image PianoRoll::draw (const std::vector<TimedMessage>& input, const std::vector<TimedMessage>& output,
                             juce::int64 length, double sampleRate, const std::vector<juce::int64>& loopPoints)
{
    const auto inNotes = notesOf (input, length);
    const auto outNotes = notesOf (output, length);

    // Starts crossed so the first note sets both ends; with no notes at all they stay crossed and
    // the check below centres both rolls on key 60.
    auto lowKey = 127, highKey = 0;

    for (const auto* notes : { &inNotes, &outNotes })
        for (const auto& n : *notes)
        {
            lowKey = juce::jmin (lowKey, n.key);
            highKey = juce::jmax (highKey, n.key);
        }

    if (lowKey > highKey)
        lowKey = highKey = 60;

    // Example: keys 60 to 64 played give rows 57 to 67, eleven in all, each 150 / 11 ≈ 13.6 pixels
    // high; the clamps keep the range inside 0 to 127.
    lowKey = juce::jmax (0, lowKey - keysShownAround);
    highKey = juce::jmin (127, highKey + keysShownAround);

    // The height is 16 + 2 × (34 + 150) + 26 + 16 = 426 pixels.
    const auto height = margin + 2 * (titleHeight + laneHeight) + axisHeight + margin;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    const auto plotLeft = margin + keyColumn;
    const auto plotWidth = width - plotLeft - margin;
    // Maps a sample into the plot, x from 72 to 1184: with length 96000, sample 48000 lands at 72
    // + 1112 / 2 = 628. A length of 0 counts as 1 so the division stays defined.
    const auto xOf = [&] (juce::int64 sample)
    { return (float) plotLeft + (float) plotWidth * (float) sample / (float) juce::jmax ((juce::int64) 1, length); };
    const auto keyHeight = (float) laneHeight / (float) (highKey - lowKey + 1);

    // Draws title, lane, key rows, loop lines and then notes, in that order, so the notes cover
    // the grid and loop lines.
    const auto drawLane = [&] (int top, const juce::String& title, const std::vector<Note>& notes, juce::Colour colour)
    {
        g.setColour (text);
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText (title, plotLeft, top, plotWidth, titleHeight, juce::Justification::centredLeft);

        const juce::Rectangle<float> area ((float) plotLeft, (float) (top + titleHeight), (float) plotWidth,
                                           (float) laneHeight);
        g.setColour (lane);
        g.fillRect (area);

        g.setFont (juce::Font (12.0f));

        for (int key = lowKey; key <= highKey; ++key)
        {
            // Top edge of the key's row: lowKey fills the bottom row and each higher key sits one
            // row up.
            const auto y = area.getBottom() - (float) (key - lowKey + 1) * keyHeight;

            // Only each C and the lowest row get a name, so labels stay readable when rows are a
            // few pixels high; with these arguments JUCE names key 60 C3.
            if (key % 12 == 0 || key == lowKey)
            {
                g.setColour (secondaryText);
                g.drawText (juce::MidiMessage::getMidiNoteName (key, true, true, 3), margin, (int) y, keyColumn - 6,
                            (int) keyHeight, juce::Justification::centredRight);
            }

            g.setColour (gridLine);
            g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
        }

        g.setColour (loopLine);

        for (auto p : loopPoints)
            g.drawVerticalLine ((int) xOf (p), area.getY(), area.getBottom());

        for (const auto& n : notes)
        {
            const auto y = area.getBottom() - (float) (n.key - lowKey + 1) * keyHeight;
            // Inset one pixel top and bottom and ending two pixels short of the note-off, so a key
            // ended and struck again at one sample shows as two bars with a gap; the jmax keeps
            // very short notes 2 pixels wide.
            const juce::Rectangle<float> bar (xOf (n.start), y + 1.0f,
                                              juce::jmax (2.0f, xOf (n.end) - xOf (n.start) - 2.0f), keyHeight - 2.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (bar, 2.0f);
            g.setColour (attack);
            g.fillRect (bar.withWidth (3.0f));
        }
    };

    drawLane (margin, inputTitle, inNotes, inputNote);
    drawLane (margin + titleHeight + laneHeight, outputTitle, outNotes, outputNote);

    // Seconds along the bottom.
    const auto axisTop = margin + 2 * (titleHeight + laneHeight);
    g.setColour (secondaryText);
    g.setFont (juce::Font (12.0f));
    const auto seconds = (double) length / sampleRate;

    // One tick per whole second up to the last whole second inside length: 100000 samples at 48000
    // Hz is about 2.08 s, so ticks fall at 0, 1 and 2 s.
    for (int s = 0; s <= (int) seconds; ++s)
    {
        const auto x = (int) xOf ((juce::int64) (s * sampleRate));
        g.drawVerticalLine (x, (float) axisTop, (float) axisTop + 5.0f);
        g.drawText (juce::String (s) + " s", x - 30, axisTop + 5, 60, axisHeight - 5, juce::Justification::centred);
    }

    return image;
}
