/*
 * Checks how named custom events travel from dispatchCustomEvent to their listeners: which value
 * they carry, in what order callbacks run, and what happens when a callback removes listeners or
 * dispatches again. Dispatch is synchronous, so a test can compare results as soon as the call
 * returns. Most callbacks append to the log of the shared stage, and takeLog hands over the
 * entries gathered since it was last called, which lets one test check several dispatches in turn.
 * The last test sets custom events beside keys and touches, which go through the input queue
 * instead.
 */
#include "engine/event/EventCustom.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/event/EventListenerKeyboard.h"
#include "tests/engine/event/EventTestStage.h"

namespace {

using engine::EventCustom;
using eventtest::EventStage;
using eventtest::Log;

// Adds nothing to the stage; a type of its own gives these tests their own suite name.
class CustomEvents : public EventStage {};

TEST_F(CustomEvents, EachValueKindArrivesAndTheOthersReadNeutral)
{
    int payload = 0;
    struct Case {
        const char* title;
        // The sender is a function so that each row makes its own call with its own argument type,
        // and overload resolution is part of what is tested: a literal must arrive as a string, 0
        // as an int and nullptr as a pointer.
        std::function<void(engine::EventDispatcher*)> send;
        EventCustom::ValueKind kind;
        std::string text;
        int number;
        void* pointer;
    };
    // The none, empty string, int zero and null pointer rows all read as empty text, 0 and null.
    // Only the value kind tells them apart, so a listener that must distinguish them has to ask
    // for the kind.
    const Case cases[] = {
        {"none", [](engine::EventDispatcher* d) { d->dispatchCustomEvent("e"); },
         EventCustom::ValueKind::None, "", 0, nullptr},
        {"string",
         [](engine::EventDispatcher* d) { d->dispatchCustomEvent("e", std::string("show")); },
         EventCustom::ValueKind::String, "show", 0, nullptr},
        {"string literal",
         [](engine::EventDispatcher* d) { d->dispatchCustomEvent("e", "selected"); },
         EventCustom::ValueKind::String, "selected", 0, nullptr},
        {"empty string",
         [](engine::EventDispatcher* d) { d->dispatchCustomEvent("e", std::string()); },
         EventCustom::ValueKind::String, "", 0, nullptr},
        {"int", [](engine::EventDispatcher* d) { d->dispatchCustomEvent("e", 91); },
         EventCustom::ValueKind::Int, "", 91, nullptr},
        {"int zero", [](engine::EventDispatcher* d) { d->dispatchCustomEvent("e", 0); },
         EventCustom::ValueKind::Int, "", 0, nullptr},
        {"pointer",
         [&payload](engine::EventDispatcher* d) {
             d->dispatchCustomEvent("e", static_cast<void*>(&payload));
         },
         EventCustom::ValueKind::Pointer, "", 0, &payload},
        {"null pointer", [](engine::EventDispatcher* d) { d->dispatchCustomEvent("e", nullptr); },
         EventCustom::ValueKind::Pointer, "", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int calls = 0;
        // The listener is kept so it can be removed at the end of the row; otherwise it would also
        // answer the next row's event, through references to locals that are gone.
        auto* listener = m_dispatcher->addCustomEventListener("e", [&](EventCustom* event) {
            ++calls;
            EXPECT_EQ(event->getEventName(), "e");
            EXPECT_EQ(event->getValueKind(), c.kind);
            EXPECT_EQ(event->getStringValue(), c.text);
            EXPECT_EQ(event->getIntValue(), c.number);
            EXPECT_EQ(event->getUserData(), c.pointer);
        });
        c.send(m_dispatcher);
        // A count of exactly one also guards the checks inside the callback, which would pass
        // unnoticed if it were never called.
        EXPECT_EQ(calls, 1); // synchronous: done when the call returns
        m_dispatcher->removeEventListener(listener);
    }
}

TEST_F(CustomEvents, ListenersOfOneNameRunInRegistrationOrderAndOthersAreNotCalled)
{
    m_dispatcher->addCustomEventListener("start", [this](EventCustom*) { m_log.push_back("a"); });
    // Placed between listeners of the other name, so that neither the order nor the removal below
    // can depend on the listeners of one name being registered side by side.
    m_dispatcher->addCustomEventListener("other",
                                         [this](EventCustom*) { m_log.push_back("other"); });
    m_dispatcher->addCustomEventListener("start", [this](EventCustom*) { m_log.push_back("b"); });
    m_dispatcher->addCustomEventListener("start", [this](EventCustom*) { m_log.push_back("c"); });
    m_dispatcher->dispatchCustomEvent("start");
    EXPECT_EQ(takeLog(), (Log{"a", "b", "c"}));

    m_dispatcher->removeCustomEventListeners("start");
    m_dispatcher->dispatchCustomEvent("start");
    m_dispatcher->dispatchCustomEvent("other");
    EXPECT_EQ(takeLog(), (Log{"other"}));
}

TEST_F(CustomEvents, RemovalInsideTheCallback)
{
    struct Case {
        const char* title;
        bool removeSelf;
        bool removeNext;
        bool removeAllOfName;
        Log first;
        Log second;
    };
    // The two logs are those of the first and second dispatch. A listener that removes itself does
    // not stop the one after it, giving a and b, then b alone. Removing the next one takes effect
    // within the running dispatch, so b is missing from the first log already.
    const Case cases[] = {
        {"itself", true, false, false, {"a", "b"}, {"b"}},
        {"the next one", false, true, false, {"a"}, {"a"}},
        {"every listener of the name", false, false, true, {"a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        engine::EventListenerCustom* next = nullptr;
        engine::EventListenerCustom* self = nullptr;
        // The case is copied into the closure, so reading its flags after the listener has removed
        // itself depends on the closure staying alive until the callback returns. The self pointer
        // must be captured by reference, because it is assigned only once this call has returned.
        self = m_dispatcher->addCustomEventListener("notify", [&, c](EventCustom*) {
            if (c.removeSelf) m_dispatcher->removeEventListener(self);
            if (c.removeNext && next) {
                m_dispatcher->removeEventListener(next);
                next = nullptr; // the dispatcher held the last reference
            }
            if (c.removeAllOfName) m_dispatcher->removeCustomEventListeners("notify");
            m_log.push_back("a"); // after the removal: the closure must still be alive
        });
        next = m_dispatcher->addCustomEventListener("notify",
                                                    [this](EventCustom*) { m_log.push_back("b"); });
        // Without this the pool would still hold references, and a removal inside the callback
        // could not put the listener's lifetime to the test.
        engine::AutoreleasePool::getInstance()->clear(); // only the dispatcher holds them
        m_dispatcher->dispatchCustomEvent("notify");
        EXPECT_EQ(takeLog(), c.first);
        m_dispatcher->dispatchCustomEvent("notify");
        EXPECT_EQ(takeLog(), c.second);
        // Clears what the row left behind, such as b in the first case, before the next row
        // registers under the same name.
        m_dispatcher->removeCustomEventListeners("notify");
    }
}

TEST_F(CustomEvents, NestedDispatchFromACallback)
{
    m_dispatcher->addCustomEventListener("outer", [this](EventCustom*) {
        m_log.push_back("outer");
        // The inner event is delivered in full before this call returns, so its entry lands
        // between the two outer ones.
        m_dispatcher->dispatchCustomEvent("inner", 5);
        m_log.push_back("outer-after");
    });
    m_dispatcher->addCustomEventListener("inner", [this](EventCustom* event) {
        m_log.push_back("inner" + std::to_string(event->getIntValue()));
    });
    m_dispatcher->dispatchCustomEvent("outer");
    EXPECT_EQ(takeLog(), (Log{"outer", "inner5", "outer-after"}));
}

TEST_F(CustomEvents, NodeListenerIsSilentWhileItsNodeIsOffStage)
{
    engine::Node* node = addNode("holder");
    // The test takes its own reference so that the node stays valid after it is detached from its
    // parent, until the release at the end.
    node->retain();
    auto* listener = engine::EventListenerCustom::create(
        "_free", [this](EventCustom*) { m_log.push_back("holder"); });
    m_dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    m_dispatcher->dispatchCustomEvent("_free");
    node->removeFromParentAndCleanup(false);
    m_dispatcher->dispatchCustomEvent("_free");
    // Two dispatches but one entry: the second came after the node had left its parent.
    EXPECT_EQ(takeLog(), (Log{"holder"}));
    node->release();
}

TEST_F(CustomEvents, EmptyNameMakesNoListener)
{
    EXPECT_EQ(m_dispatcher->addCustomEventListener("", [](EventCustom*) {}), nullptr);
}

// Transitions turn touch dispatch off; keys and custom events must still arrive.
TEST_F(CustomEvents, DisabledTouchDispatchDropsOnlyTouches)
{
    listenOnNode(addNode("n"), true, true);
    m_dispatcher->addCustomEventListener("c", [this](EventCustom*) { m_log.push_back("custom"); });
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { m_log.push_back("key"); };
    m_dispatcher->addEventListenerWithFixedPriority(keys, 1);

    m_dispatcher->setTouchDispatchEnabled(false);
    // With touch dispatch off, this touch leaves no entry in the log, although the input queue
    // records the finger.
    down(1);
    engine::InputQueue::getInstance()->pushKeyReleased(engine::KeyCode::Back);
    // Keys wait in the queue until this delivery, whereas the custom event below is sent directly,
    // so the key comes first in the log.
    deliver();
    m_dispatcher->dispatchCustomEvent("c");
    EXPECT_EQ(takeLog(), (Log{"key", "custom"}));
    // The queue still tracks the finger, so its end is not mistaken for a stray later.
    EXPECT_EQ(engine::InputQueue::getInstance()->getAllTouches().size(), 1u);
    // The first finger is lifted while touches are still off, so the log checked below holds
    // nothing but the start of the second touch.
    up(1);

    m_dispatcher->setTouchDispatchEnabled(true);
    down(2);
    EXPECT_EQ(takeLog(), (Log{"n:began"}));
}

} // namespace
