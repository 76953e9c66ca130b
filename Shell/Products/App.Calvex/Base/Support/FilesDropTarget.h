// A window's drop target for files: files and folders from the file manager
// (folders searched recursively for the extensions the window accepts) and
// virtual files that another program offers only as contents (mail
// attachments), copied first into a private temporary folder. The drop only
// collects the paths; the window receives them a moment later from a
// one-shot timer, so that the drag returns to its source at once. Copies of
// virtual files live until the hand-over of the next drop (or the end of the
// target), so the window can read them after OnFilesDropped.
#pragma once

#include <string>

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/DropTarget.h"

class CFilesDropTarget : public Tesk::COleDropTarget {
public:
    // Becomes the current drop target (the last one made wins).
    CFilesDropTarget();
    ~CFilesDropTarget() override;

    DWORD OnDragEnter(const Tesk::CDropData& data, DWORD keyState, POINT point) override;
    bool OnDrop(const Tesk::CDropData& data, DWORD dropEffect, POINT point) override;

    // Supplied by the window: the extensions (without dot) that folder
    // searches collect, and the paths of one drop.
    virtual void GetDropExtensions(OxObj::CArray<OxObj::CUnicodeString>& extensions) = 0;
    virtual void OnFilesDropped(const OxObj::CArray<OxObj::CUnicodeString>& paths) = 0;

    // The name a virtual file is copied under: the last component of the
    // name its source gave, empty when that is empty, "." or "..".
    static OxObj::CUnicodeString SafeVirtualFileName(const OxObj::CUnicodeString& name);

private:
    bool Accepts(const Tesk::CDropData& data) const;
    bool CollectFileDrop(const Tesk::CDropData& data);
    bool CollectVirtualFiles(const Tesk::CDropData& data);
    void SearchFolder(const std::string& folder, const OxObj::CArray<OxObj::CUnicodeString>& extensions);
    bool CopyVirtualFile(const OxObj::CUnicodeString& name, const std::string& contents);
    void ResetLists();
    void DeleteTemporaryFiles();
    void HandOver();
    static void TimerProcedure(HWND window, UINT message, UINT_PTR id, DWORD tickCount);

    OxObj::CArray<OxObj::CUnicodeString> files;
    OxObj::CArray<OxObj::CUnicodeString> folders;
    OxObj::CArray<OxObj::CUnicodeString> virtualFiles;
    OxObj::CArray<OxObj::CUnicodeString> temporaryFilesToDelete;
    // Made (mode 0700) for the first virtual file; removed with the target.
    std::string privateFolder;
};
