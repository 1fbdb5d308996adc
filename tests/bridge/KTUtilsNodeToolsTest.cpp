// The node tools, the folder tools and the curve-path reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/director/TransitionFade.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "tests/bridge/BridgeTestFixture.h"

namespace {

using bridgetest::BridgeTest;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace fs = std::filesystem;

// The anchor point stays as create() leaves it, and the expected numbers below take that to be the
// lower left corner. A box therefore starts at the node's position, and its size is the content
// size times the scales.
Node* makeNode(const Vec2& position, const engine::Size& size, float scale = 1.0f)
{
    Node* node = Node::create();
    node->setContentSize(size);
    node->setPosition(position);
    node->setScale(scale);
    return node;
}

class NodeToolsTest : public BridgeTest {};

TEST_F(NodeToolsTest, WorldBoxesGoThroughTheParents)
{
    Node* root = makeNode({100, 50}, {0, 0}, 2.0f);
    // The parent's scale applies to the child's offset as well as its size: 100 + 2 * 10 = 120 and
    // 50 + 2 * 20 = 90 for the corner, then 2 * 30 by 2 * 40 for the box.
    Node* child = makeNode({10, 20}, {30, 40});
    root->addChild(child);
    EXPECT_EQ(KTUtils::calculateAABBInWorld(child), Rect(120, 90, 60, 80));
    EXPECT_EQ(KTUtils::calculateAABBInWorld(root), Rect(100, 50, 0, 0)) << "no parent: its own box";
    EXPECT_EQ(KTUtils::calculateAABBInWorld(nullptr), Rect::ZERO);

    Node* other = makeNode({0, 0}, {5, 5});
    root->addChild(other);
    // The typed null pointer ends the list of nodes. The second child covers (100, 50) to (110,
    // 60) in world space and the first (120, 90) to (180, 170), so the union starts at (100, 50)
    // and measures 80 by 120.
    EXPECT_EQ(KTUtils::combineAABBInWorld(child, other, static_cast<Node*>(nullptr)),
              Rect(100, 50, 80, 120));
    // This form starts from a given rectangle instead of a node. Its corner at (0, 0) stays, and
    // the far corner moves out to the child's (180, 170).
    EXPECT_EQ(KTUtils::combineAABBInWorld(Rect(0, 0, 10, 10), child), Rect(0, 0, 180, 170));
}

TEST_F(NodeToolsTest, ScalesMultiplyAndRotationsAddUpTheTree)
{
    Node* root = Node::create();
    root->setScale(2.0f, 3.0f);
    root->setRotationSkewX(10.0f);
    root->setRotationSkewY(20.0f);
    Node* child = Node::create();
    child->setScale(0.5f, 2.0f);
    child->setRotation(15.0f);
    root->addChild(child);
    // Each axis is multiplied separately up the parents: 2 * 0.5 = 1 and 3 * 2 = 6.
    EXPECT_EQ(KTUtils::getNodeToWorldScale(child), Vec2(1.0f, 6.0f));
    // The single-value form follows the X skew, 10 + 15 = 25. The Y skew would give 20 + 15 = 35,
    // which only the XY form below reports.
    EXPECT_FLOAT_EQ(KTUtils::getNodeToWorldRotation(child), 25.0f);
    EXPECT_EQ(KTUtils::getNodeToWorldRotationXY(child), Vec2(25.0f, 35.0f));
    // Null gives the neutral scale of 1, so a caller can multiply by the result without a check.
    EXPECT_EQ(KTUtils::getNodeToWorldScale(nullptr), Vec2(1.0f, 1.0f));
}

TEST_F(NodeToolsTest, NewAnchorKeepsTheNodeInPlace)
{
    Node* parent = makeNode({0, 0}, {0, 0});
    Node* node = makeNode({50, 60}, {100, 40}, 2.0f);
    parent->addChild(node);
    const Rect before = KTUtils::calculateAABBInWorld(node);
    // Moving the anchor alone would shift the picture, so the position has to make up for it. The
    // middle of a 100 by 40 node at scale 2 lies 100 right of and 40 above its corner, which takes
    // (50, 60) to (150, 100).
    KTUtils::setNodeAnchorPoint(node, {0.5f, 0.5f});
    EXPECT_EQ(node->getPosition(), Vec2(150, 100));
    EXPECT_EQ(KTUtils::calculateAABBInWorld(node), before);

    // Rotated and scaled: only the world-space form keeps the node in place.
    Node* turned = makeNode({200, 200}, {80, 20}, 1.5f);
    turned->setRotation(90.0f);
    parent->addChild(turned);
    const Rect turnedBefore = KTUtils::calculateAABBInWorld(turned);
    KTUtils::setNodeAnchorPoint2(turned, {1.0f, 0.5f});
    const Rect turnedAfter = KTUtils::calculateAABBInWorld(turned);
    // The quarter turn goes through floating-point trigonometry, so the corners are compared
    // within a tolerance, where the unrotated case above can ask for equal values.
    EXPECT_NEAR(turnedAfter.origin.x, turnedBefore.origin.x, 1e-3f);
    EXPECT_NEAR(turnedAfter.origin.y, turnedBefore.origin.y, 1e-3f);
}

TEST_F(NodeToolsTest, VisibilityNeedsEveryAncestor)
{
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    EXPECT_TRUE(KTUtils::isVisibleInParent(leaf));
    // Only the root is hidden. The leaf's own flag remains set, so the answer has to come from the
    // walk up through the middle node.
    root->setVisible(false);
    EXPECT_FALSE(KTUtils::isVisibleInParent(leaf));
    EXPECT_FALSE(KTUtils::isVisibleInParent(nullptr));
}

TEST_F(NodeToolsTest, SearchesLookAtDirectChildrenFirst)
{
    // root: a(tag 1, "girl_deep") -> a1(tag 2, "boy"); b(tag 2, "girl02")
    Node* root = Node::create();
    Node* a = Node::create();
    a->setTag(1);
    a->setName("hat");
    Node* a1 = Node::create();
    a1->setTag(2);
    a1->setName("girl_deep");
    a->addChild(a1);
    Node* b = Node::create();
    b->setTag(2);
    b->setName("girl02");
    root->addChild(a);
    root->addChild(b);
    // Both a1 and b carry tag 2. A plain depth-first walk would meet a1 first, because a was added
    // before b, so getting b shows that the direct children are compared before the search goes
    // deeper.
    EXPECT_EQ(KTUtils::findChildByTag(root, 2), b);
    EXPECT_EQ(KTUtils::findChildByTag(root, 1), a);
    EXPECT_EQ(KTUtils::findChildByTag(root, 9), nullptr);
    EXPECT_EQ(KTUtils::findChildByNameStartWith(root, "girl"), b);
    // The underscore rules out "girl02", which leaves only the grandchild. The search therefore
    // goes down a level when no direct child matches.
    EXPECT_EQ(KTUtils::findChildByNameStartWith(root, "girl_"), a1);
    EXPECT_EQ(KTUtils::findChildByNameStartWith(nullptr, "x"), nullptr);
}

TEST_F(NodeToolsTest, PointListsAreDeepCopies)
{
    KTUtils::PointArray points;
    points.push_back(std::make_unique<Vec2>(1.0f, 2.0f));
    // A null entry must keep its place in the copy, so that indexes mean the same in both lists,
    // and must not be dereferenced while copying.
    points.push_back(nullptr);
    KTUtils::PointArray copy = KTUtils::cloneCcpArray(points);
    // Changing the source after cloning tells a deep copy from one that shares its points: the
    // copy must still read 1.
    points[0]->x = 9.0f;
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(*copy[0], Vec2(1.0f, 2.0f));
    EXPECT_EQ(copy[1], nullptr);
    KTUtils::clearCcpArray(copy);
    EXPECT_TRUE(copy.empty());
}

TEST_F(NodeToolsTest, ShowSceneFadesOnlyWithATime)
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* first = engine::Scene::create();
    // With a time of zero the scene itself is running after one frame, with no transition in
    // between.
    KTUtils::showScene(first, 0.0f);
    m_stage->stepFrame();
    EXPECT_EQ(director->getRunningScene(), first);
    engine::Scene* second = engine::Scene::create();
    KTUtils::showScene(second, 0.5f);
    m_stage->stepFrame();
    // During the fade the director's running scene is the transition, not the new scene. Code that
    // asks for the running scene in that half second gets the wrapper.
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(director->getRunningScene()), nullptr);
    m_stage->stepSeconds(0.6f);
    EXPECT_EQ(director->getRunningScene(), second);
}

TEST_F(NodeToolsTest, ParticleGoesIntoItsParentUnderTheFileName)
{
    const std::string file = m_java->getTemporaryFolder() + "sparks.plist";
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // loader below then finds the whole text on disk.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>maxParticles</key><integer>5</integer>"
                           "<key>particleLifespan</key><real>0.5</real>"
                           "<key>duration</key><real>0.2</real></dict></plist>\n";
    engine::Scene* scene = m_stage->runScene();
    Node* parent = makeNode({0, 0}, {100, 60});
    scene->addChild(parent);

    engine::ParticleSystem* centred =
        KTUtils::playParticle(file.c_str(), parent, 7, true, true, Vec2(5, 5), 2.0f, 30.0f);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->getParent(), parent);
    EXPECT_EQ(centred->getLocalZOrder(), 7);
    EXPECT_EQ(centred->getName(), file);
    // With both flags set the passed offset (5, 5) is not used: the system sits in the middle of
    // the 100 by 60 parent, at (50, 30).
    EXPECT_EQ(centred->getPosition(), Vec2(50, 30));
    EXPECT_EQ(centred->getScaleX(), 2.0f);
    EXPECT_EQ(centred->getRotation(), 30.0f);
    EXPECT_TRUE(centred->isAutoRemoveOnFinish());

    engine::ParticleSystem* placed =
        KTUtils::playParticle(file.c_str(), parent, 0, false, false, Vec2(5, 6), 1.0f, 0.0f);
    ASSERT_NE(placed, nullptr);
    // With both flags off the passed position is taken as it is, in the parent's coordinates.
    EXPECT_EQ(placed->getPosition(), Vec2(5, 6));

    EXPECT_EQ(KTUtils::playParticle("no/such.plist", parent, 0, true, false, Vec2(), 1.0f, 0.0f), nullptr);
    EXPECT_EQ(KTUtils::playParticle(file.c_str(), nullptr, 0, true, false, Vec2(), 1.0f, 0.0f), nullptr);
    // A file that can't be loaded and a null parent both give null. The count shows that the
    // failed load left no half-built child behind in the parent.
    EXPECT_EQ(parent->getChildren().size(), 2u);

    // The self-removing one leaves once it has stopped and its particles have died.
    m_stage->stepSeconds(1.5f);
    EXPECT_EQ(parent->getChildren().size(), 1u);
}

// ---------------------------------------------------------------------------------------
class FolderToolsTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        m_folder = m_java->getTemporaryFolder() + "pictures";
        fs::create_directories(m_folder);
        // With the filter ".png" only a.png and b.png may come back. The other entries each have a
        // reason to be left out: a different extension, a leading dot and, below, being a folder.
        for (const char* name : {"b.png", "a.png", "c.jpg", ".hidden.png"}) {
            std::ofstream(m_folder + "/" + name) << "x";
        }
        fs::create_directories(m_folder + "/d.png");
    }
    std::string m_folder;
};

TEST_F(FolderToolsTest, FoldersOutsidePrivateStorageAreListedByTheJavaSide)
{
    struct Case {
        // 1 sorts by name upwards and 2 downwards; 0 is expected to give a before b here as well.
        int order;
        std::vector<std::string> names;
    };
    const Case cases[] = {{1, {"a.png", "b.png"}}, {2, {"b.png", "a.png"}}, {0, {"a.png", "b.png"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        m_java->clearRequests();
        // The list starts with an entry of its own because results are appended. That entry must
        // stay in front whatever the order, so a sort may touch only the names just added.
        std::vector<std::string> out{"kept"};
        KTUtils::getFolderFiles(m_folder, out, ".png", c.order);
        std::vector<std::string> expected{"kept"};
        for (const std::string& name : c.names) expected.push_back(m_folder + "/" + name);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(lastText(JavaAction::kFolderFiles), m_folder + "|.png");
    }
}

TEST_F(FolderToolsTest, JavaListIsSplitAtBars)
{
    // The trailing bars produce empty pieces, which must not turn into paths ending in a bare
    // slash. The answer comes in the order z, y, so the sorted result also shows that the sorting
    // happens on this side.
    m_java->setAnswer(JavaAction::kFolderFiles, "z.png|y.png||");
    std::vector<std::string> out;
    KTUtils::getFolderFiles("/sdcard/x", out, nullptr, 1);
    EXPECT_EQ(out, (std::vector<std::string>{"/sdcard/x/y.png", "/sdcard/x/z.png"}));
    // A null extension is sent as empty text, and the bar before it stays.
    EXPECT_EQ(lastText(JavaAction::kFolderFiles), "/sdcard/x|");
}

TEST_F(FolderToolsTest, PrivateStorageIsReadHere)
{
    std::vector<std::string> out;
    KTUtils::getFolderFiles("/data/data/no.such.app/files", out, ".png", 1);
    EXPECT_TRUE(out.empty());
    // The path under /data/data decides the route: no request goes out, and a folder that doesn't
    // exist simply yields an empty list.
    EXPECT_EQ(m_java->countRequests(JavaAction::kFolderFiles), 0u);
}

TEST_F(FolderToolsTest, WritableSubFoldersAreTrimmedAndCreated)
{
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    EXPECT_EQ(KTUtils::getWritableFolderPath(), writable);
    // The blanks at both ends are cut, a closing slash is added and both missing levels are
    // created. The copy further down relies on the folder being there.
    const std::string folder = KTUtils::getWritableFolderPath("  photos/2024 ");
    EXPECT_EQ(folder, writable + "photos/2024/");
    EXPECT_TRUE(fs::is_directory(folder));
    // A name that already ends in a slash doesn't get a second one.
    EXPECT_EQ(KTUtils::getCachesFolderPath("cache/"), writable + "cache/");

    const std::string from = m_folder + "/a.png";
    EXPECT_TRUE(KTUtils::copyFile(from, folder + "a.png"));
    EXPECT_TRUE(KTUtils::fileExists(folder + "a.png"));
    EXPECT_TRUE(KTUtils::deleteFile(folder + "a.png"));
    // The file went with the call before, so deleting it again reports false.
    EXPECT_FALSE(KTUtils::deleteFile(folder + "a.png"));
}

// ---------------------------------------------------------------------------------------
// The movements are autoreleased: each test reads and runs them within one frame.
class CurvePathTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // Actions advance only for nodes that belong to the running scene, so endOf needs one to
        // put its node in.
        m_scene = m_stage->runScene();
    }
    // A property list with the given point and curve entries.
    std::string writeCurves(const std::vector<std::string>& points, const std::vector<std::string>& curves)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>points</key><array>";
        for (const std::string& p : points) xml += "<string>" + p + "</string>";
        xml += "</array><key>curves</key><array>";
        for (const std::string& c : curves) xml += "<string>" + c + "</string>";
        xml += "</array></dict></plist>\n";
        // The name is fixed, so a second call in the same test replaces the first file. Read the
        // curves before writing the next set.
        const std::string path = m_java->getTemporaryFolder() + "curves.plist";
        std::ofstream(path) << xml;
        return path;
    }
    // Point i: anchor (100 i, 10 i), incoming (100 i - 1, 0), outgoing (100 i + 1, 0).
    static std::vector<std::string> points(int count)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < count; ++i) {
            // Point 2, for example, becomes "{200,20}|{199,0}|{201,0}": three pairs between bars,
            // with the anchor first.
            entries.push_back("{" + std::to_string(100 * i) + "," + std::to_string(10 * i) + "}|{" +
                              std::to_string(100 * i - 1) + ",0}|{" + std::to_string(100 * i + 1) + ",0}");
        }
        return entries;
    }
    // Runs a movement list on a node and returns where the node ends.
    Vec2 endOf(const std::vector<engine::FiniteTimeAction*>& list, float seconds)
    {
        Node* node = Node::create();
        m_scene->addChild(node);
        node->runAction(engine::Sequence::create(list));
        // The time must be longer than the sum of the movements, or the position returned is one
        // from halfway along the path.
        m_stage->stepSeconds(seconds);
        return node->getPosition();
    }
    engine::Scene* m_scene = nullptr;
};

TEST_F(CurvePathTest, EveryMovementLastsTheWholeTime)
{
    const std::string file = writeCurves(points(5), {"0,1,2,3,4", "2,3"});
    const auto movements = KTUtils::readBezierActionPlist(file.c_str(), 0.5f, false);
    ASSERT_EQ(movements.size(), 2u);
    // Five indexes give one Place on the starting point and four curves, one to each following
    // point.
    ASSERT_EQ(movements[0].size(), 5u);
    EXPECT_NE(dynamic_cast<engine::Place*>(movements[0][0]), nullptr);
    for (size_t k = 1; k < 5; ++k) {
        EXPECT_NE(dynamic_cast<engine::BezierTo*>(movements[0][k]), nullptr);
        EXPECT_FLOAT_EQ(movements[0][k]->getDuration(), 0.5f);
    }
    EXPECT_EQ(movements[1].size(), 2u);
    // The time given to the reader is per curve and isn't shared out: four curves of 0.5 s take 2
    // s, and the extra 0.1 s covers frame rounding. Point 4 lies at (400, 40).
    EXPECT_EQ(endOf(movements[0], 2.1f), Vec2(400, 40));
}

TEST_F(CurvePathTest, ClosingFlagReturnsToTheFirstPoint)
{
    const std::string file = writeCurves(points(4), {"0,1,2,0"});
    const auto closed = KTUtils::readBezierActionPlist(file.c_str(), 0.1f, true);
    ASSERT_EQ(closed.size(), 1u);
    // The Place and the curves to 1, 2 and back to 0 make four. The count is the telling check,
    // because a new node also starts at (0, 0).
    EXPECT_EQ(closed[0].size(), 4u);
    EXPECT_EQ(endOf(closed[0], 0.5f), Vec2(0, 0));
}

// The reader indexed the points with the file's numbers unchecked.
TEST_F(CurvePathTest, MovementsToPointsNotInTheFileAreLeftOut)
{
    // Without the closing flag the four lists become: place, 1, 2; place, 1; only the curve to 1;
    // place, 1. One bad index drops its own movement and the rest of the curve stays.
    const std::string file = writeCurves(points(5), {"0,1,2,0", "0,99,1", "99,1", "0,1,-3"});
    const auto movements = KTUtils::readBezierActionPlist(file.c_str(), 0.1f, false);
    ASSERT_EQ(movements.size(), 4u);
    EXPECT_EQ(movements[0].size(), 3u) << "the last index needs the entry before 0";
    EXPECT_EQ(movements[1].size(), 2u) << "99 is not a point";
    EXPECT_EQ(movements[2].size(), 1u) << "no start, one movement";
    EXPECT_EQ(movements[3].size(), 2u);
    EXPECT_TRUE(m_stage->logContains("movement left out"));
}

TEST_F(CurvePathTest, BrokenEntriesReadAsOrigin)
{
    // An entry that can't be read still counts as a point, so the indexes after it don't shift and
    // the curve keeps all three movements. The path ends on the last entry, read as (0, 0).
    const std::string file = writeCurves({"{5,6}", "{7}|{1,2}", "garbage"}, {"0,1,2"});
    const auto movements = KTUtils::readBezierActionPlist(file.c_str(), 0.1f, false);
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].size(), 3u);
    EXPECT_EQ(endOf(movements[0], 0.3f), Vec2(0, 0));

    const std::string empty = writeCurves({}, {"0,1"});
    const auto none = KTUtils::readBezierActionPlist(empty.c_str(), 0.1f, true);
    // With no points at all the curve still has its place in the result, as an empty list. Only a
    // file that can't be read gives an empty outer list.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].empty());
    EXPECT_TRUE(KTUtils::readBezierActionPlist("no/such/file.plist", 1.0f, false).empty());
}

} // namespace
