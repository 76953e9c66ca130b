#pragma once

// Word-like image objects (simple objects of kinds 2 and 3): letters, word parts and
// other connected-component objects, with the class word the classifiers write and
// the two qualities read from it.

#include <cstddef>
#include <typeinfo>

#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/ImageObjectClassBits.h"
#include "OxObj/List.h"

// Base of the word-like kinds: the letter quality, the bit-15 quality and the bounds.
class CWordImageObject : public CImageObject {
public:
    virtual CQuality GetLetterQuality() const = 0;
    virtual CQuality GetBit15Quality() const = 0;
    // -1: no bound.
    virtual int GetBottomBound() const { return -1; }
    virtual int GetTopBound() const { return -1; }

protected:
    explicit CWordImageObject(int kind) : CImageObject(kind) {}
};

// Kind 2. Simple objects are the most numerous of a page: they come from the block
// pool the analysis session installs for them.
class CSimpleImageObject : public CWordImageObject, public OxObj::CBlockAllocated<CSimpleImageObject> {
public:
    using OxObj::CBlockAllocated<CSimpleImageObject>::operator new;
    using OxObj::CBlockAllocated<CSimpleImageObject>::operator delete;

    CSimpleImageObject() : CWordImageObject(IOK_Simple) {}

    // A new object whose only component is the node's record (shared: the list keeps
    // its own reference until it is emptied), with the record's rectangle and
    // statistics.
    static CSimpleImageObject* CreateFromComponents(const CConnectedComponentList::CNode& node);
    // The same as a non-rectangular simple object (kind 3) whose region is the record's rectangle.
    static CSimpleImageObject* CreateNonRectangularFromComponent(const CConnectedComponentList::CNode& node);

    CImageObjectClassBits ClassBits() const { return classBits; }
    // Write access to the class word; both cached qualities are recomputed on next use.
    CImageObjectClassBits& ClassBitsForUpdate();
    const CComponentStatistics& Statistics() const { return statistics; }
    void SetStatistics(const CComponentStatistics& newStatistics) { statistics = newStatistics; }
    // The components the object is made of.
    CConnectedComponentList& Components() { return components; }
    const CConnectedComponentList& Components() const { return components; }

    // From the class word, first match wins: level 3 wide the maximum, level 2 level
    // 512, bits 14, 8 or 11 level 341, bit 7 level 256, otherwise the minimum; cached.
    CQuality GetLetterQuality() const override;
    // The maximum when bit 15 is set, else the minimum; cached.
    CQuality GetBit15Quality() const override;

    CImageObject* Clone(bool transpose) const override;
    // Unites rectangles and flags, combines class words, merges statistics and takes
    // over the other's components.
    void AbsorbAndDelete(CImageObject* other) override;

protected:
    explicit CSimpleImageObject(int kind) : CWordImageObject(kind) {}
    // Copies the simple-object data into a new object (transposed: class word cleared,
    // run counts swapped, components copied transposed).
    void CopySimpleDataTo(CSimpleImageObject& target, bool transpose) const;

private:
    CImageObjectClassBits classBits;
    CComponentStatistics statistics;
    CConnectedComponentList components;
    mutable CQuality letterQuality;
    mutable CQuality bit15Quality;
    mutable bool letterQualityComputed = false;
    mutable bool bit15QualityComputed = false;
};

// Kind 3: a simple object whose shape is its region. Larger than the pool's blocks,
// it comes from the ordinary heap.
class CNonRectangularSimpleImageObject : public CRegionShapedImageObject<CSimpleImageObject> {
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* block) { ::operator delete(block); }

    CNonRectangularSimpleImageObject() : CRegionShapedImageObject(IOK_NonRectangularSimple) {}

    CImageObject* Clone(bool transpose) const override;
    // As a simple object, and the region takes in the other's shape.
    void AbsorbAndDelete(CImageObject* other) override;
};

// The object as a word-like object, or null: what a dynamic_cast answers. The simple
// objects of kinds 2 and 3 (nearly every object a line or table stage looks at) are
// recognised by their exact type first; the cast itself compares class names across
// the modules, which took a tenth of the layout of a dense page.
inline const CWordImageObject* AsWordObject(const CImageObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    const std::type_info& type = typeid(*object);
    if (type == typeid(CSimpleImageObject)) {
        return static_cast<const CSimpleImageObject*>(object);
    }
    if (type == typeid(CNonRectangularSimpleImageObject)) {
        return static_cast<const CNonRectangularSimpleImageObject*>(object);
    }
    return dynamic_cast<const CWordImageObject*>(object);
}
