// Windows as drop targets of drag and drop: what a drop offers, read from
// Qt's drag data, and the target that a window registers. Files and folders
// come as file addresses (the file-drop format); another program's virtual
// files come as the registered formats "FileGroupDescriptorW" or
// "FileGroupDescriptor" (the descriptors) and "FileContents" (the contents of
// file i), each as the drag data of the type DropFormatMimeType gives.
#pragma once

#include "Tesk/WinUser.h"

#include <memory>
#include <string>
#include <vector>

class QMimeData;

namespace Tesk {

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;

// The drag-data type of a registered clipboard format; for "FileContents"
// the index selects the file (index 0 has no index in the type).
std::string DropFormatMimeType(const std::u16string& formatName, int index = 0);

class CDropData {
public:
    explicit CDropData(const QMimeData* data) : m_data(data) {}

    // Whether the drop offers files or folders of this machine.
    bool HasFileDrop() const;
    // Their paths in the order of the drop.
    std::vector<std::u16string> GetDroppedPaths() const;
    bool HasFormat(const std::u16string& formatName, int index = 0) const;
    // The bytes of a format; false when the drop does not offer it.
    bool GetData(const std::u16string& formatName, int index, std::string& bytes) const;

private:
    const QMimeData* m_data;
};

// A window's drop target. The operations are called on the window's thread
// while a drag is over the registered window.
class COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Makes the window accept drags; false for a window that is not there.
    bool Register(HWND window);
    void Revoke();
    HWND GetWindow() const { return m_window; }

    // The effect a drop would have (DROPEFFECT_COPY to take it, DROPEFFECT_NONE to refuse).
    virtual DWORD OnDragEnter(const CDropData& data, DWORD keyState, POINT point);
    virtual DWORD OnDragOver(const CDropData& data, DWORD keyState, POINT point);
    // Takes the drop; true when it was taken.
    virtual bool OnDrop(const CDropData& data, DWORD dropEffect, POINT point);

private:
    class CFilter;
    std::unique_ptr<CFilter> m_filter;
    HWND m_window = nullptr;
};

// Whether the window is minimised.
bool IsWindowMinimized(HWND window);

} // namespace Tesk
