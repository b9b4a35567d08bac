/*
 * Tests TList, a list of shared_ptr elements that a range-for may walk while elements are removed
 * or appended, or the list is cleared. A fixture fills the list with numbered Items, keeps its own
 * references in `items`, and reads the order back through a walk. Table cases pin which elements a
 * walk still visits after each kind of removal. Further tests check that removed elements are
 * released, that million-node lists and removed chains are freed without deep recursion, and that
 * an element's destructor may itself remove other elements.
 */
#include <gtest/gtest.h>
#include <vector>
#include "platform/list.h"

using plat::TList;

namespace {

struct Item {
    int id;
};

struct ListFixture : ::testing::Test {
    // Holds an extra reference to each element, so tests can remove an element by pointer after
    // the walk has moved past it.
    TList<Item> list;
    std::vector<std::shared_ptr<Item>> items;

    // Appends Items with ids 0 to n-1, so call it only on an emptied fixture; otherwise ids stop
    // matching their index in items.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            items.push_back(std::make_shared<Item>(Item{i}));
            list.AddLast(items.back());
        }
    }
    std::vector<int> Ids() {
        std::vector<int> out;
        for (auto p : list) out.push_back(p->id);
        return out;
    }
};

TEST_F(ListFixture, WalkInInsertionOrderAndBasicQueries) {
    Fill(4);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.First()->id, 0);
    EXPECT_EQ(list.Last()->id, 3);
    EXPECT_TRUE(list.Remove(items[2]));
    EXPECT_FALSE(list.Remove(items[2]));  // no longer in the list
    EXPECT_FALSE(list.Contains(items[2].get()));
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(list.Last()->id, 3);
    list.Remove(items[3]);
    EXPECT_EQ(list.Last()->id, 1);
}

// Which element to remove when the walk stands on `at`, and what the walk must visit.
struct RemovalCase {
    const char* name;
    int at;
    std::vector<int> remove;  // ids removed while standing at `at`
    std::vector<int> visited;
    std::vector<int> after;
};

TEST_F(ListFixture, RemovalDuringWalk) {
    // Take the case "current then next": standing on 1, removing 1 and 2 sends the walk straight
    // to 3, so it visits 0, 1, 3 and leaves 0, 3.
    const RemovalCase cases[] = {
        {"current", 1, {1}, {0, 1, 2, 3}, {0, 2, 3}},
        {"next", 1, {2}, {0, 1, 3}, {0, 1, 3}},
        {"current then next", 1, {1, 2}, {0, 1, 3}, {0, 3}},
        {"next then current", 1, {2, 1}, {0, 1, 3}, {0, 3}},
        {"previous", 2, {1}, {0, 1, 2, 3}, {0, 2, 3}},
        {"current last", 3, {3}, {0, 1, 2, 3}, {0, 1, 2}},
        {"all from the first", 0, {0, 1, 2, 3}, {0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the list and items are emptied so that Fill's ids again match their index in items.
        list.Clear();
        items.clear();
        Fill(4);
        std::vector<int> visited;
        for (auto p : list) {
            visited.push_back(p->id);
            if (p->id == c.at)
                for (int r : c.remove) list.Remove(items[r]);
        }
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(Ids(), c.after);
        EXPECT_EQ(list.Count(), c.after.size());
    }
}

TEST_F(ListFixture, AppendDuringWalkIsVisited) {
    Fill(2);
    std::vector<int> visited;
    for (auto p : list) {
        visited.push_back(p->id);
        // Ids 0, 1 and 2 each append id+2, so 2, 3 and 4 are added, and all of them are visited
        // before the walk ends.
        if (p->id < 3) list.AddLast(std::make_shared<Item>(Item{p->id + 2}));
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ListFixture, RemoveLastThenAppendDuringWalkVisitsNewElement) {
    // The walk stands on the tail, removes it and appends a replacement.
    Fill(3);
    std::vector<int> visited;
    for (auto p : list) {
        visited.push_back(p->id);
        if (p->id == 2) {
            // Removing the tail the walk stands on must still let the walk reach the element
            // appended next.
            list.Remove(p);
            list.AddLast(std::make_shared<Item>(Item{7}));
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 7}));
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 7}));
}

TEST_F(ListFixture, ClearDuringWalkEndsItAndLaterAppendsAreVisited) {
    Fill(5);
    std::vector<int> visited;
    for (auto p : list) {
        visited.push_back(p->id);
        if (p->id == 1) {
            // Clear ends the walk over the old elements, but the element appended afterwards is
            // still visited.
            list.Clear();
            list.AddLast(std::make_shared<Item>(Item{9}));
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 9}));
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(ListFixture, RemovedElementIsReleased) {
    Fill(2);
    std::weak_ptr<Item> w = items[0];
    list.Remove(items[0]);
    // Once the list's and the fixture's references are gone, only w remains, so the Item must be
    // freed.
    items[0].reset();
    EXPECT_TRUE(w.expired());
}

TEST(ListDeep, LongListsAndLongRemovedChainsFreeWithoutRecursion) {
    // A million nodes would overflow the stack if freeing one node recursively freed the next.
    constexpr int kN = 1'000'000;
    {
        TList<int> list;
        for (int i = 0; i < kN; ++i) list.AddLast(std::make_shared<int>(i));
    }  // destructor
    {
        TList<int> list;
        for (int i = 0; i < kN; ++i) list.AddLast(std::make_shared<int>(i));
        int visited = 0;
        for (auto p : list) {
            ++visited;
            // The walk holds the first node; clearing leaves a chain of a million removed nodes.
            list.Clear();
        }
        EXPECT_EQ(visited, 1);
        EXPECT_TRUE(list.IsEmpty());
    }
    {
        TList<int> list;
        for (int i = 0; i < kN; ++i) list.AddLast(std::make_shared<int>(i));
        auto it = list.begin();
        for (int i = 0; i < kN; ++i) list.Remove(list.First());
        // After all elements are removed, the iterator either equals end or yields a null element.
        EXPECT_FALSE(it != list.end() && *it);  // stands on a removed node
    }  // the iterator goes first and frees the chain
}

}  // namespace

namespace {

// An element whose destructor takes another element out of the same list.
struct Linked {
    TList<Linked>* list = nullptr;
    std::shared_ptr<Linked> partner;
    int* destroyed = nullptr;
    // Counting and then removing its partner from inside the destructor makes Remove run again
    // while a removal is still under way.
    ~Linked() {
        ++*destroyed;
        if (partner) list->Remove(partner);
    }
};

TEST(ListReentry, ValueDestructorMayRemoveOtherElements) {
    int destroyed = 0;
    TList<Linked> list;
    auto a = std::make_shared<Linked>(), b = std::make_shared<Linked>(), c = std::make_shared<Linked>();
    for (auto& p : {a, b, c}) {
        p->list = &list;
        p->destroyed = &destroyed;
        list.AddLast(p);
    }
    a->partner = b;
    std::weak_ptr<Linked> wa = a;
    // After these resets the list holds the only references to a and b.
    a.reset();
    b.reset();
    int visited = 0;
    for (auto p : list) {
        ++visited;
        if (p->partner) list.Remove(p);  // drops a, whose destructor removes b
    }
    EXPECT_TRUE(wa.expired());
    // Both a and b are destroyed: a by its removal, and b by a's destructor.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(visited, 2);  // a, then c
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.First(), c);
}

}  // namespace
