// Segments: direction and distance helpers, construction, phases and linking.
#include "fixture.h"

using namespace frost;

namespace {

struct AngleCase {
    Float x1, y1, x2, y2, want;
};

TEST(GetAngle, DirectionFromPointTwoToPointOne) {
    const AngleCase cases[] = {
        {1, 0, 0, 0, 0},     {0, 1, 0, 0, 90},     {-1, 0, 0, 0, 180}, {0, -1, 0, 0, 270},
        {10, 10, 0, 0, 45},  {0, 0, 0, 0, 90},     {5, 5, 5, 5, 90},   {0, 0, 10, 0, 180},
        {-10, 10, 0, 0, 135}, {3, -3, 0, 0, 315},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetAngle(c.x1, c.y1, c.x2, c.y2), c.want) << c.x1 << "," << c.y1 << " from " << c.x2 << "," << c.y2;
}

TEST(GetAngle, StaysInRangeAndRoundsNear360UpTo360) {
    // A vector pointing right and a hair upward: just under 360 in double,
    // which rounds to 360.0 as a Float.
    EXPECT_EQ(GetAngle(1e7f, -1, 0, 0), 360.0f);
    for (int i = 0; i < 720; ++i) {
        const Float a = GetAngle(static_cast<Float>(CosD(i * 0.5)), static_cast<Float>(SinD(i * 0.5)), 0, 0);
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 360.0f);
    }
}

TEST(GetDistance, EuclideanAndSymmetric) {
    EXPECT_EQ(getdistance(0, 0, 3, 4), 5.0f);
    EXPECT_EQ(getdistance(3, 4, 0, 0), 5.0f);
    EXPECT_EQ(getdistance(7, -2, 7, -2), 0.0f);
    // Formed in double: the Float result is the rounded double root.
    EXPECT_EQ(getdistance(0, 0, 2, 2), static_cast<Float>(std::sqrt(8.0)));
    // A large difference that float squares would lose.
    EXPECT_EQ(getdistance(16777216.0f, 0, 0, 1), static_cast<Float>(std::sqrt(16777216.0 * 16777216.0 + 1)));
}

TEST(TWire, CreateSetsGeometryAndReturnsItself) {
    spine::FreshGame();
    WirePtr w = TWire::New();
    WirePtr r = w->Create(0, 0, 10, 0);
    EXPECT_EQ(r, w);
    EXPECT_EQ(w->X1, 0);
    EXPECT_EQ(w->X2, 10);
    EXPECT_EQ(w->Angle, 180.0f);  // the start lies left of the end
    EXPECT_EQ(w->Dist, 10.0f);
    EXPECT_EQ(w->GlibAngle, 0.0f);
    EXPECT_EQ(w->Dir, 0);
    EXPECT_FALSE(w->Child);
    EXPECT_FALSE(w->GetParent());
}

std::vector<Float> Phases(int n) {
    std::vector<Float> out;
    for (int i = 0; i < n; ++i) out.push_back(TWire::New()->Create(0, 0, 1, 1)->GlibAngle);
    return out;
}

TEST(TWire, PhasesOfCirclingSwayingAndStaticLevels) {
    spine::FreshGame();
    TWire::CircleMode = 1;
    EXPECT_EQ(Phases(3), (std::vector<Float>{2, 4, 6}));
    // The next circling level goes on from the last value.
    EXPECT_EQ(Phases(2), (std::vector<Float>{8, 10}));
    EXPECT_EQ(TWire::NextGlibAngle, 10.0f);

    // A static level leaves the phase alone.
    TWire::CircleMode = 0;
    EXPECT_EQ(Phases(3), (std::vector<Float>{0, 0, 0}));
    EXPECT_EQ(TWire::NextGlibAngle, 10.0f);

    // After circling, a swaying level enters the cycle at -1.
    TWire::SwayMode = 1;
    EXPECT_EQ(Phases(3), (std::vector<Float>{-1.0f, -0.75f, -0.5f}));

    // From program start, ten swaying segments.
    spine::FreshGame();
    TWire::SwayMode = 1;
    EXPECT_EQ(Phases(10), (std::vector<Float>{0.25f, 0.5f, 0.75f, 1.0f, -1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f}));

    // Both flags set: circling wins.
    spine::FreshGame();
    TWire::CircleMode = 1;
    TWire::SwayMode = 1;
    EXPECT_EQ(Phases(1), (std::vector<Float>{2}));
}

TEST(TWire, AboutOneSegmentInTwentyCarriesAZapfen) {
    spine::FreshGame();
    int n = 0;
    for (int i = 0; i < 20000; ++i) n += TWire::New()->hasZapfen;
    EXPECT_GT(n, 800);
    EXPECT_LT(n, 1200);
}

TEST(TWire, SetChildLinksBothWaysAndNothingElse) {
    spine::FreshGame();
    WirePtr a = TWire::New(), b = TWire::New(), c = TWire::New();
    a->SetChild(b);
    EXPECT_EQ(a->Child, b);
    EXPECT_EQ(b->GetParent(), a);
    a->SetChild(c);  // b keeps its parent
    EXPECT_EQ(a->Child, c);
    EXPECT_EQ(b->GetParent(), a);
}

WirePtr MakeChain(int n, WirePtr* keep = nullptr, int keepIndex = -1) {
    WirePtr first, last;
    for (int i = 0; i < n; ++i) {
        WirePtr w = TWire::New()->Create(Float(i), 0, Float(i + 1), 0);
        if (last) last->SetChild(w);
        else first = w;
        if (i == keepIndex && keep) *keep = w;
        last = w;
    }
    return first;
}

TEST(TWire, ALongDroppedChainIsFreedWithoutRecursion) {
    spine::FreshGame();
    WirePtr first = MakeChain(1000000);
    std::weak_ptr<TWire> firstWeak = first, secondWeak = first->Child;
    first.reset();  // would overflow the stack if freed one nesting level per segment
    EXPECT_TRUE(firstWeak.expired());
    EXPECT_TRUE(secondWeak.expired());
}

TEST(TWire, ASegmentStillHeldStaysValidWithItsTail) {
    spine::FreshGame();
    WirePtr held;
    WirePtr first = MakeChain(10, &held, 4);
    std::weak_ptr<TWire> firstWeak = first;
    std::weak_ptr<TWire> lastWeak;
    for (WirePtr w = first; w; w = w->Child) lastWeak = w;
    first.reset();
    EXPECT_TRUE(firstWeak.expired());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->X1, 4.0f);
    EXPECT_FALSE(lastWeak.expired());  // the held segment keeps the rest
    held.reset();
    EXPECT_TRUE(lastWeak.expired());
}

}  // namespace
