// Where a batch page comes from: the kind of source, its file and the page index in it.
#pragma once

#include "Engine/Batch.h"

namespace Engine {

class CPageSource : public IBatchPageSource, public OxObj::CObject {
public:
    CPageSource(int kind_, const OxObj::CUnicodeString& path_, int index_) : kind(kind_), path(path_), index(index_) {}
    ENGINE_RESERVED_BODY(0)
    ENGINE_RESERVED_BODY(1)
    ENGINE_RESERVED_BODY(2)
    int GetKind() const override { return kind; }
    OxObj::CUnicodeString GetPath() const override { return path; }
    int GetIndex() const override { return index; }

private:
    int kind;
    OxObj::CUnicodeString path;
    int index;
};

} // namespace Engine
