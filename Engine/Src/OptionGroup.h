// One group of batch options: an attribute word and seven values.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Engine/Batch.h"

namespace Engine {

// Plain storage: no setter checks a range or touches another value or the attributes.
class COptionGroup : public CBinaryAttributesImpl<IBatchOptionGroup>, public OxObj::CObject {
public:
    // The interface counts from 1 and the array from 0, so value N is values[N - 1]: value 7 is
    // values[6], the last element.
    int GetValue1() const override { return values[0]; }
    void SetValue1(int value) override { values[0] = value; }
    int GetValue2() const override { return values[1]; }
    void SetValue2(int value) override { values[1] = value; }
    int GetValue3() const override { return values[2]; }
    void SetValue3(int value) override { values[2] = value; }
    int GetValue4() const override { return values[3]; }
    void SetValue4(int value) override { values[3] = value; }
    int GetValue5() const override { return values[4]; }
    void SetValue5(int value) override { values[4] = value; }
    int GetValue6() const override { return values[5]; }
    void SetValue6(int value) override { values[5] = value; }
    int GetValue7() const override { return values[6]; }
    void SetValue7(int value) override { values[6] = value; }

private:
    // The empty braces zero the whole array, so a new group reads 0 for a value until it is set.
    int values[7] = {};
};

} // namespace Engine
