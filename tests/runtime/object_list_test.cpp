// Tests of the object list: anchors and the current position after every
// kind of change, the nearest-node lookup and its tie rules, the stable
// sort, ownership of targets, and the name lookups.
#include "runtime/object_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <memory>
#include <vector>

namespace {

using runtime::Anchor;
using runtime::ObjectList;

// Builds a list whose values equal their indices, 0 to n - 1, so a test can read an element's
// original place from its value. Because append makes the new element current, the position is
// left on the last element; with n = 0 the list is empty.
ObjectList<int> make_list(int n)
{
    ObjectList<int> list;
    for (int i = 0; i < n; ++i)
        list.append(i);
    return list;
}

// Copies the elements through the list's own iterators, so a check of the order does not disturb
// the current position that the test looks at next.
std::vector<int> contents(const ObjectList<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

TEST(ObjectList, EmptyListAnswersNothing)
{
    ObjectList<int> list;
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(list.current(), nullptr);
    // Index 1 lies beyond the end of an empty list. Index 0 would be accepted, as the n = 0 pass
    // of InsertAnywhereKeepsEveryAnchor shows.
    EXPECT_EQ(list.insert(1, 7), nullptr);
    EXPECT_FALSE(list.remove(0));
    EXPECT_FALSE(list.take(0).has_value());
    list.sort([](int a, int b) { return a - b; });
    EXPECT_TRUE(list.verify());
    EXPECT_EQ(list.size(), 0u);
}

TEST(ObjectList, AppendKeepsAnchorsAndMakesNewElementCurrent)
{
    ObjectList<int> list;
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(list.append(i * 10), nullptr);
        ASSERT_TRUE(list.verify()) << "after append " << i;
        EXPECT_EQ(list.current_index(), static_cast<std::size_t>(i));
        EXPECT_EQ(*list.current(), i * 10);
        // The middle anchor sits at index count / 2, rounded down, and count is i + 1 here. With i
        // = 4 there are 5 elements, 5 / 2 = 2, and the value there is 20. The division must come
        // before the multiplication by 10.
        EXPECT_EQ(*list.anchor(Anchor::middle), (i + 1) / 2 * 10);
        EXPECT_EQ(*list.anchor(Anchor::first), 0);
        EXPECT_EQ(*list.anchor(Anchor::last), i * 10);
    }
}

TEST(ObjectList, FirstAndNextIterateAndStopOnTheLast)
{
    ObjectList<int> list = make_list(3);
    std::vector<int> seen;
    // next() returns null at the end without moving off the last element, so the loop stops there
    // and a further next() gives null again.
    for (int* p = list.first(); p; p = list.next())
        seen.push_back(*p);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.current_index(), 2u);
    EXPECT_EQ(*list.current(), 2);
}

TEST(ObjectList, RangeIterationLeavesThePositionAlone)
{
    ObjectList<int> list = make_list(4);
    // Moves the position off the last element, where make_list left it, so that a range loop that
    // changed it would show.
    list.at(1);
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.current_index(), 1u);
}

TEST(ObjectList, FiveAppendsReachMiddleAndCurrentWithoutAStep)
{
    ObjectList<int> list = make_list(5);
    // Index 4 is both current and last, each at distance 0; the expected answer is current, which
    // wins that tie.
    ASSERT_EQ(*list.at(4), 4);
    EXPECT_EQ(list.last_lookup().from, Anchor::current);
    EXPECT_EQ(list.last_lookup().steps, 0u);
    // Of 5 elements the middle is index 5 / 2 = 2, so no step is needed, while current, still on
    // 4, is 2 away.
    ASSERT_EQ(*list.at(2), 2);
    EXPECT_EQ(list.last_lookup().from, Anchor::middle);
    EXPECT_EQ(list.last_lookup().steps, 0u);
}

// Each lookup runs on the list as the previous row left it.
TEST(ObjectList, LookupStartsFromTheNearestNodeWithTiesToTheEarlierOne)
{
    // One lookup with the node the search should start from and the steps it should walk. The rows
    // fix the tie order: current before middle and last, first before middle, middle before last.
    struct Case {
        std::size_t index;
        Anchor from;
        std::size_t steps;
    };
    const struct {
        int count;
        std::vector<Case> lookups;
    } runs[] = {
        {10, {{9, Anchor::current, 0},
              {0, Anchor::first, 0},
              {5, Anchor::middle, 0},
              {7, Anchor::current, 2},  // current, middle and last all 2 away
              {3, Anchor::middle, 2},
              {8, Anchor::last, 1},
              {1, Anchor::first, 1},
              {3, Anchor::current, 2},  // current and middle both 2 away
              {4, Anchor::current, 1}}},
        {8, {{2, Anchor::first, 2}}},    // first and middle both 2 away
        {9, {{0, Anchor::first, 0},
             {6, Anchor::middle, 2}}},   // middle and last both 2 away
    };
    for (const auto& run : runs) {
        // Each run starts with current on the last element, so the first row's distances count
        // from there: with 8 elements, index 2 is 5 away from current but 2 from first.
        ObjectList<int> list = make_list(run.count);
        for (const Case& c : run.lookups) {
            SCOPED_TRACE(testing::Message() << "count " << run.count << " index " << c.index);
            int* element = list.at(c.index);
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(*element, static_cast<int>(c.index));
            EXPECT_EQ(list.last_lookup().from, c.from);
            EXPECT_EQ(list.last_lookup().steps, c.steps);
            EXPECT_EQ(list.current_index(), c.index);
            EXPECT_TRUE(list.verify());
        }
    }
}

TEST(ObjectList, AtOutOfRangeKeepsThePosition)
{
    // Index 3 equals the size, the smallest index that is out of range.
    ObjectList<int> list = make_list(3);
    list.at(1);
    EXPECT_EQ(list.at(3), nullptr);
    EXPECT_EQ(list.current_index(), 1u);
}

TEST(ObjectList, InsertAtIndexZeroOfTwoLeavesMiddleOnTheOldFirst)
{
    // With two elements the middle is index 1, value 1. The insert makes the size 3, whose middle
    // is still index 1, but that place now holds the old first, so the anchor has to move back one
    // node.
    ObjectList<int> list = make_list(2);
    ASSERT_NE(list.insert(0, 99), nullptr);
    EXPECT_EQ(contents(list), (std::vector<int>{99, 0, 1}));
    EXPECT_EQ(*list.anchor(Anchor::middle), 0);
    EXPECT_EQ(*list.anchor(Anchor::first), 99);
    EXPECT_EQ(list.current_index(), 0u);
    EXPECT_TRUE(list.verify());
}

TEST(ObjectList, InsertAnywhereKeepsEveryAnchor)
{
    for (int n = 0; n <= 7; ++n) {
        for (int at = 0; at <= n; ++at) {
            // The max gives the empty list one pass as well; at(0) then finds nothing and the
            // insert at 0 is still tested.
            for (int cur = 0; cur < std::max(n, 1); ++cur) {
                SCOPED_TRACE(testing::Message() << "n " << n << " at " << at << " current " << cur);
                ObjectList<int> list = make_list(n);
                list.at(cur);
                int* stored = list.insert(at, 100);
                ASSERT_NE(stored, nullptr);
                EXPECT_EQ(*stored, 100);
                ASSERT_TRUE(list.verify());
                std::vector<int> expected;
                for (int i = 0; i < n; ++i)
                    expected.push_back(i);
                expected.insert(expected.begin() + at, 100);
                EXPECT_EQ(contents(list), expected);
                EXPECT_EQ(list.current_index(), static_cast<std::size_t>(at));
                EXPECT_EQ(*list.current(), 100);
            }
        }
    }
}

TEST(ObjectList, InsertBeyondTheEndChangesNothing)
{
    // Index 3 would still be valid, as an append; 4 is the first one refused.
    ObjectList<int> list = make_list(3);
    list.at(1);
    EXPECT_EQ(list.insert(4, 9), nullptr);
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.current_index(), 1u);
}

// The current element keeps its place; removing it hands the position to
// the following element, or the preceding one at the end.
TEST(ObjectList, RemoveAnywhereKeepsEveryAnchor)
{
    for (int n = 1; n <= 7; ++n) {
        for (int at = 0; at < n; ++at) {
            for (int cur = 0; cur < n; ++cur) {
                SCOPED_TRACE(testing::Message() << "n " << n << " remove " << at << " current " << cur);
                ObjectList<int> list = make_list(n);
                list.at(cur);
                ASSERT_TRUE(list.remove(at));
                ASSERT_TRUE(list.verify());
                std::vector<int> expected;
                for (int i = 0; i < n; ++i)
                    if (i != at)
                        expected.push_back(i);
                EXPECT_EQ(contents(list), expected);
                // With its only element gone the list has no current one, and the neighbour rule
                // below would give -1.
                if (n == 1) {
                    EXPECT_EQ(list.current(), nullptr);
                    continue;
                }
                // Expectations are values, that is, old indices. Removing 1 from five elements
                // with current on 3 leaves current on value 3, although its index is now 2.
                int expected_current = cur;
                if (cur == at)
                    expected_current = at + 1 < n ? at + 1 : at - 1;
                EXPECT_EQ(*list.current(), expected_current);
            }
        }
    }
}

TEST(ObjectList, RemoveOutOfRangeChangesNothing)
{
    ObjectList<int> list = make_list(3);
    EXPECT_FALSE(list.remove(3));
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.current_index(), 2u);
}

// Emptying a list by single removals must leave it as usable as a new one, with no anchor still on
// a removed node.
TEST(ObjectList, EmptiedListTakesAppendsAgain)
{
    ObjectList<int> list = make_list(2);
    list.remove(1);
    list.remove(0);
    EXPECT_TRUE(list.verify());
    list.append(5);
    EXPECT_TRUE(list.verify());
    EXPECT_EQ(*list.first(), 5);
}

// Counts destructions in a counter owned by the test, which must outlive the object.
struct Tracked {
    explicit Tracked(int* freed) : freed(freed) {}
    ~Tracked() { ++*freed; }
    int* freed;
};

TEST(ObjectList, OwningElementsFreeTheirTargetsButTakeHandsThemBack)
{
    int freed = 0;
    {
        ObjectList<std::unique_ptr<Tracked>> list;
        for (int i = 0; i < 4; ++i)
            list.append(std::make_unique<Tracked>(&freed));
        EXPECT_TRUE(list.remove(0));
        EXPECT_EQ(freed, 1);
        // take moves the pointer out of the list, so the count stays at 1 until taken is reset.
        std::optional<std::unique_ptr<Tracked>> taken = list.take(0);
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(list.size(), 2u);
        EXPECT_TRUE(list.verify());
        taken.reset();
        EXPECT_EQ(freed, 2);
    }
    EXPECT_EQ(freed, 4);  // the list's destructor freed the last two
}

TEST(ObjectList, BorrowingElementsLeaveTheirTargets)
{
    int freed = 0;
    // Both objects outlive the list and the final check, so the count can rise before that check
    // only if the list destroys a target.
    Tracked a(&freed), b(&freed);
    {
        ObjectList<Tracked*> list;
        list.append(&a);
        list.append(&b);
        list.remove(0);
        list.clear();
        EXPECT_TRUE(list.verify());
    }
    EXPECT_EQ(freed, 0);
}

TEST(ObjectList, MovedListKeepsItsElements)
{
    ObjectList<int> source = make_list(3);
    ObjectList<int> target = std::move(source);
    EXPECT_EQ(contents(target), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(target.verify());
    // The moved-from list must be empty and consistent, not merely destructible.
    EXPECT_TRUE(source.verify());
    EXPECT_TRUE(source.empty());
}

// seq records the insertion order, which tells elements with equal keys apart.
struct Keyed {
    int key;
    int seq;
};

TEST(ObjectList, SortIsStableAndResetsTheAnchors)
{
    // Sizes from 1 to 12, keys with many repeats, against std::stable_sort.
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        ObjectList<Keyed> list;
        std::vector<Keyed> expected;
        for (int i = 0; i < n; ++i) {
            // The keys run 3, 2, 1, 0 and repeat, so from n = 5 on there are equal keys: seq 0 and
            // seq 4 both have key 3.
            Keyed k{(i * 7 + 3) % 4, i};
            list.append(k);
            expected.push_back(k);
        }
        // From n = 3 on this puts the position past index 0, so the reset by sort is visible.
        list.at(static_cast<std::size_t>(n / 3));
        // This comparison returns an ordering, where other tests return an int; sort takes both.
        list.sort([](const Keyed& a, const Keyed& b) { return a.key <=> b.key; });
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        ASSERT_TRUE(list.verify());
        EXPECT_EQ(list.current_index(), 0u);
        std::size_t i = 0;
        for (const Keyed& k : list) {
            EXPECT_EQ(k.key, expected[i].key);
            EXPECT_EQ(k.seq, expected[i].seq);
            ++i;
        }
    }
}

TEST(ObjectList, AppendAfterSortFollowsTheSortedLast)
{
    ObjectList<int> list;
    for (int v : {5, 1, 4, 2, 3})
        list.append(v);
    // Subtraction is enough for these small values; for ints far apart it could overflow.
    list.sort([](int a, int b) { return a - b; });
    EXPECT_EQ(*list.anchor(Anchor::last), 5);
    EXPECT_EQ(*list.anchor(Anchor::middle), 3);
    // The new element must follow 5, the last after sorting, not 3, which was appended last. It
    // also moves the position from the front to index 5.
    list.append(6);
    EXPECT_TRUE(list.verify());
    EXPECT_EQ(contents(list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(list.current_index(), 5u);
}

TEST(FindName, ExactAndPrefixLookups)
{
    // The null pointer ends the table; the lookups get no length.
    const char* const names[] = {"FLD_LWR", "FLD_MIX", "FLD_UPR", "FLD_PAS", nullptr};
    // The table name has to be a prefix of the text looked up, not the reverse: a name padded with
    // blanks matches at index 2, while the shortened FLD_U gives -1.
    EXPECT_EQ(runtime::find_name_prefix("FLD_UPR   ", names), 2);
    EXPECT_EQ(runtime::find_name("FLD_UPR   ", names), -1);
    EXPECT_EQ(runtime::find_name("FLD_UPR", names), 2);
    EXPECT_EQ(runtime::find_name_prefix("FLD_U", names), -1);
    EXPECT_EQ(runtime::find_name("", names), -1);
    EXPECT_EQ(runtime::find_name("FLD_LWR", nullptr), -1);
}

}  // namespace
