/*
 * Follows reference counts by watching when counted objects die. Each test makes probes with new,
 * so each starts with one reference, then hands that reference to the shared autorelease pool or
 * releases it itself, and compares a local death counter after each step. The counters live on the
 * stack, so every probe has to be gone before its test returns.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace {

class Probe : public engine::Ref {
public:
    explicit Probe(int* deaths) : m_deaths(deaths) {}
    ~Probe() override { ++*m_deaths; }

private:
    int* m_deaths;
};

TEST(Ref, PoolDrainDropsOnlyThePoolsReference)
{
    int deaths = 0;
    auto* kept = new Probe(&deaths);
    kept->autorelease();
    kept->retain();                     // someone keeps it past the frame
    auto* dropped = new Probe(&deaths);
    dropped->autorelease();

    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(deaths, 1);               // only the unretained one died
    // One from new, one from retain, minus the one the pool gave up.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, ObjectAutoreleasedWhileDrainingWaitsForTheNextDrain)
{
    int deaths = 0;
    struct Chain : engine::Ref {
        Probe* next;
        explicit Chain(Probe* n) : next(n) {}
        ~Chain() override { next->autorelease(); }
    };
    auto* tail = new Probe(&deaths);
    (new Chain(tail))->autorelease();

    auto* pool = engine::AutoreleasePool::getInstance();
    // Chain dies in this drain and its destructor pools the tail, which must survive until the
    // next clear.
    pool->clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(pool->contains(tail));
    pool->clear();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, AssignRetainedKeepsTheNewAndDropsTheOld)
{
    int deaths = 0;
    auto* a = new Probe(&deaths);
    auto* b = new Probe(&deaths);
    engine::Ref* held = nullptr;
    engine::assignRetained(held, static_cast<engine::Ref*>(a));
    a->release();
    EXPECT_EQ(deaths, 0);               // held keeps it
    engine::assignRetained(held, static_cast<engine::Ref*>(b));
    EXPECT_EQ(deaths, 1);
    engine::assignRetained(held, static_cast<engine::Ref*>(b));   // same object: no change
    // One reference from new and one from held; assigning it again adds none.
    EXPECT_EQ(b->getReferenceCount(), 2u);
    engine::assignRetained(held, static_cast<engine::Ref*>(nullptr));
    b->release();
    EXPECT_EQ(deaths, 2);
}

} // namespace
