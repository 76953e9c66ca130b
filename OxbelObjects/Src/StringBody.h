// The shared copy-on-write body of CString and CUnicodeString: creation,
// release, copying on write and the growth of the buffer. Body is the header
// (reference count, length, allocated bytes) followed by the text; Overhead
// is the bytes of a body beyond its text.
#pragma once

#include <climits>
#include <cstring>
#include <type_traits>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "Win/Threads.h"

namespace OxObj {

template <class Body, int Overhead>
struct CStringBodies {
    using Unit = std::remove_extent_t<decltype(Body::text)>;

    // Largest body the growth rule sizes exactly.
    static constexpr int exactGrowthLimit = 512;

    // Body size in bytes for a text of n units, in 64 bits so that no length
    // overflows it.
    static long long Bytes(long long n) { return n * static_cast<long long>(sizeof(Unit)) + Overhead; }
    // The most units a body can hold: the allocator sizes bodies in int.
    static constexpr long long maxCapacity = (INT_MAX - Overhead) / static_cast<long long>(sizeof(Unit));

    // Another reference to the shared empty body.
    static Body* Share(Body& empty) {
        InterlockedIncrement(&empty.refCount);
        return &empty;
    }

    // A body for at least capacity units, count 1, length 0; more than
    // maxCapacity units is the memory exception.
    static Body* New(long long capacity) {
        if (capacity > maxCapacity) {
            ThrowMemoryException();
        }
        int allocated = 0;
        auto* body = static_cast<Body*>(StringBodyAlloc(static_cast<int>(Bytes(capacity)), allocated));
        body->refCount = 1;
        body->length = 0;
        body->allocated = allocated;
        body->text[0] = 0;
        return body;
    }

    // Drops a reference; the last one frees the body (the empty body never).
    static void Release(Body* body, const Body* empty) {
        if (InterlockedDecrement(&body->refCount) <= 0 && body != empty) {
            StringBodyFree(body, body->allocated);
        }
    }

    static void Replace(Body*& body, Body* newBody, const Body* empty) {
        Body* old = body;
        body = newBody;
        Release(old, empty);
    }

    // Whether length units can be written into the body: not shared, big enough.
    static bool CanWriteInPlace(const Body* body, int length) {
        return body->refCount == 1 && body->allocated >= Bytes(length);
    }

    // Replaces the body by a new one for capacity units holding its text.
    static void CopyTo(Body*& body, long long capacity, const Body* empty) {
        int length = body->length;
        Body* copy = New(capacity);
        std::memcpy(copy->text, body->text, sizeof(Unit) * (length + 1));
        copy->length = length;
        Replace(body, copy, empty);
    }

    // A private body for n units (n >= 0), the text kept and text[n] zero: a
    // body too small grows exactly up to the limit and by at least a fifth
    // beyond it (never beyond maxCapacity when n fits); a shared one is copied.
    static Unit* Writable(Body*& body, int n, const Body* empty) {
        int length = body->length;
        if (body->allocated < Bytes(n)) {
            long long grown = static_cast<long long>(length) + length / 5;
            if (grown > maxCapacity) {
                grown = maxCapacity;
            }
            long long capacity = Bytes(n) <= exactGrowthLimit ? n : (n > grown ? n : grown);
            CopyTo(body, capacity > length ? capacity : length, empty);
        } else if (body->refCount > 1) {
            CopyTo(body, n > length ? n : length, empty);
        }
        body->text[n] = 0;
        return body->text;
    }

    // The text of length units (it may lie in this body); empty for null
    // text or length below 1.
    static void Assign(Body*& body, const Unit* text, int length, Body& empty) {
        if (text == nullptr || length < 1) {
            Replace(body, Share(empty), &empty);
            return;
        }
        if (CanWriteInPlace(body, length)) {
            std::memmove(body->text, text, sizeof(Unit) * length);
            body->text[length] = 0;
            body->length = length;
            return;
        }
        Body* fresh = New(length);
        std::memcpy(fresh->text, text, sizeof(Unit) * length);
        fresh->text[length] = 0;
        fresh->length = length;
        Replace(body, fresh, &empty);
    }
};

} // namespace OxObj
