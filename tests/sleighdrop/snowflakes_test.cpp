// Snowflakes: the drawn pattern, fall, swing, turn and replacement.
#include <cmath>
#include <set>

#include "support.h"

using namespace sdtest;
using sleigh::TSnowflake;

namespace {

using Point = std::pair<int, int>;

// Where the pattern's points fall for one size and arm count: arm points, and
// the two kinds of branch points (before the bounds tests).
struct Pattern {
    std::set<Point> arm, a, b;
    // Mirrors the drawing for one size and arm count: arm i points at i * (360 / arms) degrees
    // from the centre (h, h), over radii 1 to h - 2, and every fifth radius sends out two branches
    // of r / 2 steps, 30 degrees to either side.
    Pattern(int size, int arms) {
        const int h = size / 2;
        for (int i = 1; i <= arms; ++i)
            for (int r = 1; r <= h - 2; ++r) {
                // Integer division comes first: 7 arms step by 51 degrees, so the last arm lies at
                // 357.
                const float A = static_cast<float>(i * (360 / arms));
                // Casting truncates toward zero, so a coordinate such as -0.4 becomes 0 rather
                // than -1.
                const int px = static_cast<int>(h + sleigh::SinD(A) * r);
                const int py = static_cast<int>(h + sleigh::CosD(A) * r);
                arm.insert({px, py});
                // Branches start only at radii 5 and 10: size 14 gives h 7 and a top radius of 5,
                // the smallest size with a branch, and only 24 and 25 (h 12, top radius 10) reach
                // radius 10.
                if (r % 5) continue;
                for (int k = 1; k <= r / 2; ++k) {
                    a.insert({static_cast<int>(px - sleigh::CosD(A + 30.0f) * k),
                              static_cast<int>(py + sleigh::SinD(A + 30.0f) * k)});
                    b.insert({static_cast<int>(px + sleigh::CosD(A - 30.0f) * k),
                              static_cast<int>(py - sleigh::SinD(A - 30.0f) * k)});
                }
            }
    }
};

// A flake of the given size drawn with the given number of arms.
plat::TPixmap DrawFlake(int size, int arms) {
    TSnowflake f;
    f.image = plat::CreateImage(size, size, 1, -1);
    // Seeds are tried from 1 upward until the first Rand(5, 8) equals arms, and the loop returns
    // only then, so arms must lie in 5 to 8 for it to end.
    for (std::int64_t seed = 1;; ++seed) {
        plat::SeedRnd(seed);
        if (plat::Rand(5, 8) != arms) continue;
        plat::SeedRnd(seed);  // the pattern's first draw is the arm count
        f.makeflake(size);
        return plat::LockImage(f.image, 0, true, false);
    }
}

std::set<Point> SetPixels(const plat::TPixmap& p) {
    std::set<Point> out;
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x)
            if (p->ReadPixel(x, y) != 0) out.insert({x, y});
    return out;
}

class SnowflakeTest : public GameTest {};

TEST_F(SnowflakeTest, EveryPixelClearOrOpaqueWhiteWithTheCentreSet) {
    for (int size = 10; size <= 25; ++size)
        for (int arms = 5; arms <= 8; ++arms) {
            const auto p = DrawFlake(size, arms);
            ASSERT_EQ(p->width, size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const auto v = p->ReadPixel(x, y);
                    // The pattern writes one opaque white value and nothing else, so every pixel
                    // is either untouched or 0xFFFFFFFF.
                    ASSERT_TRUE(v == 0 || v == 0xFFFFFFFFu) << size << "/" << arms << " at " << x << "," << y;
                }
            EXPECT_EQ(p->ReadPixel(size / 2, size / 2), 0xFFFFFFFFu) << size << "/" << arms;
            // Arm points always fit, since a radius of at most h - 2 keeps them inside the image;
            // each one must be set.
            for (const auto& pt : Pattern(size, arms).arm)
                EXPECT_NE(p->ReadPixel(pt.first, pt.second), 0u) << size << "/" << arms;
        }
}

// Points beyond the arms are branches: none below 14, within reach of
// radius 5 up to 23, and out at radius 10 for 24 and 25.
TEST_F(SnowflakeTest, BranchesGrowWithSize) {
    for (int size = 10; size <= 25; ++size)
        for (int arms = 5; arms <= 8; ++arms) {
            SCOPED_TRACE(std::to_string(size) + " px, " + std::to_string(arms) + " arms");
            const int h = size / 2;
            const Pattern pat(size, arms);
            double farthest = 0;
            int branchPixels = 0;
            for (const auto& pt : SetPixels(DrawFlake(size, arms))) {
                // Whatever is not an arm point counts as a branch pixel, and its distance from the
                // centre is tracked.
                if (pat.arm.count(pt)) continue;
                ++branchPixels;
                farthest = std::max(farthest, std::hypot(pt.first - h, pt.second - h));
            }
            if (size <= 13) {
                EXPECT_EQ(branchPixels, 0);
            } else if (size <= 23) {
                EXPECT_GT(branchPixels, 0);
                EXPECT_LT(farthest, 8.0);  // |5 + 2 at 60 degrees| = 6.2, plus truncation
            } else {
                EXPECT_GT(farthest, 9.0);
            }
        }
}

TEST_F(SnowflakeTest, SevenArmsStepBy51Degrees) {
    const auto p = DrawFlake(25, 7);
    for (int i = 1; i <= 7; ++i) {
        // The tip at radius 10 around centre 12, for each arm at 51, 102, and so on up to 357
        // degrees.
        const double A = i * 51;
        const int x = static_cast<int>(12 + sleigh::SinD(A) * 10);
        const int y = static_cast<int>(12 + sleigh::CosD(A) * 10);
        EXPECT_NE(p->ReadPixel(x, y), 0u) << "arm tip at " << A;
    }
    // Straight down, where an arm at 360 would end, stays clear.
    EXPECT_EQ(p->ReadPixel(11, 22), 0u);
}

TEST_F(SnowflakeTest, BranchPointsBStayOutOfTheLastRowAndColumn) {
    int aOnEdge = 0, bRejected = 0;
    for (int size = 14; size <= 25; ++size)
        for (int arms = 5; arms <= 8; ++arms) {
            const Pattern pat(size, arms);
            const auto p = DrawFlake(size, arms);
            const int last = size - 1;
            for (const auto& pt : SetPixels(p)) {
                // Only pixels on the last column or row are checked; each must come from an a
                // point, since b points there are refused.
                if (pt.first != last && pt.second != last) continue;
                EXPECT_TRUE(pat.a.count(pt)) << size << "/" << arms << " at " << pt.first << "," << pt.second;
                ++aOnEdge;
            }
            for (const auto& pt : pat.b) {
                // A b point on the last column or row, inside the image on the other axis and not
                // also an a or arm point, tests the b bound alone, so its pixel must stay clear.
                const bool onEdge = (pt.first == last && pt.second >= 0 && pt.second <= last) ||
                                    (pt.second == last && pt.first >= 0 && pt.first <= last);
                if (onEdge && !pat.a.count(pt) && !pat.arm.count(pt)) {
                    ++bRejected;
                    EXPECT_EQ(p->ReadPixel(pt.first, pt.second), 0u) << size << "/" << arms;
                }
            }
        }
    // Both counts above zero make sure each edge rule was exercised across sizes 14 to 25.
    EXPECT_GT(aOnEdge, 0);
    EXPECT_GT(bRejected, 0);
}

// A branch coordinate just below 0 truncates to 0 and passes the bounds test,
// so the big flakes reach into the first row or column.
TEST_F(SnowflakeTest, BranchCoordinateJustBelowZeroLandsInTheFirstRowOrColumn) {
    int found = 0;
    for (int size : {24, 25})
        for (int arms = 5; arms <= 8; ++arms) {
            const auto p = DrawFlake(size, arms);
            const int h = size / 2;
            for (int i = 1; i <= arms; ++i) {
                const float A = static_cast<float>(i * (360 / arms));
                const int px = static_cast<int>(h + sleigh::SinD(A) * 10);
                const int py = static_cast<int>(h + sleigh::CosD(A) * 10);
                for (int k = 1; k <= 5; ++k) {
                    struct Pt {
                        double x, y;
                        int limit;
                    };
                    // The limits mirror the bounds tests: a points may reach index size - 1, b
                    // points only size - 2.
                    const Pt pts[] = {
                        {px - sleigh::CosD(A + 30.0f) * k, py + sleigh::SinD(A + 30.0f) * k, size},      // a
                        {px + sleigh::CosD(A - 30.0f) * k, py - sleigh::SinD(A - 30.0f) * k, size - 1},  // b
                    };
                    for (const auto& pt : pts) {
                        // Only values in (-1, 0) matter here: truncation makes them 0, so they
                        // pass a test of x >= 0 that the unrounded value would fail.
                        const bool xJustBelow = pt.x > -1.0 && pt.x < 0.0, yJustBelow = pt.y > -1.0 && pt.y < 0.0;
                        if (!xJustBelow && !yJustBelow) continue;
                        const int x = static_cast<int>(pt.x), y = static_cast<int>(pt.y);
                        // A point whose other coordinate is out of bounds is skipped, as the
                        // drawing skips it.
                        if (x < 0 || y < 0 || x >= pt.limit || y >= pt.limit) continue;
                        ++found;
                        EXPECT_EQ(p->ReadPixel(x, y), 0xFFFFFFFFu)
                            << size << "/" << arms << " arm " << A << " k " << k << " at " << pt.x << "," << pt.y;
                    }
                }
            }
        }
    // More than 20 such points across sizes 24 and 25 keep the test from passing on nothing.
    EXPECT_GT(found, 20);
}

TEST_F(SnowflakeTest, CreateMakesACentredImageAndRandomXForZero) {
    int minX = 2000, maxX = -1;
    for (int i = 0; i < 20000; ++i) {
        TSnowflake::Create(0, 40);
        auto f = TSnowflake::list.Last();
        const int size = f->image->width;
        ASSERT_GE(size, 10);
        ASSERT_LE(size, 25);
        ASSERT_EQ(f->image->height, size);
        // The handles sit at size / 2 in integer division, so a 25-pixel flake is placed and
        // turned about pixel 12, its centre.
        ASSERT_EQ(f->image->handle_x, static_cast<float>(size / 2));
        ASSERT_EQ(f->image->handle_y, static_cast<float>(size / 2));
        ASSERT_EQ(f->y, 40.0f);
        ASSERT_GE(f->siny, 0);
        ASSERT_LE(f->siny, 360);
        minX = std::min(minX, static_cast<int>(f->x));
        maxX = std::max(maxX, static_cast<int>(f->x));
        // With x 0 passed in, x comes from a whole-number draw over 0 to 1000, and both ends are
        // checked below.
        ASSERT_EQ(f->x, std::floor(f->x));
        TSnowflake::list.Clear();
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 1000);
    TSnowflake::Create(7, 3);
    EXPECT_EQ(TSnowflake::list.Last()->x, 7.0f);
}

TEST_F(SnowflakeTest, RemovedInTheUpdateFrom680To681) {
    TSnowflake::Create(100, 679);
    auto f = TSnowflake::list.Last();
    f->update();
    EXPECT_EQ(f->y, 680.0f);
    EXPECT_TRUE(TSnowflake::list.Contains(f.get()));
    const float x = f->x;
    // The move to 681 passes the 680 limit and removes the flake, yet the swing and turn still
    // run, so after two updates rotation is 2.
    f->update();
    EXPECT_EQ(f->y, 681.0f);
    EXPECT_FALSE(TSnowflake::list.Contains(f.get()));
    EXPECT_NE(f->x, x);          // the rest of the update still ran
    EXPECT_EQ(f->rotation, 2);
}

TEST_F(SnowflakeTest, LeaversAreReplacedOnePerFrame) {
    TSnowflake::init();
    ASSERT_EQ(TSnowflake::list.Count(), 50u);
    int n = 0;
    for (auto f : TSnowflake::list) {
        EXPECT_LE(f->y, 650.0f);
        if (n++ < 3) f->y = 680.0f;
    }
    struct Step {
        size_t count;
        bool made;
    };
    // Three flakes leave in the first update and one new flake comes in per update: 50 - 3 + 1 =
    // 48, then 49, then 50, after which none is made.
    for (const auto& st : {Step{48, true}, Step{49, true}, Step{50, true}, Step{50, false}}) {
        const auto before = TSnowflake::list.Last();
        TSnowflake::updateAll();
        EXPECT_EQ(TSnowflake::list.Count(), st.count);
        EXPECT_EQ(TSnowflake::list.Last() != before, st.made);
        if (st.made) {
            EXPECT_EQ(TSnowflake::list.Last()->y, 0.0f);  // newest at the top edge
        }
    }
}

TEST_F(SnowflakeTest, SwingsAbout229PixelsOver360UpdatesAndTurnsUnwrapped) {
    TSnowflake::Create(500, 0);
    auto f = TSnowflake::list.Last();
    float lo = f->x, hi = f->x;
    // 360 updates make one full swing period, so x spans about 229 pixels and comes back to 500.
    for (int i = 0; i < 360; ++i) {
        f->update();
        lo = std::min(lo, f->x);
        hi = std::max(hi, f->x);
    }
    EXPECT_NEAR(hi - lo, 229.0f, 1.5f);
    EXPECT_NEAR(f->x, 500.0f, 0.01f);  // one full period
    for (int i = 0; i < 40; ++i) f->update();
    // Rotation rises by one per update and is never wrapped: 360 + 40 = 400.
    EXPECT_EQ(f->rotation, 400);
}

TEST_F(SnowflakeTest, DrawTurnsTheFlakeAndRestoresWholeDegrees) {
    Start();
    TSnowflake::Create(300, 200);
    auto f = TSnowflake::list.Last();
    f->rotation = 400;
    f->x = 300.5f;
    // A fractional rotation set beforehand comes back as -7: draw restores it in whole degrees,
    // truncated toward zero.
    plat::SetRotation(-7.9f);
    plat::Cls();
    f->draw();
    EXPECT_EQ(plat::GetRotation(), -7.0f);
    const auto draws = DrawsOf(rec().frame, f->image);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(std::make_pair(draws[0]->x, draws[0]->y), std::make_pair(300.5f, 200.0f));
    // The stored 400 is drawn at a turn that reduces to 40, at the flake's unrounded x of 300.5.
    EXPECT_EQ(std::fmod(draws[0]->state.rotation, 360.0f), 40.0f);
}

}  // namespace
