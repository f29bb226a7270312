// The gesture blend: the corner weights at the marker, the rounding of each blended value, and
// the glides it sets.
#include <cmath>

#include "gesture/gesture_fixture.h"

namespace morsello::testing {
namespace {

struct WeightCase {
    int32_t px, py;
    std::array<float, kCornerCount> weights;
};

TEST_F(GestureTest, WeightsAtTheExtremesTheCentreAndAQuarterIn) {
    Open();
    const GestureGeometry& g = dialog.area;
    const WeightCase cases[] = {
        {g.x0, g.y0, {1, 0, 0, 0}},
        {g.x1, g.y0, {0, 1, 0, 0}},
        {g.x0, g.y1, {0, 0, 1, 0}},
        {g.x1, g.y1, {0, 0, 0, 1}},
        {g.x0 + 192, g.y0 + 160, {0.25f, 0.25f, 0.25f, 0.25f}},
        {g.x0 + 96, g.y0 + 80, {0.5625f, 0.1875f, 0.1875f, 0.0625f}},
        {g.x0 + 288, g.y0 + 240, {0.0625f, 0.1875f, 0.1875f, 0.5625f}},
    };
    for (const WeightCase& c : cases) {
        dialog.px = c.px;
        dialog.py = c.py;
        EXPECT_EQ(CornerWeights(dialog), c.weights) << c.px << ", " << c.py;
    }
    // Anywhere else the four still sum to 1 within a float's rounding.
    for (int32_t px = g.x0; px <= g.x1; px += 37) {
        for (int32_t py = g.y0; py <= g.y1; py += 29) {
            dialog.px = px;
            dialog.py = py;
            const std::array<float, kCornerCount> w = CornerWeights(dialog);
            EXPECT_NEAR(double{w[0]} + w[1] + w[2] + w[3], 1.0, 1e-6) << px << ", " << py;
        }
    }
}

struct BlendCase {
    std::array<int32_t, kCornerCount> values;
    std::array<float, kCornerCount> weights;
    int32_t blend;
};

// Half is added and the sum truncated toward zero, so negative sums round up.
TEST(GestureBlend, HalfIsAddedAndTheSumTruncatedTowardZero) {
    const BlendCase cases[] = {
        {{-7, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, -3},   // -3.5
        {{7, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, 4},     // 3.5
        {{-37, 0, 0, 0}, {0.1f, 0.9f, 0, 0}, -3},  // -3.7: floor would give -4
        {{34, 0, 0, 0}, {0.1f, 0.9f, 0, 0}, 3},    // 3.4
        {{-3, 9, 9, 9}, {1, 0, 0, 0}, -2},         // a negative value at its own corner comes back one up
        {{100, 200, 300, 400}, {0.25f, 0.25f, 0.25f, 0.25f}, 250},
        {{-16384, 16384, 2048, -2048}, {0.5625f, 0.1875f, 0.1875f, 0.0625f}, -5887},
    };
    for (const BlendCase& c : cases) EXPECT_EQ(BlendValue(c.values, c.weights), c.blend) << c.values[0];
}

class GestureMix : public GestureTest {
protected:
    GestureMix() {
        for (int k = 0; k < kCornerCount; ++k) Store(0, k + 1, corner[k]);
        Open();
    }

    const std::array<Values, kCornerCount> corner = {ValuesAt(0.1), ValuesAt(0.3), ValuesAt(0.6), ValuesAt(0.9)};
};

TEST_F(GestureMix, EachExtremeGivesItsCornerAndTheCentreTheMean) {
    const int32_t changeTime = ChangeTime(in().params);
    const GestureGeometry& g = dialog.area;
    const std::array<std::pair<int32_t, int32_t>, kCornerCount> extremes = {
        {{g.x0, g.y0}, {g.x1, g.y0}, {g.x0, g.y1}, {g.x1, g.y1}}};
    for (int k = 0; k < kCornerCount; ++k) {
        PutMarker(extremes[k].first, extremes[k].second);
        MixGesture(in(), dialog);
        EXPECT_TRUE(SamePatchValues(Targets(), CornerBlend(corner[k]))) << "corner " << k;
        EXPECT_EQ(ChangeTime(in().params), changeTime);
    }
    PutMarker(g.x0 + 192, g.y0 + 160);
    MixGesture(in(), dialog);
    for (int i = 0; i < kPatchParamCount; ++i) {
        const double sum = corner[0][i] + corner[1][i] + corner[2][i] + corner[3][i];
        EXPECT_EQ(Targets()[i], static_cast<int32_t>(std::trunc(sum / 4 + 0.5))) << ParamName(static_cast<ParamId>(i));
    }
    EXPECT_EQ(ChangeTime(in().params), changeTime);
}

TEST_F(GestureMix, OnePatchOnTopAndTheDefaultBelowBlendsByHeightAlone) {
    GestureListChosen(dialog, CornerList(1), 1);  // top right: A1 as top left
    GestureListChosen(dialog, CornerList(2), 0);
    GestureListChosen(dialog, CornerList(3), 0);
    const GestureGeometry& g = dialog.area;
    for (const int32_t py : {g.y0, g.y0 + 80, g.y0 + 211, g.y1}) {
        PutMarker(g.x0, py);
        MixGesture(in(), dialog);
        const Values atLeft = Targets();
        // Where the shares across are exact in binary the blend is the same; elsewhere the two
        // float weights of the top row may round the sum across a half, one step at most.
        for (const int32_t px : {g.x0 + 96, g.x0 + 192, g.x1}) {
            PutMarker(px, py);
            MixGesture(in(), dialog);
            EXPECT_TRUE(SamePatchValues(Targets(), atLeft)) << px << ", " << py;
        }
        for (const int32_t px : {g.x0 + 1, g.x0 + 101, g.x0 + 301}) {
            PutMarker(px, py);
            MixGesture(in(), dialog);
            for (int i = 0; i < kPatchParamCount; ++i) EXPECT_NEAR(Targets()[i], atLeft[i], 1) << px << ", " << py;
        }
        if (py == g.y0) {
            EXPECT_TRUE(SamePatchValues(atLeft, CornerBlend(corner[0])));
        }
        if (py == g.y1) {
            EXPECT_TRUE(SamePatchValues(atLeft, in().params.defaultValues));
        }
    }
}

TEST_F(GestureMix, TheBlendGlidesInATenthOfASecondAndLeavesTheChangeTimeAlone) {
    in().output.rate = 44100;
    in().engine.sampleCounter = 1000;
    const Ramp changeTime = in().params.ramps[Index(ParamId::ChangeTime)];
    PutMarker(dialog.area.x1, dialog.area.y1);
    MixGesture(in(), dialog);
    for (int i = 0; i < kPatchParamCount; ++i) EXPECT_EQ(in().params.ramps[i].endSample, 1000 + 4410) << i;
    const Ramp after = in().params.ramps[Index(ParamId::ChangeTime)];
    EXPECT_EQ(after.target, changeTime.target);
    EXPECT_EQ(after.endSample, changeTime.endSample);
    EXPECT_EQ(after.current, changeTime.current);
}

}  // namespace
}  // namespace morsello::testing
