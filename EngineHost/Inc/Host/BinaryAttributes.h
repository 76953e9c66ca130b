// The attribute word that host and library objects carry for each other.
//
// Slot numbering used by every header of this folder: the slots of an
// interface are the positions of its pure virtual functions in declaration
// order, counted from 0 after the two slots of OxObj::IObject (Serialize and
// the destructor). An interface derived from IBinaryAttributes or from
// another host interface continues the count of its base.
#pragma once

#include "OxObj/Object.h"
#include "Win/Types.h"

class IBinaryAttributes : public virtual OxObj::IObject {
public:
    // slot 0: the attribute word.
    virtual DWORD GetAttributes() const = 0;
    // slot 1: word = (word AND NOT clear) OR set; returns the new word.
    virtual DWORD ModifyAttributes(DWORD clear, DWORD set) = 0;

    bool HasAttributes(DWORD bits) const { return (GetAttributes() & bits) == bits; }
};

// The usual implementation of the attribute word.
template <class Base>
class CBinaryAttributesImpl : public Base {
public:
    DWORD GetAttributes() const override { return attributes; }
    DWORD ModifyAttributes(DWORD clear, DWORD set) override {
        attributes = (attributes & ~clear) | set;
        return attributes;
    }

protected:
    DWORD attributes = 0;
};
