#pragma once

// The growing loop shared by the builders of composite objects: seeds taken in list
// order absorb their neighbours forwards and backwards for as long as the derived
// builder's range and merge tests allow. The composite objects are the elements left
// in the list.

#include "OxObj/List.h"

template <class T>
class CAbstractObjectBuilder {
public:
    virtual ~CAbstractObjectBuilder() = default;

    // Runs the loop over the whole list.
    virtual void Build();
    // True when the element may start a composite object.
    virtual bool IsSeed(const T* element) const = 0;
    // Tries to absorb the element into the seed; may replace the seed by the merged
    // object and may remove the element from the list, but no other element.
    virtual bool TryMerge(T*& seed, T* element) = 0;
    // False when the forward scan must stop at this element.
    virtual bool IsInForwardRange(const T* seed, const T* element) const = 0;
    // False when the backward scan must stop at this element.
    virtual bool IsInBackwardRange(const T* seed, const T* element) const = 0;

    // One pass after (before) the seed; true when at least one element merged.
    bool MergeForward(T*& seed);
    bool MergeBackward(T*& seed);

protected:
    explicit CAbstractObjectBuilder(OxObj::CList<T>& list) : list(list) {}
    OxObj::CList<T>& List() { return list; }
    const OxObj::CList<T>& List() const { return list; }

private:
    OxObj::CList<T>& list;
};

template <class T>
void CAbstractObjectBuilder<T>::Build() {
    T* element = list.First();
    while (element != nullptr) {
        if (IsSeed(element)) {
            while (MergeForward(element) || MergeBackward(element)) {
            }
        }
        element = OxObj::CList<T>::Next(element);
    }
}

template <class T>
bool CAbstractObjectBuilder<T>::MergeForward(T*& seed) {
    bool merged = false;
    T* element = OxObj::CList<T>::Next(seed);
    while (element != nullptr) {
        if (!IsInForwardRange(seed, element)) {
            break;
        }
        T* following = OxObj::CList<T>::Next(element);
        if (element != seed && TryMerge(seed, element)) {
            merged = true;
        }
        element = following;
    }
    return merged;
}

template <class T>
bool CAbstractObjectBuilder<T>::MergeBackward(T*& seed) {
    bool merged = false;
    T* element = OxObj::CList<T>::Prev(seed);
    while (element != nullptr) {
        if (!IsInBackwardRange(seed, element)) {
            break;
        }
        T* preceding = OxObj::CList<T>::Prev(element);
        if (element != seed && TryMerge(seed, element)) {
            merged = true;
        }
        element = preceding;
    }
    return merged;
}
