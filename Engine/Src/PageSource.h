// Where a batch page comes from: the kind of source, its file, the page index
// in it and the password the file was opened with.
#pragma once

#include "Engine/Batch.h"

namespace Engine {

class CPageSource : public IBatchPageSource, public OxObj::CObject {
public:
    CPageSource(int kind_, const OxObj::CUnicodeString& path_, int index_,
                const OxObj::CString& password_ = OxObj::CString())
        : kind(kind_), path(path_), index(index_), password(password_) {}
    OxObj::CString GetPassword() const override { return password; }
    ENGINE_RESERVED_BODY(1)
    ENGINE_RESERVED_BODY(2)
    int GetKind() const override { return kind; }
    OxObj::CUnicodeString GetPath() const override { return path; }
    int GetIndex() const override { return index; }

private:
    int kind;
    OxObj::CUnicodeString path;
    int index;
    OxObj::CString password;
};

} // namespace Engine
