// Arrays: growth rule, element moves and destruction, owned pointers,
// inline buffers.

#include <gtest/gtest.h>

#include <vector>

#include "InternalErrorProbe.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"

using OxObj::CArray;
using OxObj::CInlineBufferArray;
using OxObj::CPointerArray;
using StringsTest::ProbeInternalError;

namespace {

// Counts live objects, so destruction and leaks show.
struct CCounted {
    static int alive;
    int value;
    explicit CCounted(int value = 0) : value(value) { alive++; }
    CCounted(const CCounted& other) : value(other.value) { alive++; }
    ~CCounted() { alive--; }
    bool operator==(const CCounted& other) const { return value == other.value; }
};
int CCounted::alive = 0;

// An element that points into itself: moving it bitwise would break it.
struct CSelfPointing {
    int value;
    int* self;
    // The parameter hides the member of the same name, so the address must be taken through this;
    // a plain &value would point at the parameter, which is gone after the constructor.
    explicit CSelfPointing(int value = 0) : value(value), self(&this->value) {}
    // The copy points at its own value, not at the source's. An array that moves elements by copy
    // construction keeps them intact.
    CSelfPointing(const CSelfPointing& other) : value(other.value), self(&value) {}
    // Only the number is assigned. Copying self as well would make this element point into the
    // other one.
    CSelfPointing& operator=(const CSelfPointing& other) {
        value = other.value;
        return *this;
    }
    bool Intact() const { return self == &value; }
};

// Adds 0, 1, 2 and so on and returns each new capacity in order. The capacity before the first
// addition is not in the list.
template <class TArray>
std::vector<int> Capacities(TArray& array, int additions) {
    std::vector<int> seen;
    for (int i = 0; i < additions; i++) {
        int before = array.Capacity();
        array.Add(i);
        if (array.Capacity() != before) {
            seen.push_back(array.Capacity());
        }
    }
    return seen;
}

} // namespace

TEST(Array, GrowthRule) {
    CArray<int> numbers;
    EXPECT_EQ(numbers.Capacity(), 0);
    EXPECT_EQ(numbers.Ptr(), nullptr);
    // Each growth adds half the capacity, but at least 8: 16 + 8 = 24, 24 + 12 = 36, 81 + 40 =
    // 121. The 82nd element is the one that outgrows 81.
    EXPECT_EQ(Capacities(numbers, 82), (std::vector<int>{8, 16, 24, 36, 54, 81, 121}));

    CArray<int> sized;
    // A first SetSize allocates exactly what is asked and zeroes the new elements. One element
    // more then follows the growth rule: 100 + 50 = 150.
    sized.SetSize(100);
    EXPECT_EQ(sized.Capacity(), 100);
    EXPECT_EQ(sized[99], 0);
    sized.SetSize(101);
    EXPECT_EQ(sized.Capacity(), 150);

    CArray<int> inserted;
    inserted.InsertAt(0, 20, 7);
    EXPECT_EQ(inserted.Capacity(), 20);
    // 23 elements do not fit in 20, so the capacity becomes 20 + 10 = 30. The three new ones take
    // indexes 5 to 7, and the old element 5 moves to 8.
    inserted.InsertAt(5, 3, 1);
    EXPECT_EQ(inserted.Capacity(), 30);
    EXPECT_EQ(inserted.Size(), 23);
    EXPECT_EQ(inserted[4], 7);
    EXPECT_EQ(inserted[5], 1);
    EXPECT_EQ(inserted[8], 7);
}

TEST(Array, ElementsAreMovedAndDestroyedAsDescribed) {
    {
        CArray<CCounted> items;
        for (int i = 0; i < 30; i++) {
            // The temporary is destroyed at the end of the statement, so the count below covers
            // the array's elements alone.
            items.Add(CCounted(i));
        }
        EXPECT_EQ(CCounted::alive, 30);
        // Removes indexes 10 to 14; the element with value 15 closes the gap and lands at 10.
        items.DeleteAt(10, 5);
        EXPECT_EQ(CCounted::alive, 25);
        EXPECT_EQ(items[10].value, 15);
        items.SetSize(5);
        EXPECT_EQ(CCounted::alive, 5);
        // The opened space is filled with default-constructed elements at 2 to 4, and the old
        // element 2 moves to 5.
        items.InsertSpace(2, 3);
        EXPECT_EQ(items.Size(), 8);
        EXPECT_EQ(items[4].value, 0);
        EXPECT_EQ(items[5].value, 2);
        items.FreeBuffer();
        EXPECT_EQ(CCounted::alive, 0);
        EXPECT_EQ(items.Capacity(), 0);
        // The array must be usable after FreeBuffer. This last element is left for the destructor,
        // which the count after the scope checks.
        items.Add(CCounted(1));
    }
    EXPECT_EQ(CCounted::alive, 0);

    CArray<CSelfPointing> selfPointing;
    for (int i = 0; i < 40; i++) {
        // Inserting at the front shifts all the elements already there, on top of the moves caused
        // by growth.
        selfPointing.InsertAt(0, CSelfPointing(i));
    }
    for (const CSelfPointing& item : selfPointing) {
        EXPECT_TRUE(item.Intact());
    }
    EXPECT_EQ(selfPointing[0].value, 39);

    // Adding an element of the array itself while it grows.
    CArray<OxObj::CUnicodeString> texts;
    texts.Add(OxObj::CUnicodeString(u"first"));
    for (int i = 0; i < 20; i++) {
        // The argument refers into the buffer that growth replaces, so it has to be copied before
        // the old buffer goes. The 21 texts pass this point twice, from 8 to 16 and from 16 to 24.
        texts.Add(texts[0]);
    }
    EXPECT_EQ(std::u16string(texts[20].View()), u"first");
}

TEST(Array, CopyToAndMoveTo) {
    CArray<int> source;
    for (int i = 0; i < 5; i++) {
        source.Add(i);
    }
    // Copying onto itself must not clear the array before reading from it.
    source.CopyTo(source);
    EXPECT_EQ(source.Size(), 5);
    EXPECT_EQ(source[4], 4);

    CArray<int> destination;
    destination.Add(99);
    source.CopyTo(destination);
    EXPECT_EQ(destination.Size(), 5);
    EXPECT_EQ(destination.Capacity(), 8); // large enough already: kept
    CArray<int> fresh;
    source.CopyTo(fresh);
    EXPECT_EQ(fresh.Capacity(), 5); // exactly the source size, no growth rule

    CArray<int> other;
    other.InsertArrayAt(source, 0);
    // Gives 0 1 0 1 2 3 4 2 3 4: the old tail moves behind the inserted block. Find returns the
    // first match, so 4 is found at 6 and not at 9.
    other.InsertArrayAt(source, 2);
    EXPECT_EQ(other.Size(), 10);
    EXPECT_EQ(other[2], 0);
    EXPECT_EQ(other[7], 2);
    EXPECT_EQ(other.Find(4), 6);
    EXPECT_EQ(other.Find(42), -1);

    // Appends to the destination instead of replacing it, 5 + 5 = 10, and leaves the source empty.
    source.MoveTo(fresh);
    EXPECT_EQ(fresh.Size(), 10);
    EXPECT_TRUE(source.IsEmpty());

    source.SetBufferSize(0);
    EXPECT_EQ(source.Ptr(), nullptr);
    // A buffer smaller than the size cuts the array to fit, so elements are lost here.
    fresh.SetBufferSize(3);
    EXPECT_EQ(fresh.Size(), 3);
    EXPECT_EQ(fresh.Capacity(), 3);
}

TEST(Array, RangesOutsideTheArrayAreInternalErrors) {
    CArray<int> numbers;
    numbers.SetSize(3);
    EXPECT_TRUE(ProbeInternalError([&] { numbers.DeleteAt(2, 2); }).raised);
    EXPECT_TRUE(ProbeInternalError([&] { numbers.InsertAt(4, 1); }).raised);
    EXPECT_TRUE(ProbeInternalError([&] { (void)numbers[3]; }).raised);
    EXPECT_TRUE(ProbeInternalError([&] { numbers.MoveTo(numbers); }).raised);
    // A refused call must leave the array as it was.
    EXPECT_EQ(numbers.Size(), 3);
}

TEST(PointerArray, DeleteAtChecksItsRange) {
    CPointerArray<CCounted> owned;
    for (int i = 0; i < 4; i++) {
        owned.Add(new CCounted(i));
    }
    // An empty range right at the end is valid: index 4 with count 0 in an array of four.
    EXPECT_FALSE(ProbeInternalError([&] { owned.DeleteAt(4, 0); }).raised);

    struct Case {
        int index;
        int count;
        int line;
    };
    // The expected line tells which check fired, so the numbers must follow when those checks
    // move. The index is tested first, then a negative count, then the end of the range: 4 + 1 and
    // 2 + 3 both pass 4.
    const Case bad[] = {{5, 0, 447}, {-1, 1, 447}, {1, -1, 448}, {4, 1, 449}, {2, 3, 449}};
    for (const Case& c : bad) {
        auto seen = ProbeInternalError([&] { owned.DeleteAt(c.index, c.count); });
        EXPECT_TRUE(seen.raised);
        EXPECT_EQ(seen.source, u"PointerArray");
        EXPECT_EQ(seen.line, c.line);
    }
    EXPECT_EQ(CCounted::alive, 4);

    // The array owns its objects, so removing the pointers also deletes the objects. Value 3 moves
    // from index 3 to 1.
    owned.DeleteAt(1, 2);
    EXPECT_EQ(CCounted::alive, 2);
    EXPECT_EQ(owned.Size(), 2);
    EXPECT_EQ(owned[1]->value, 3);

    CPointerArray<CCounted> target;
    target.Add(new CCounted(10));
    // Only pointers change hands. The count stays at 1 + 2 = 3, with nothing copied or deleted.
    owned.MoveTo(target);
    EXPECT_TRUE(owned.IsEmpty());
    EXPECT_EQ(target.Size(), 3);
    EXPECT_EQ(CCounted::alive, 3);
    target.SetSize(1);
    EXPECT_EQ(CCounted::alive, 1);
    target.DeleteAll();
    EXPECT_EQ(CCounted::alive, 0);
    EXPECT_EQ(target.Ptr(), nullptr);
}

TEST(InlineBufferArray, StaysInlineUntilOutgrownAndComesBack) {
    CInlineBufferArray<int, 5> slices;
    EXPECT_TRUE(slices.IsInline());
    EXPECT_EQ(slices.Capacity(), 5);
    // The inline capacity of 5 is also the smallest growth step here: 5 + 5 = 10, 10 + 5 = 15.
    EXPECT_EQ(Capacities(slices, 12), (std::vector<int>{10, 15}));
    EXPECT_FALSE(slices.IsInline());
    EXPECT_EQ(slices[11], 11);

    slices.SetSize(4);
    // Asking for a buffer no larger than the inline one moves the elements back into the object.
    slices.SetBufferSize(5);
    EXPECT_TRUE(slices.IsInline());
    EXPECT_EQ(slices.Size(), 4);
    EXPECT_EQ(slices[3], 3);

    CInlineBufferArray<int, 1> one;
    // With a step of at least 1, half the capacity takes over only at 4: 2, 3, 4, then 4 + 2 = 6.
    EXPECT_EQ(Capacities(one, 6), (std::vector<int>{2, 3, 4, 6}));

    CInlineBufferArray<CSelfPointing, 2> moved;
    for (int i = 0; i < 7; i++) {
        moved.Add(CSelfPointing(i));
    }
    CInlineBufferArray<CSelfPointing, 2> copy(moved);
    // Shrinking drops five elements and brings two back inline, where they must point at their new
    // place. The copy has its own elements and keeps all seven.
    moved.SetBufferSize(2);
    EXPECT_EQ(moved.Size(), 2);
    EXPECT_TRUE(moved[1].Intact());
    EXPECT_EQ(copy.Size(), 7);
    EXPECT_TRUE(copy[6].Intact());
}
