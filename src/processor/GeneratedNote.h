#pragma once

namespace zarvo
{

// A note that the arpeggiator's pattern mode or the step sequencer holds for a length.
struct GeneratedNote
{
    int key = -1;
    double samplesLeft = 0.0;
    bool active = false;
};

} // namespace zarvo
