// Floating messages: rise, fade, removal and the drawing state they leave.
#include "support.h"

using namespace sdtest;
using sleigh::TMessage;

namespace {

class MessageTest : public GameTest {};

// Updates until the message leaves the list; returns the number of updates.
int UpdatesUntilGone(const std::shared_ptr<TMessage>& m, int limit = 1000) {
    // Each pass runs one updateAll over every message, so the count returned is the update in
    // which m left the list; -1 means it was still listed after limit updates.
    for (int n = 1; n <= limit; ++n) {
        TMessage::updateAll();
        if (!TMessage::list.Contains(m.get())) return n;
    }
    return -1;
}

TEST_F(MessageTest, LifetimeDependsOnWhereItIsMade) {
    struct Case {
        int y;
        int updates;
    };
    // Fading ends every message in its 201st update; high up, the y test comes first.
    const Case cases[] = {{0, 21}, {150, 171}, {179, 200}, {180, 201}, {400, 201}, {700, 201}};
    for (const auto& c : cases) {
        TMessage::list.Clear();
        // The message rises one unit per update and leaves once y reaches -21: made at y 150 that
        // is update 171, while made at 180 it is the same update 201 in which the fade ends it.
        TMessage::Create("x", 1, 2, 3, 100, c.y);
        auto m = TMessage::list.Last();
        EXPECT_EQ(UpdatesUntilGone(m), c.updates) << "made at y " << c.y;
    }
}

TEST_F(MessageTest, MadeAtTopIsStillOpaqueWhenTheHeightRemovesIt) {
    TMessage::Create("x", 1, 2, 3, 100, 0);
    auto m = TMessage::list.Last();
    EXPECT_EQ(UpdatesUntilGone(m), 21);
    EXPECT_EQ(m->y, -21);
    // Alpha still above 1 shows fading had not begun; the height test alone removed it.
    EXPECT_GT(m->alpha, 1.0f);
}

TEST_F(MessageTest, WelcomeLineOpaqueFor100FramesThenFadesFor100) {
    Start();
    std::vector<float> alphas;  // alpha "Viel Spass!" is drawn at, per frame
    std::vector<std::pair<float, float>> pos;
    // Runs at each present, so index n-1 holds frame n: the welcome text's alpha and position, or
    // -1 and (0, 0) when it was not drawn.
    rec().on_present = [&](int) {
        const auto* c = FindText(rec().presented, "Viel Spass!");
        alphas.push_back(c ? c->state.alpha : -1.0f);
        pos.push_back(c ? std::make_pair(c->x, c->y) : std::make_pair(0.0f, 0.0f));
    };
    Frames(202);
    for (int n = 1; n <= 100; ++n) EXPECT_EQ(alphas[n - 1], 1.0f) << "frame " << n;
    // Frame 101 is the first fading step, 0.01 below opaque.
    EXPECT_NEAR(alphas[100], 0.99f, 1e-5f);
    for (int n = 102; n <= 200; ++n) {
        EXPECT_LT(alphas[n - 1], alphas[n - 2]) << "frame " << n;
        EXPECT_GT(alphas[n - 1], 0.0f) << "frame " << n;
    }
    EXPECT_LT(alphas[199], 0.0001f);
    EXPECT_EQ(alphas[200], -1.0f);  // gone in the 201st update
    EXPECT_EQ(alphas[201], -1.0f);
    // Up 1 and left 2 per frame of play.
    EXPECT_EQ(pos[0], std::make_pair(548.0f, 344.0f));
    // Frame 200 is 199 steps after frame 1: 548 - 2 * 199 = 150 and 344 - 199 = 145.
    EXPECT_EQ(pos[199], std::make_pair(150.0f, 145.0f));
    EXPECT_EQ(TMessage::list.Count(), 0u);
}

TEST_F(MessageTest, AlphaStepsAreSinglePrecision) {
    TMessage::Create("x", 1, 2, 3, 0, 500);
    auto m = TMessage::list.Last();
    // Each step rounds to float; a step in double would end near 1.613e-6 instead.
    for (int i = 0; i < 100; ++i) m->update();
    // After 100 updates alpha is still just above 1; the 101st update takes 0.01 off it.
    EXPECT_FLOAT_EQ(m->alpha, 1.00000095f);
    m->update();
    EXPECT_FLOAT_EQ(m->alpha, 0.990000963f);
    for (int i = 0; i < 99; ++i) m->update();
    EXPECT_FLOAT_EQ(m->alpha, 1.62422657e-06f);
    // The last step leaves about 1.6e-6 and the message is still listed; the 201st update removes
    // it.
    EXPECT_TRUE(TMessage::list.Contains(m.get()));
    m->update();
    EXPECT_FALSE(TMessage::list.Contains(m.get()));
}

TEST_F(MessageTest, DrawRestoresColourAndAlphaItFound) {
    Start();
    struct Case {
        float alpha;
        float drawn;
    };
    // Alpha 2 is drawn at 1, so draw caps the alpha it sets, while 1 and 0.5 pass unchanged.
    const Case cases[] = {{2.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}};
    for (const auto& c : cases) {
        TMessage m;
        m.text = "-10s";
        m.red = 255;
        m.green = 0;
        m.blue = 0;
        m.alpha = c.alpha;
        m.x = 12;
        m.y = 34;
        // A colour and alpha other than the defaults show that draw puts back exactly what it
        // found.
        plat::SetColor(10, 20, 30);
        plat::SetAlpha(0.75f);
        plat::Cls();
        m.draw();
        int r, g, b;
        plat::GetColor(r, g, b);
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(10, 20, 30));
        EXPECT_EQ(plat::GetAlpha(), 0.75f);
        const auto* t = FindText(rec().frame, "-10s");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::make_tuple(t->state.r, t->state.g, t->state.b), std::make_tuple(255, 0, 0));
        EXPECT_EQ(t->state.alpha, c.drawn);
        EXPECT_EQ(std::make_pair(t->x, t->y), std::make_pair(12.0f, 34.0f));
    }
}

TEST_F(MessageTest, NewerMessageIsDrawnOverOlder) {
    Start();
    TMessage::list.Clear();
    TMessage::Create("old", 1, 1, 1, 50, 300);
    TMessage::Create("new", 2, 2, 2, 50, 300);
    plat::Cls();
    // drawAll goes from first to last, so the later message is drawn second and covers the older
    // one.
    TMessage::drawAll();
    ASSERT_EQ(rec().frame.size(), 2u);
    EXPECT_EQ(rec().frame[0].text, "old");
    EXPECT_EQ(rec().frame[1].text, "new");
}

}  // namespace
