/*
 * Checks the captions chosen from a model number: a pair for the reverb, one for the tremolo
 * shape.
 */
#include "ui/rack/RackModelCaptions.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
TEST (RackModelCaptions, ReverbByModel)
{
    // Models 0 to 7 have captions; 8 and -1 sit just outside and give two empty strings.
    const struct
    {
        int model;
        const char* g;
        const char* h;
    } rows[] { { 0, "Character", "Motion" }, { 1, "Diffusion", "Motion" },    { 2, "Boing", "Motion" },
               { 3, "Shimmer", "Motion" },   { 4, "Diffusion", "Motion" },    { 5, "Rise", "Smear" },
               { 6, "Character", "Density" }, { 7, "Gate Length", "Gate Shape" }, { 8, "", "" },
               { -1, "", "" } };
    for (const auto& row : rows)
    {
        const auto captions = getReverbVariantControlNames (row.model);
        EXPECT_EQ (captions[0], row.g) << row.model;
        EXPECT_EQ (captions[1], row.h) << row.model;
    }
}

TEST (RackModelCaptions, TremoloShapeIsEmptyOnlyInPattern)
{
    // Unlike the reverb captions, an unknown model such as -1 still gets the normal caption.
    for (const auto model : { 0, 1, 2, 4, -1 })
        EXPECT_EQ (getTremoloShapeCaption (model), "SHAPE") << model;
    EXPECT_EQ (getTremoloShapeCaption (3), "");
}

} // namespace
} // namespace zarvo
