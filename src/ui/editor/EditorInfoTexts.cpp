/*
 * Supplies the title and explanation shown in the toast of each "i" button in the editor. The
 * wording sits in one constant table, and the lookup uses the numeric value of the EditorInfoCell
 * as its index, so nothing is searched or built at run time. Table and enumeration therefore have
 * to keep the same order and length: a cell added in the middle of one needs its entry at the same
 * place in the other, and numEditorInfoCells must grow with them. A swapped pair would still
 * compile and simply show the wrong text.
 */
#include "ui/editor/EditorInfoTexts.h"

namespace zarvo
{

namespace
{
// Indexed by EditorInfoCell.
constexpr std::array<EditorInfoText, numEditorInfoCells> infoTexts { {
    { "Main", "Sets the plugin's overall output level (post-effects). Double-click to reset to 0 dB. LIM enables the "
              "adaptive master limiter at -1 dBFS." },
    { "Inst", "Sets this instrument sound's own level, independent of Main - lets a preset balance itself against "
              "others without touching the master output. Modulate it with Wheel or Expression, or MIDI-learn it, via "
              "the badges on the slider." },
    { "Mode", "How overlapping notes are voiced - e.g. Legato (new notes reuse the held voice's pitch envelope/glide "
              "instead of re-triggering) vs Poly/Mono behavior." },
    { "Glide", "Portamento time - how long a new note takes to slide in pitch from the previous one, instead of "
               "jumping straight there." },
    { "Vel Range", "How much velocity narrows the dynamic range of incoming notes - shapes how hard/soft playing "
                   "translates into loudness." },
    { "Transpose", "Shifts the instrument's pitch in semitones, independent of MPE per-note pitch bend - a coarse "
                   "transpose knob, not an expression source." },
    { "Tune Lock", "Locks MPE per-note pitch bend at the played note. 0 = unlocked; 100 = per-note pitch bend "
                   "disabled. Between 0 and 100, the note unlocks when the bend reaches that percentage of a semitone, "
                   "and stays unlocked until retriggered. Master pitch bend, Glide/portamento and Slide modulation are "
                   "unaffected. Saved with the preset." },
    { "Pitch Slide Range", "Controls lateral MPE pitch movement. 100% is fully continuous; 0% moves only in exact "
                           "semitone steps." },
    { "Attack", "How long the amplitude envelope takes to reach full level after a note starts." },
    { "Decay", "How long the amplitude envelope takes to fall from full level down to Sustain while a note is still "
               "held. It does nothing while Sustain is at 100% - there is nothing to fall to." },
    { "Sustain", "The level a held note settles at once Decay has run. At 100% a note holds at full level for as long "
                 "as you hold it; lower it for plucked and percussive sounds that die away by themselves." },
    { "Release", "How long the amplitude envelope takes to fade to silence after a note ends." },
    { "Vibrato", "Depth of pitch modulation applied to held notes." },
    { "Vibrato Rate", "Speed of the Vibrato knob's pitch modulation, in Hz." },
    { "Filter Cutoff", "The filter's cutoff frequency - how bright or dark the sound is." },
    { "Filter Resonance", "Emphasis at the filter cutoff frequency - higher values make the cutoff point ring or "
                          "self-oscillate." },
    { "Drive", "Pushes the signal through soft saturation before the shared Filter, adding harmonics and compressing "
               "peaks as the amount rises." },
    { "Tempo", "The tempo used by tempo-synced controls (e.g. LFO rate, delay time) when running standalone with no "
               "host to follow." },
    { "LFO", "The shared low-frequency oscillator's rate - modulates whichever knobs have their LFO badge enabled." },
    { "Swell Length", "Time for SWL modulation to rise from minimum to maximum, synchronized to tempo." },
} };
} // namespace

// Hands out a reference into the constant table, so nothing is copied and the result stays valid
// for the whole run of the program. The cell must be one of the named enumerators.
const EditorInfoText& getEditorInfoText (EditorInfoCell cell)
{
    // The enumerators count from 0, so glide, the fourth, has the value 3 and picks the "Glide"
    // entry; swellLength is 19, the last of the 20. The index is not range-checked, and a scoped
    // enumeration needs the explicit cast to serve as one.
    return infoTexts[static_cast<std::size_t> (cell)];
}

} // namespace zarvo
