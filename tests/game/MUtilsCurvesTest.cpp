// Curve-path files read into movement lists, broken files, and running curves safely.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/MUtils.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Node;
using engine::Vec2;
using Curves = std::vector<MUtils::MovementList>;

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-2f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class MUtilsCurveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(96, 170);
        m_scene = m_stage->runScene();
    }
    void TearDown() override { m_stage.reset(); }

    // A property list with the given point and curve entries.
    std::string writeCurves(const std::vector<std::string>& points,
                            const std::vector<std::string>& curves)
    {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>points</key><array>";
        for (const std::string& p : points)
            xml += "<string>" + p + "</string>";
        xml += "</array><key>curves</key><array>";
        for (const std::string& c : curves)
            xml += "<string>" + c + "</string>";
        xml += "</array></dict></plist>\n";
        const std::string path =
            m_stage->getDataFolder() + "/curves" + std::to_string(m_files++) + ".plist";
        std::ofstream(path) << xml;
        return path;
    }
    // Point i: anchor (100 i, 10 i), incoming (100 i - 1, 0), outgoing (100 i + 1, 0).
    static std::vector<std::string> points(int count)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < count; ++i) {
            entries.push_back("{" + std::to_string(100 * i) + "," + std::to_string(10 * i) + "}|{" +
                              std::to_string(100 * i - 1) + ",0}|{" + std::to_string(100 * i + 1) +
                              ",0}");
        }
        return entries;
    }
    // A node of the scene starting at (-50, -50) that runs `list` as one sequence.
    Node* runOnNewNode(const MUtils::MovementList& list)
    {
        Node* node = Node::create();
        node->setPosition({-50, -50});
        m_scene->addChild(node);
        if (!list.empty()) node->runAction(engine::Sequence::create(list));
        return node;
    }

    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr;
    int m_files = 0;
};

TEST_F(MUtilsCurveTest, EachCurveIsAPlaceThenOneBezierPerIndexSharingTheTime)
{
    const std::string file = writeCurves(points(5), {"0,1,2,3,4", "2,3", "3"});
    const Curves curves = MUtils::readBezierActionPlist(file, 2.0f, false);
    ASSERT_EQ(curves.size(), 3u);

    // Five indices share 2 s: four movements of 0.4 s.
    ASSERT_EQ(curves[0].size(), 5u);
    EXPECT_NE(dynamic_cast<engine::Place*>(curves[0][0]), nullptr);
    for (size_t k = 1; k < curves[0].size(); ++k) {
        EXPECT_NE(dynamic_cast<engine::BezierTo*>(curves[0][k]), nullptr);
        EXPECT_FLOAT_EQ(curves[0][k]->getDuration(), 0.4f);
    }
    ASSERT_EQ(curves[1].size(), 2u);
    EXPECT_FLOAT_EQ(curves[1][1]->getDuration(), 1.0f);
    // One index: the placing alone.
    ASSERT_EQ(curves[2].size(), 1u);
    EXPECT_NE(dynamic_cast<engine::Place*>(curves[2][0]), nullptr);

    Node* first = runOnNewNode(curves[0]);
    Node* second = runOnNewNode(curves[1]);
    Node* third = runOnNewNode(curves[2]);
    m_stage->stepFrame();
    expectNear(third->getPosition(), {300, 30});
    m_stage->stepSeconds(0.8f);
    expectNear(first->getPosition(), {200, 20}, 2.0f);
    m_stage->stepSeconds(0.9f);
    expectNear(first->getPosition(), {400, 40});
    expectNear(second->getPosition(), {300, 30});
}

TEST_F(MUtilsCurveTest, MovementsGoThroughTheNeighbouringControlPoints)
{
    // The movement to entry 1 leaves along entry 0's outgoing control point and arrives
    // along entry 1's incoming one; both pull far upwards, so the middle of the path is high.
    const std::string file =
        writeCurves({"{0,0}|{0,0}|{0,300}", "{100,0}|{100,300}|{0,0}"}, {"0,1"});
    const Curves curves = MUtils::readBezierActionPlist(file, 2.0f, false);
    ASSERT_EQ(curves.size(), 1u);
    Node* node = runOnNewNode(curves[0]);
    m_stage->stepSeconds(0.5f + 1.0f / 60.0f);
    // Half-way along a cubic from (0,0) through (0,300) and (100,300) to (100,0).
    expectNear(node->getPosition(), {50, 225}, 3.0f);
}

TEST_F(MUtilsCurveTest, ClosingFlagReturnsToTheFirstEntryFromTheLastOne)
{
    // The last entry's outgoing control point lies far to the right: the closing movement
    // bends towards it on its way back to entry 0.
    const std::vector<std::string> square = {"{0,0}|{0,0}|{0,0}", "{100,0}|{100,0}|{100,0}",
                                             "{100,100}|{100,100}|{100,100}",
                                             "{0,100}|{0,100}|{1000,100}"};
    struct Case {
        const char* name;
        const char* curve;
        size_t actions;
    };
    const Case cases[] = {
        {"last index 0 is not used", "0,1,2,3,0", 5},
        {"last index is ignored whatever it is", "0,1,2,99", 4},
        {"two indices: the only movement closes", "2,3", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Curves curves =
            MUtils::readBezierActionPlist(writeCurves(square, {c.curve}), 1.0f, true);
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(curves[0].size(), c.actions);
        const float movementSec = 1.0f / static_cast<float>(c.actions);
        Node* node = runOnNewNode(curves[0]);
        // Half-way through the closing movement the node is pulled right of both ends.
        m_stage->stepSeconds(movementSec * (static_cast<float>(c.actions) - 1.5f) + 1.0f / 60.0f);
        EXPECT_GT(node->getPosition().x, 150.0f);
        m_stage->stepSeconds(movementSec);
        expectNear(node->getPosition(), {0, 0});
        node->removeFromParent();
    }
    EXPECT_FALSE(m_stage->logContains("left out"));
}

// The reader indexed the points with the file's numbers unchecked: entries outside the
// array were read past its ends.
TEST_F(MUtilsCurveTest, MovementsToPointsNotInTheFileAreLeftOut)
{
    struct Case {
        const char* name;
        std::vector<std::string> points;
        const char* curve;
        bool closed;
        size_t actions;
    };
    const Case cases[] = {
        {"index past the end", points(5), "0,99,1", false, 2},
        {"start past the end", points(5), "99,1", false, 1},
        {"negative index", points(5), "0,1,-3", false, 2},
        {"index 0 needs the entry before it", points(4), "0,1,2,0", false, 3},
        {"a word reads as 0 and is left out", points(4), "0,x,2", false, 2},
        {"closing without points", {}, "0,1", true, 0},
        {"nothing but separators", points(3), ",,", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stage->clearLog();
        const Curves curves =
            MUtils::readBezierActionPlist(writeCurves(c.points, {c.curve}), 1.0f, c.closed);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(curves[0].size(), c.actions);
        Node* node = runOnNewNode(curves[0]);
        m_stage->stepSeconds(1.1f);
        EXPECT_TRUE(std::isfinite(node->getPosition().x) && std::isfinite(node->getPosition().y));
        node->removeFromParent();
    }
    // Each broken curve is reported with the file.
    m_stage->clearLog();
    (void)MUtils::readBezierActionPlist(writeCurves(points(5), {"0,99,1"}), 1.0f, false);
    EXPECT_TRUE(m_stage->logContains("MUtils::readBezierActionPlist"));
    EXPECT_TRUE(m_stage->logContains("curves"));
}

TEST_F(MUtilsCurveTest, BrokenPositionsReadAsOrigin)
{
    struct Case {
        const char* name;
        const char* entry;
        Vec2 anchor;
    };
    const Case cases[] = {
        {"well formed", "{50,60}|{50,60}|{50,60}", {50, 60}},
        {"anchor alone", "{50,60}", {50, 60}},
        {"spaces inside the braces", "{ 50, 60 }|{50,60}|{50,60}", {50, 60}},
        {"missing braces", "50,60|{1,2}|{3,4}", {0, 0}},
        {"no comma", "{50;60}|{1,2}|{3,4}", {0, 0}},
        {"words", "{left,top}|{1,2}|{3,4}", {0, 0}},
        {"not finite", "{nan,inf}|{1,2}|{3,4}", {0, 0}},
        {"no bars", "garbage", {0, 0}},
        {"empty", "", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From (20, 20) to the entry's anchor.
        const std::string file = writeCurves({"{20,20}|{20,20}|{20,20}", c.entry}, {"0,1"});
        const Curves curves = MUtils::readBezierActionPlist(file, 0.2f, false);
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(curves[0].size(), 2u);
        Node* node = runOnNewNode(curves[0]);
        m_stage->stepSeconds(0.2f);
        expectNear(node->getPosition(), c.anchor);
        node->removeFromParent();
    }
}

TEST_F(MUtilsCurveTest, UnreadableFilesGiveNoCurves)
{
    std::ofstream(m_stage->getDataFolder() + "/broken.plist") << "<plist><dict><key>curves</key>";
    const std::string noCurves = writeCurves(points(3), {});
    const std::string cases[] = {"no/such/file.plist", m_stage->getDataFolder() + "/broken.plist",
                                 noCurves};
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        const Curves curves = MUtils::readBezierActionPlist(file, 1.0f, true);
        EXPECT_TRUE(curves.empty());
        EXPECT_EQ(MUtils::curveAt(curves, 0), nullptr);
    }
}

// Pages take the first curves of a file; a short file must not hand out curves it lacks,
// and a path that takes no time must not be replayed every frame for ever.
TEST_F(MUtilsCurveTest, SafeAccessorsGuardShortFilesAndTimelessPaths)
{
    const Curves curves =
        MUtils::readBezierActionPlist(writeCurves(points(3), {"0,1,2", "1"}), 0.3f, false);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(MUtils::curveAt(curves, 0), &curves[0]);
    EXPECT_EQ(MUtils::curveAt(curves, 1), &curves[1]);
    EXPECT_EQ(MUtils::curveAt(curves, 2), nullptr);

    Node* looping = Node::create();
    Node* placed = Node::create();
    m_scene->addChild(looping);
    m_scene->addChild(placed);
    engine::Action* loop = MUtils::runCurve(looping, curves[0], true);
    engine::Action* once = MUtils::runCurve(placed, curves[1], true);
    EXPECT_NE(dynamic_cast<engine::RepeatForever*>(loop), nullptr);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(dynamic_cast<engine::RepeatForever*>(once), nullptr);

    m_stage->stepSeconds(0.25f);
    expectNear(placed->getPosition(), {100, 10});
    EXPECT_EQ(placed->getNumberOfRunningActions(), 0u);
    // The 0.2 s loop has been to (200, 20) and is on its way from its first point again.
    EXPECT_EQ(looping->getNumberOfRunningActions(), 1u);
    EXPECT_LT(looping->getPosition().x, 100.0f);

    EXPECT_EQ(MUtils::runCurve(nullptr, curves[0], true), nullptr);
    EXPECT_EQ(MUtils::runCurve(looping, {}, true), nullptr);
}

TEST_F(MUtilsCurveTest, ShippedCurveFilesAreWholeAndEndWhereThePagesExpect)
{
    const std::string folder = std::string(KT_SOURCE_DIR) + "/content/bezier/";

    // The arrow hint: one closed loop around the button, ending where it began.
    const Curves arrow = MUtils::readBezierActionPlist(folder + "arrow.plist", 0.1f, true);
    ASSERT_GE(arrow.size(), 1u);
    ASSERT_EQ(arrow[0].size(), 5u);
    Node* hint = runOnNewNode(arrow[0]);
    m_stage->stepFrame();
    const Vec2 start = hint->getPosition();
    m_stage->stepSeconds(0.15f);
    expectNear(hint->getPosition(), start);

    // The dress-up trails: three open curves from the bottle down to the character.
    const Curves trails = MUtils::readBezierActionPlist(folder + "dressup.plist", 2.0f, false);
    ASSERT_GE(trails.size(), 3u);
    // The actions live until the frame ends: start every trail before stepping.
    std::vector<Node*> nodes;
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(trails[i].size(), 3u) << "trail " << i;
        nodes.push_back(runOnNewNode(trails[i]));
    }
    m_stage->stepFrame();
    for (Node* trail : nodes) {
        EXPECT_NEAR(trail->getPosition().x, 235.0f, 20.0f);
        EXPECT_NEAR(trail->getPosition().y, 965.0f, 20.0f);
    }
    m_stage->stepSeconds(1.4f);
    for (Node* trail : nodes) {
        EXPECT_NEAR(trail->getPosition().x, 384.0f, 30.0f);
        EXPECT_NEAR(trail->getPosition().y, 600.0f, 50.0f);
    }
    EXPECT_FALSE(m_stage->logContains("left out"));
}

} // namespace
