#pragma once

// The library's counted arrays that the host reads (text lines, separators,
// drop capitals, texture regions): one reference per element.

#include "Host/Recognition.h"
#include "OxObj/Array.h"
#include "OxObj/Object.h"

template <class T>
class CIArrayImpl : public IArray<T> {
public:
    int GetCount() const override { return items.Size(); }
    // The element at index; an index outside 0..count-1 answers null (the host
    // reads these arrays without a bounds test of its own).
    T* GetItem(int index) override { return index >= 0 && index < items.Size() ? items[index].Get() : nullptr; }

    void Add(T* item) { items.Add(OxObj::CPtr<T>(item)); }
    void RemoveAt(int index) { items.DeleteAt(index); }
    T* At(int index) const { return items[index].Get(); }

private:
    OxObj::CArray<OxObj::CPtr<T>> items;
};
