/*
 * Paints the visualisation's buttons from their current size, accent colour and mouse state, so
 * nothing is cached between paints and a resize needs no extra work. Each paintButton wraps the
 * graphics in a PixelAwareGraphics, derives its margins and strokes from the button's size and
 * picks one shade for the glyph. The eye and scene buttons also read the toggle state, which the
 * scene button leaves to its owner to set. The scene button for 0 holds a dice button as a hidden
 * child, places it in resized and paints it by hand, so resized must have run before the dice
 * appear in the right place.
 */
#include "ui/visualisation/VisualisationButtons.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{
namespace
{
// The glyph shade of the faceless buttons: the colour itself while pressed.
juce::Colour glyphShade (juce::Colour accent, bool isHighlighted, bool isDown)
{
    const auto shades = makeShadeSet (accent);
    return isDown ? shades.base : (isHighlighted ? shades.dark : shades.darker);
}
} // namespace

ScopeFullscreenButton::ScopeFullscreenButton (juce::Colour accent)
    : juce::Button ("Sound visualization"), accentColour (accent)
{
    setComponentID ("scopeFullscreen");
    setTooltip ("Open / close sound visualization");
}

void ScopeFullscreenButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto on = getToggleState();
    g.fillButtonFace (getLocalBounds().toFloat(), accentColour, on, isHighlighted, isDown);

    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // One unit is 1/31 of the width, for the height's margins too, so the margins stay equal on a
    // button that is not square. At 31 pixels wide the inset is 6 and the eye's box 19 wide.
    const auto u = w / 31.0f;
    const auto inset = 6.0f * u;
    const auto a = juce::jmax (w - 12.0f * u, 0.0f), b = juce::jmax (h - 12.0f * u, 0.0f);

    juce::Path eye;
    // A quadratic curve reaches halfway to its control point, so with the controls on the box's
    // top and bottom edges the lids peak at b / 4 and 3b / 4, and the eye is half as tall as its
    // box.
    eye.startNewSubPath (inset, inset + b / 2.0f);
    eye.quadraticTo (inset + a / 2.0f, inset, inset + a, inset + b / 2.0f);
    eye.quadraticTo (inset + a / 2.0f, inset + b, inset, inset + b / 2.0f);
    eye.closeSubPath();

    const auto d = 0.3f * a;
    juce::Path pupil;
    pupil.addEllipse ((a - d) / 2.0f + inset, (b - d) / 2.0f + inset, d, d);

    const auto& palette = getSynthPalette();
    g.setColour (on ? palette.buttonFace : palette.controlBackground);
    g.strokePath (eye, roundedStroke (2.0f * u));
    g.strokePath (pupil, roundedStroke (2.0f * u));
}

ScopeSettingsButton::ScopeSettingsButton (juce::Colour accent)
    : juce::Button ("Visualization settings"), accentColour (accent)
{
}

void ScopeSettingsButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // The margin is 8% of the width on all four sides, which puts the gear's centre at the middle
    // of the button. Its size follows the width alone: at 50 by 50 the centre is (25, 25) and the
    // size passed is 21.
    const auto a = juce::jmax (0.84f * w, 0.0f), b = juce::jmax (h - 0.16f * w, 0.0f);
    g.setColour (glyphShade (accentColour, isHighlighted, isDown));
    g.fillPath (makeGearIconPath ({ a / 2.0f + 0.08f * w, b / 2.0f + 0.08f * w }, a / 2.0f));
}

ScopeChevronButton::ScopeChevronButton (juce::Colour accent, int directionToStep)
    : juce::Button (directionToStep < 0 ? "Previous preset" : "Next preset"),
      accentColour (accent),
      direction (directionToStep)
{
}

void ScopeChevronButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto inset = 0.28f * w;
    const auto a = juce::jmax (w - 0.56f * w, 0.0f), b = juce::jmax (h - 0.56f * w, 0.0f);
    // The tip is at x2 and both ends at x1, so swapping the two mirrors the chevron. At 100 pixels
    // wide the inset is 28 and a is 44, giving 36.8 and 63.2.
    auto x1 = inset + 0.2f * a, x2 = inset + 0.8f * a;
    if (direction < 0)
        std::swap (x1, x2);

    g.setColour (glyphShade (accentColour, isHighlighted, isDown));
    // The 1.2 pixel floor takes over below a width of about 13 pixels and keeps the line visible
    // there.
    g.strokePath (makePolyline ({ { x1, inset }, { x2, inset + b / 2.0f }, { x1, inset + b } }),
                  roundedStroke (juce::jmax (0.09f * w, 1.2f)));
}

VisualSceneButton::VisualSceneButton (int number, juce::Colour accent)
    : juce::Button (number > 0 ? "Display " + juce::String (number) : juce::String ("Random display")),
      sceneNumber (number),
      accentColour (accent),
      diceButton (accent)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setClickingTogglesState (false);

    if (sceneNumber == 0)
    {
        diceButton.stacked = true;
        // Clicks fall through to this button, which is the one that reports them.
        diceButton.setInterceptsMouseClicks (false, false);
        // addChildComponent leaves the child invisible, so JUCE does not paint it a second time
        // over what paintButton draws.
        addChildComponent (diceButton);
    }
}

juce::Rectangle<float> VisualSceneButton::getFrameArea() const
{
    // A 40 by 30 button gives a frame of 39 by 29 from (0.5, 0.5). The floor at 0 keeps the size
    // from going negative while the button has no bounds yet.
    return { 0.5f, 0.5f, juce::jmax (static_cast<float> (getWidth()) - 1.0f, 0.0f),
             juce::jmax (static_cast<float> (getHeight()) - 1.0f, 0.0f) };
}

void VisualSceneButton::resized()
{
    const auto r = getFrameArea();
    // The dice take a centred square of 72% of the frame's shorter side. The hidden child needs
    // real bounds, since paintButton moves the origin to its position.
    const auto side = 0.72f * juce::jmin (r.getWidth(), r.getHeight());
    diceButton.setBounds (juce::Rectangle<float> (side, side).withCentre (r.getCentre()).toNearestInt());
}

void VisualSceneButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto toggled = getToggleState();
    const auto r = getFrameArea();
    const auto shades = makeShadeSet (accentColour);
    const auto c = (toggled || isDown) ? shades.base : (isHighlighted ? shades.dark : shades.darker);

    if (toggled)
    {
        g.setColour (c);
        g.drawRoundedRectangle (r, 0.2f * r.getHeight(), juce::jmax (0.08f * r.getHeight(), 1.0f));
    }

    if (sceneNumber > 0)
    {
        // An unlit number is drawn at three quarters of its shade's alpha: 255 gives 191.
        const auto alpha = toggled ? c.getAlpha()
                                   : static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (c.getAlpha() * 0.75f)));
        g.setColour (c.withAlpha (alpha));
        g.setFont (makeFont (0.72f * r.getHeight(), juce::Font::bold));
        g.drawText (juce::String (sceneNumber), r, juce::Justification::centred, true);
        return;
    }

    // The child draws from its own (0, 0), so the origin moves to its corner for the call. The
    // saved state puts the origin back when the function returns.
    juce::Graphics::ScopedSaveState saved (graphics);
    graphics.setOrigin (diceButton.getPosition());
    diceButton.paintButton (graphics, isHighlighted, isDown);
}

} // namespace zarvo
