/*
 * Checks the order, ownership and drawing of a node's children. The tests build small trees, sort
 * or visit them and compare names, which namesOf reads from the child list or a DrawProbe writes
 * to a log as it is drawn. A probe can also run a hook in the middle of a visit, which is how
 * nodes get removed while their siblings are being walked. Where lifetime matters the autorelease
 * pool is emptied first, because its references would keep a removed node alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/StageFixture.h"

namespace {

using engine::Node;
using stage_test::RecordingNode;

// Writes its name to a log when drawn, and runs a one-time hook there.
class DrawProbe : public Node {
public:
    // Returns an autoreleased node, or null if allocation or init fails; a node whose init fails
    // is released here since the pool never got it. A node that must last past the next emptying
    // of the pool needs a parent or a retain.
    static DrawProbe* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* node = new (std::nothrow) DrawProbe();
        if (node && node->init()) {
            node->setName(name);
            node->m_log = log;
            node->autorelease();
            return node;
        }
        if (node) node->release();
        return nullptr;
    }

    void draw(engine::Renderer* /*renderer*/, const engine::Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        // Logged ahead of the hook, so a node that removes itself still counts as drawn in that
        // frame.
        m_log->push_back(getName());
        if (!m_onDraw) return;
        // Taken out first: the hook may free this node.
        std::function<void()> hook = std::move(m_onDraw);
        // A moved-from std::function may still hold something, so clearing it is what makes the
        // hook run once.
        m_onDraw = nullptr;
        hook();
    }

    std::function<void()> m_onDraw;   // runs at the next draw only

protected:
    DrawProbe() = default;

private:
    // Read only in draw, so the node may outlive the log if it is not drawn again.
    std::vector<std::string>* m_log = nullptr;   // owned by the test
};

std::vector<std::string> namesOf(const std::vector<Node*>& nodes)
{
    std::vector<std::string> names;
    for (const Node* node : nodes) names.push_back(node->getName());
    return names;
}

Node* namedNode(const std::string& name)
{
    Node* node = Node::create();
    node->setName(name);
    return node;
}

class NodeTree : public stage_test::StageFixture {};

TEST_F(NodeTree, ChildrenSortByZThenByArrival)
{
    Node* parent = Node::create();
    const struct {
        const char* name;
        int z;
    } children[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}};
    for (const auto& c : children) parent->addChild(namedNode(c.name), c.z);

    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"b", "e", "a", "c", "d"}));

    // A new z counts as a new arrival: b goes behind the others of z 0.
    parent->getChildByName("b")->setLocalZOrder(0);
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"e", "a", "c", "b", "d"}));

    // Setting the z a node already has moves nothing.
    parent->getChildByName("a")->setLocalZOrder(0);
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"e", "a", "c", "b", "d"}));

    parent->getChildByName("e")->setLocalZOrder(1);
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"a", "c", "b", "d", "e"}));
}

TEST_F(NodeTree, VisitDrawsBelowZeroThenSelfThenTheRestAndSkipsHiddenSubtrees)
{
    std::vector<std::string> drawn;
    DrawProbe* parent = DrawProbe::create("P", &drawn);
    const struct {
        const char* name;
        int z;
    } children[] = {{"a", 0}, {"b", -1}, {"c", 1}, {"d", -1}, {"e", 0}};
    for (const auto& c : children) parent->addChild(DrawProbe::create(c.name, &drawn), c.z);
    parent->getChildByName("a")->addChild(DrawProbe::create("a1", &drawn), -5);

    Node* hidden = parent->getChildByName("c");
    hidden->addChild(DrawProbe::create("c1", &drawn));
    hidden->setVisible(false);

    // The children were added out of z order and nothing sorts them here, so visit has to. The z
    // of a1 ranks it among the children of a only: it comes before a but after P, although -5 is
    // the lowest value in the tree.
    parent->visit();
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "d", "P", "a1", "a", "e"}));
}

TEST_F(NodeTree, RemovalWhileTheChildrenAreVisitedSkipsNoSibling)
{
    struct Case {
        const char* name;
        const char* remover;   // the child whose draw removes
        std::function<void(Node* parent)> removal;
        std::vector<std::string> drawnFirstFrame;
        std::vector<std::string> drawnSecondFrame;
    };
    // Removing a from the draw of c shifts the list to b, c, d; a walk by plain index would then
    // step from 2 to 3 and miss d. A removed sibling still ahead, like c in the second case, must
    // not be drawn.
    const Case cases[] = {
        {"itself", "b", [](Node* p) { p->getChildByName("b")->removeFromParent(); },
         {"a", "b", "c", "d"}, {"a", "c", "d"}},
        {"the next sibling", "b", [](Node* p) { p->removeChildByName("c"); },
         {"a", "b", "d"}, {"a", "b", "d"}},
        {"an earlier sibling", "c", [](Node* p) { p->removeChildByName("a"); },
         {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"every sibling", "b", [](Node* p) { p->removeAllChildren(); }, {"a", "b"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> drawn;
        Node* parent = Node::create();
        // The pool is emptied below while the parent has no other owner, so this reference keeps
        // it until the release at the end of the case.
        parent->retain();
        for (const char* name : {"a", "b", "c", "d"}) parent->addChild(DrawProbe::create(name, &drawn));
        auto* remover = static_cast<DrawProbe*>(parent->getChildByName(c.remover));
        // The hook borrows parent and c, which both last beyond the visits. In the first case it
        // removes the very probe it was called from.
        remover->m_onDraw = [parent, &c] { c.removal(parent); };
        engine::AutoreleasePool::getInstance()->clear();   // the parent alone owns the children now

        parent->visit();
        EXPECT_EQ(drawn, c.drawnFirstFrame);
        drawn.clear();
        parent->visit();
        EXPECT_EQ(drawn, c.drawnSecondFrame);
        parent->release();
    }
}

TEST_F(NodeTree, AddChildRefusesNodesThatWouldBreakTheTree)
{
    std::vector<std::string> lines;
    engine::setLogHook([&lines](const std::string& text) { lines.push_back(text); });

    Node* root = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    Node* elsewhere = Node::create();
    root->addChild(child);
    child->addChild(grandchild);

    struct Case {
        const char* name;
        Node* parent;
        Node* child;
    };
    // In the ancestor case the root has no parent, so a check for an existing parent does not
    // catch it; accepting it would close a loop from root down to grandchild and back.
    const Case cases[] = {
        {"a child of another parent", elsewhere, grandchild},
        {"the node itself", child, child},
        {"its own ancestor", grandchild, root},
        {"null", root, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        c.parent->addChild(c.child);
        EXPECT_EQ(lines.size(), 1u);
    }
    // The hook holds a reference to lines, so it must go before lines does.
    engine::setLogHook(nullptr);

    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(child->getChildrenCount(), 1u);
    EXPECT_EQ(grandchild->getChildrenCount(), 0u);
    EXPECT_EQ(elsewhere->getChildrenCount(), 0u);
    EXPECT_EQ(grandchild->getParent(), child);
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(NodeTree, ARemovedNodeDiesUnlessRetained)
{
    std::vector<std::string>& log = makeLog();
    Node* parent = Node::create();
    parent->retain();
    parent->addChild(RecordingNode::create("dropped", &log));
    Node* kept = RecordingNode::create("kept", &log);
    parent->addChild(kept);
    engine::AutoreleasePool::getInstance()->clear();

    // Without this the removal would drop the last reference to kept, as it does for dropped.
    kept->retain();
    parent->removeAllChildren();
    auto logged = [&log](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(logged("dropped freed"));
    EXPECT_TRUE(logged("kept cleanup"));
    EXPECT_FALSE(logged("kept freed"));
    EXPECT_EQ(kept->getParent(), nullptr);

    // A parent's death frees its children, and leaves the ones kept elsewhere parentless.
    log.clear();
    parent->addChild(kept);
    parent->addChild(RecordingNode::create("owned", &log));
    engine::AutoreleasePool::getInstance()->clear();
    parent->release();
    // The death of the parent logs no cleanup line, unlike removeAllChildren above, which logged
    // one for kept.
    EXPECT_EQ(log, (std::vector<std::string>{"owned freed"}));
    EXPECT_EQ(kept->getParent(), nullptr);
    kept->release();
    EXPECT_EQ(log.back(), "kept freed");
}

TEST_F(NodeTree, RemovalByTagOrNameTakesTheFirstMatchOnly)
{
    Node* parent = Node::create();
    parent->addChild(namedNode("x"), 0, 7);
    parent->addChild(namedNode("y"), 0, 7);
    parent->addChild(namedNode("twin"));
    parent->addChild(namedNode("twin"));

    parent->removeChildByTag(7);
    ASSERT_NE(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildByTag(7)->getName(), "y");

    parent->removeChildByName("twin");
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    EXPECT_NE(parent->getChildByName("twin"), nullptr);

    parent->removeChildByTag(12345);   // absent: nothing happens
    parent->removeChildByName("");
    EXPECT_EQ(parent->getChildrenCount(), 2u);
}

TEST_F(NodeTree, CameraMaskReachesTheSubtreeOnlyWhenAsked)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    // Without a second argument the mask goes down to the children; false keeps it on the parent,
    // and the grandchild stays at the default of 1.
    parent->setCameraMask(4, false);
    EXPECT_EQ(grandchild->getCameraMask(), 1);
    parent->setCameraMask(2);
    EXPECT_EQ(child->getCameraMask(), 2);
    EXPECT_EQ(grandchild->getCameraMask(), 2);
}

} // namespace
