// Growable arrays: CArray (size, buffer, capacity), CPointerArray (an array
// that owns the objects its pointers name) and CInlineBufferArray (an array
// whose first N elements live inside the array object).
//
// Growth rule, the only trigger of a reallocation: when an operation needs
// more than the capacity, the capacity grows by
//     max(needed - capacity, max(capacity / 2, minimum step))
// with a minimum step of 8 (N for CInlineBufferArray): an empty CArray grows
// to 8, then 16, 24, 36, 54, 81, ... Elements of trivially copyable types are
// moved with memmove; other types are move-constructed in their new place and
// the old element destroyed. A failed allocation raises the memory exception
// and leaves the array as it was.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "OxObj/Memory.h"

namespace OxObj {

// Reports an index or range outside an array as an internal error.
void ArrayRangeError();
// Reports a bad range of CPointerArray::DeleteAt (lines 447 to 449 of "PointerArray").
void PointerArrayRangeError(int line);
// Reports moving an array into itself.
void ArraySelfMoveError();

namespace ArrayDetail {

// The capacity after growing to hold needed elements.
inline int GrownCapacity(int capacity, int needed, int minimumStep) {
    if (needed <= capacity) {
        return capacity;
    }
    int half = capacity / 2;
    int step = needed - capacity;
    int least = half > minimumStep ? half : minimumStep;
    return capacity + (step > least ? step : least);
}

template <class T>
T* AllocateElements(int count) {
    return static_cast<T*>(doAlloc(static_cast<size_t>(count) * sizeof(T)));
}

template <class T>
void FreeElements(T* buffer) {
    doFree(buffer);
}

template <class T>
void DestroyRange(T* items, int count) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
        for (int i = count - 1; i >= 0; i--) {
            items[i].~T();
        }
    }
}

// Default construction: numbers and pointers 0, class types their default.
template <class T>
void ConstructRange(T* items, int count) {
    for (int i = 0; i < count; i++) {
        new (items + i) T();
    }
}

template <class T>
void FillRange(T* items, int count, const T& value) {
    for (int i = 0; i < count; i++) {
        new (items + i) T(value);
    }
}

template <class T>
void CopyRange(T* target, const T* source, int count) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (count > 0) {
            std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(T) * count);
        }
    } else {
        for (int i = 0; i < count; i++) {
            new (target + i) T(source[i]);
        }
    }
}

// Moves count elements from source to target (raw storage), overlap-safe:
// backwards when the target lies above the source. The source slots are left
// as raw storage.
template <class T>
void RelocateRange(T* target, T* source, int count) {
    if (count <= 0 || target == source) {
        return;
    }
    if constexpr (std::is_trivially_copyable_v<T>) {
        std::memmove(static_cast<void*>(target), static_cast<const void*>(source), sizeof(T) * count);
    } else if (target < source) {
        for (int i = 0; i < count; i++) {
            new (target + i) T(std::move(source[i]));
            source[i].~T();
        }
    } else {
        for (int i = count - 1; i >= 0; i--) {
            new (target + i) T(std::move(source[i]));
            source[i].~T();
        }
    }
}

// The element operations CArray and CInlineBufferArray share. Derived keeps
// size, buffer and capacity and reallocates; the growth rule's least step is
// MinimumStep.
template <class Derived, class T, int MinimumStep>
class CArrayOperations {
public:
    int Size() const { return Self().size; }
    int GetSize() const { return Self().size; }
    int Capacity() const { return Self().capacity; }
    bool IsEmpty() const { return Self().size == 0; }
    T* Ptr() { return Self().buffer; }
    const T* Ptr() const { return Self().buffer; }
    T* begin() { return Self().buffer; }
    T* end() { return Self().buffer + Self().size; }
    const T* begin() const { return Self().buffer; }
    const T* end() const { return Self().buffer + Self().size; }

    // Element access; an index outside the array is an internal error.
    T& operator[](int index) {
        CheckIndex(index);
        return Self().buffer[index];
    }
    const T& operator[](int index) const {
        CheckIndex(index);
        return Self().buffer[index];
    }
    T& Last() { return (*this)[Self().size - 1]; }
    const T& Last() const { return (*this)[Self().size - 1]; }

    // Copy-constructs the element at the end; returns the new size.
    int Add(const T& element) {
        Derived& self = Self();
        if (self.size + 1 > self.capacity) {
            T copy(element); // the element may live in this array
            Grow(self.size + 1);
            new (self.buffer + self.size) T(std::move(copy));
        } else {
            new (self.buffer + self.size) T(element);
        }
        return ++self.size;
    }

    // Opens a gap of count elements at index holding copies of value.
    void InsertAt(int index, int count, const T& value) {
        if (count <= 0) {
            return;
        }
        T copy(value);
        OpenGap(index, count);
        FillRange(Self().buffer + index, count, copy);
        Self().size += count;
    }
    void InsertAt(int index, const T& value) { InsertAt(index, 1, value); }

    // Opens a gap of count default-constructed elements at index.
    void InsertSpace(int index, int count) {
        if (count <= 0) {
            return;
        }
        OpenGap(index, count);
        ConstructRange(Self().buffer + index, count);
        Self().size += count;
    }

    // Destroys count elements at index (last to first) and moves the tail down.
    void DeleteAt(int index, int count = 1) {
        Derived& self = Self();
        if (count <= 0) {
            return;
        }
        if (index < 0 || index > self.size - count) {
            ArrayRangeError();
            return;
        }
        DestroyRange(self.buffer + index, count);
        RelocateRange(self.buffer + index, self.buffer + index + count, self.size - index - count);
        self.size -= count;
    }

    // Shrinking destroys the tail; growing applies the growth rule and
    // default-constructs the new elements.
    void SetSize(int n) {
        Derived& self = Self();
        if (n < 0) {
            ArrayRangeError();
            return;
        }
        if (n < self.size) {
            DeleteAt(n, self.size - n);
            return;
        }
        Grow(n);
        ConstructRange(self.buffer + self.size, n - self.size);
        self.size = n;
    }

    // Size 0; the buffer is kept.
    void Empty() {
        DestroyRange(Self().buffer, Self().size);
        Self().size = 0;
    }

    // Applies the growth rule for needed elements.
    void Grow(int needed) {
        int grown = GrownCapacity(Self().capacity, needed, MinimumStep);
        if (grown != Self().capacity) {
            Self().Reallocate(grown);
        }
    }

    // Index of the first element equal to value; -1 when none is.
    int Find(const T& value) const {
        for (int i = 0; i < Self().size; i++) {
            if (Self().buffer[i] == value) {
                return i;
            }
        }
        return -1;
    }

protected:
    void CheckIndex(int index) const {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(Self().size)) {
            ArrayRangeError();
        }
    }

    // Makes raw room for count elements at index, growing by the rule.
    void OpenGap(int index, int count) {
        Derived& self = Self();
        if (index < 0 || index > self.size) {
            ArrayRangeError();
            index = self.size;
        }
        Grow(self.size + count);
        RelocateRange(self.buffer + index + count, self.buffer + index, self.size - index);
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

} // namespace ArrayDetail

// The growable array.
template <class T>
class CArray : public ArrayDetail::CArrayOperations<CArray<T>, T, 8> {
    using Operations = ArrayDetail::CArrayOperations<CArray<T>, T, 8>;
    friend Operations;

public:
    using ElementType = T;

    CArray() = default;
    CArray(const CArray& other) { other.CopyTo(*this); }
    CArray(CArray&& other) noexcept : size(other.size), buffer(other.buffer), capacity(other.capacity) {
        other.size = 0;
        other.buffer = nullptr;
        other.capacity = 0;
    }
    ~CArray() { FreeBuffer(); }

    CArray& operator=(const CArray& other) {
        other.CopyTo(*this);
        return *this;
    }
    CArray& operator=(CArray&& other) noexcept {
        if (this != &other) {
            FreeBuffer();
            std::swap(size, other.size);
            std::swap(buffer, other.buffer);
            std::swap(capacity, other.capacity);
        }
        return *this;
    }

    using Operations::Add;
    // Move-constructs the element at the end; returns the new size.
    int Add(T&& element) {
        if (size + 1 > capacity) {
            T moved(std::move(element));
            this->Grow(size + 1);
            new (buffer + size) T(std::move(moved));
        } else {
            new (buffer + size) T(std::move(element));
        }
        return ++size;
    }

    // Opens a gap of other's size at index and copies other's elements into it.
    void InsertArrayAt(const CArray& other, int index) {
        if (&other == this) {
            CArray copy(other);
            InsertArrayAt(copy, index);
            return;
        }
        if (other.size == 0) {
            return;
        }
        this->OpenGap(index, other.size);
        ArrayDetail::CopyRange(buffer + index, other.buffer, other.size);
        size += other.size;
    }

    // Destroys every element and frees the buffer.
    void FreeBuffer() {
        ArrayDetail::DestroyRange(buffer, size);
        ArrayDetail::FreeElements(buffer);
        buffer = nullptr;
        size = 0;
        capacity = 0;
    }
    void DeleteAll() { FreeBuffer(); }

    // Copies the elements in order into destination (nothing when it is this
    // array); its buffer is reallocated to exactly this size when too small.
    void CopyTo(CArray& destination) const {
        if (&destination == this) {
            return;
        }
        destination.Empty();
        if (destination.capacity < size) {
            destination.Reallocate(size);
        }
        ArrayDetail::CopyRange(destination.buffer, buffer, size);
        destination.size = size;
    }

    // Appends every element to destination and leaves this array empty.
    void MoveTo(CArray& destination) {
        if (&destination == this) {
            ArraySelfMoveError();
            return;
        }
        destination.Grow(destination.size + size);
        ArrayDetail::RelocateRange(destination.buffer + destination.size, buffer, size);
        destination.size += size;
        size = 0;
    }

    // Reallocates to exactly n elements (elements beyond n are destroyed);
    // n <= 0 frees the buffer.
    void SetBufferSize(int n) {
        if (n <= 0) {
            FreeBuffer();
            return;
        }
        if (n < size) {
            this->DeleteAt(n, size - n);
        }
        Reallocate(n);
    }

    void Swap(CArray& other) noexcept {
        std::swap(size, other.size);
        std::swap(buffer, other.buffer);
        std::swap(capacity, other.capacity);
    }

protected:
    void Reallocate(int newCapacity) {
        T* newBuffer = ArrayDetail::AllocateElements<T>(newCapacity);
        ArrayDetail::RelocateRange(newBuffer, buffer, size);
        ArrayDetail::FreeElements(buffer);
        buffer = newBuffer;
        capacity = newCapacity;
    }

    int size = 0;
    T* buffer = nullptr;
    int capacity = 0;
};

// An array of pointers that owns the objects: removing an element deletes it.
template <class T>
class CPointerArray : public CArray<T*> {
    using Base = CArray<T*>;

public:
    CPointerArray() = default;
    CPointerArray(const CPointerArray&) = delete;
    CPointerArray& operator=(const CPointerArray&) = delete;
    CPointerArray(CPointerArray&& other) noexcept : Base(std::move(other)) {}
    CPointerArray& operator=(CPointerArray&& other) noexcept {
        if (this != &other) {
            DeleteAll();
            Base::Swap(other);
        }
        return *this;
    }
    ~CPointerArray() { DeleteAll(); }

    // Deletes the objects of the range and closes the gap. The range must lie
    // within the array: 0 <= index <= size, count >= 0, index + count <= size.
    void DeleteAt(int index, int count = 1) {
        if (index < 0 || index > this->size) {
            PointerArrayRangeError(447);
            return;
        }
        if (count < 0) {
            PointerArrayRangeError(448);
            return;
        }
        if (index + count > this->size) {
            PointerArrayRangeError(449);
            return;
        }
        for (int i = index; i < index + count; i++) {
            T* object = this->buffer[i];
            this->buffer[i] = nullptr;
            delete object;
        }
        ArrayDetail::RelocateRange(this->buffer + index, this->buffer + index + count, this->size - index - count);
        this->size -= count;
    }

    // Deletes every object and frees the buffer.
    void DeleteAll() {
        DeleteAt(0, this->size);
        Base::FreeBuffer();
    }
    void FreeBuffer() { DeleteAll(); }

    // Shrinking deletes the objects of the tail; growing adds null pointers.
    void SetSize(int n) {
        if (n >= 0 && n < this->size) {
            DeleteAt(n, this->size - n);
        } else {
            Base::SetSize(n);
        }
    }

    // Deletes every object; the buffer is kept.
    void Empty() { DeleteAt(0, this->size); }

    // Appends every pointer to destination (grown once to the summed size) and
    // leaves this array empty; ownership moves with the elements.
    void MoveTo(CPointerArray& destination) { Base::MoveTo(destination); }

private:
    using Base::CopyTo;
    using Base::InsertArrayAt;
};

// An array whose first N elements live inside the array object; the buffer
// moves to the heap when the array outgrows it and back when its capacity is
// set to N or less. The least growth step is N.
template <class T, int N>
class CInlineBufferArray : public ArrayDetail::CArrayOperations<CInlineBufferArray<T, N>, T, N> {
    static_assert(N > 0, "an inline buffer holds at least one element");
    using Operations = ArrayDetail::CArrayOperations<CInlineBufferArray<T, N>, T, N>;
    friend Operations;

public:
    using ElementType = T;

    CInlineBufferArray() = default;
    CInlineBufferArray(const CInlineBufferArray& other) { CopyFrom(other); }
    CInlineBufferArray(CInlineBufferArray&& other) noexcept { TakeFrom(other); }
    ~CInlineBufferArray() { FreeBuffer(); }
    CInlineBufferArray& operator=(const CInlineBufferArray& other) {
        if (this != &other) {
            this->Empty();
            CopyFrom(other);
        }
        return *this;
    }
    CInlineBufferArray& operator=(CInlineBufferArray&& other) noexcept {
        if (this != &other) {
            FreeBuffer();
            TakeFrom(other);
        }
        return *this;
    }

    bool IsInline() const { return buffer == InlineStorage(); }

    // Destroys every element and returns to the inline storage.
    void FreeBuffer() {
        ArrayDetail::DestroyRange(buffer, size);
        size = 0;
        if (!IsInline()) {
            ArrayDetail::FreeElements(buffer);
            buffer = InlineStorage();
            capacity = N;
        }
    }

    // n <= N moves the elements back into the inline storage and frees the
    // heap buffer; otherwise the elements move to a heap buffer of exactly n.
    // Elements beyond the new capacity are destroyed.
    void SetBufferSize(int n) {
        int target = n <= N ? N : n;
        if (size > target) {
            this->DeleteAt(target, size - target);
        }
        if (n <= N) {
            if (IsInline()) {
                return;
            }
            T* old = buffer;
            ArrayDetail::RelocateRange(InlineStorage(), old, size);
            ArrayDetail::FreeElements(old);
            buffer = InlineStorage();
            capacity = N;
            return;
        }
        Reallocate(n);
    }

    void CopyTo(CInlineBufferArray& destination) const {
        if (&destination != this) {
            destination = *this;
        }
    }

private:
    T* InlineStorage() { return reinterpret_cast<T*>(storage); }
    const T* InlineStorage() const { return reinterpret_cast<const T*>(storage); }

    void Reallocate(int newCapacity) {
        T* newBuffer = ArrayDetail::AllocateElements<T>(newCapacity);
        ArrayDetail::RelocateRange(newBuffer, buffer, size);
        if (!IsInline()) {
            ArrayDetail::FreeElements(buffer);
        }
        buffer = newBuffer;
        capacity = newCapacity;
    }

    void CopyFrom(const CInlineBufferArray& other) {
        if (capacity < other.size) {
            Reallocate(other.size);
        }
        ArrayDetail::CopyRange(buffer, other.buffer, other.size);
        size = other.size;
    }

    void TakeFrom(CInlineBufferArray& other) {
        if (other.IsInline()) {
            ArrayDetail::RelocateRange(InlineStorage(), other.buffer, other.size);
            buffer = InlineStorage();
            capacity = N;
        } else {
            buffer = other.buffer;
            capacity = other.capacity;
            other.buffer = other.InlineStorage();
            other.capacity = N;
        }
        size = other.size;
        other.size = 0;
    }

    alignas(T) unsigned char storage[sizeof(T) * N];
    T* buffer = InlineStorage();
    int size = 0;
    int capacity = N;
};

} // namespace OxObj
