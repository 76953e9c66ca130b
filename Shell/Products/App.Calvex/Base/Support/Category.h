// One command category of a command-bar family: its name, its commands with
// their texts, and the three image lists of their pictures (normal, disabled
// and low-colour), read from a category resource.
#pragma once

#include <memory>
#include <vector>

#include "OxObj/UnicodeString.h"
#include "Base/Support/ResourceSource.h"
#include "Tesk/ImageList.h"

// One command of a category: its identifier, flags, the index of its picture
// in the category's image lists and the three parts of its string.
class CCommand {
public:
    // Bits of the flags, all clear when a command is read.
    static constexpr int FlagControl = 0x1;
    static constexpr int FlagNotOnToolbar = 0x2;
    static constexpr int FlagHidden = 0x4;

    CCommand(int id, int imageIndex);

    int GetId() const { return id; }
    int GetFlags() const { return flags; }
    void SetFlags(int newFlags) { flags = newFlags; }
    int GetImageIndex() const { return imageIndex; }
    const OxObj::CUnicodeString& GetCaption() const { return caption; }
    const OxObj::CUnicodeString& GetTooltip() const { return tooltip; }
    const OxObj::CUnicodeString& GetDescription() const { return description; }

private:
    int id = 0;
    int flags = 0;
    int imageIndex = 0;
    OxObj::CUnicodeString caption;
    OxObj::CUnicodeString tooltip;
    OxObj::CUnicodeString description;
};

class CCategory {
public:
    // A category of that resource name, not read yet; a null name is an
    // internal error.
    explicit CCategory(const CResourceName& resourceName);
    ~CCategory();
    CCategory(const CCategory&) = delete;
    CCategory& operator=(const CCategory&) = delete;

    // Reads the category, its command lists and its pictures. Missing or
    // malformed data, a strip whose width is not a multiple of the number of
    // commands, and a mask of another size than its picture strip are
    // internal errors.
    void Load(const IResourceSource& source = ResourceModules());

    const CResourceName& GetResourceName() const { return resourceName; }
    const OxObj::CUnicodeString& GetName() const { return name; }
    int GetCommandCount() const { return static_cast<int>(commands.size()); }
    const CCommand& GetCommand(int index) const;
    CCommand& GetCommand(int index);

    // The pictures in command order; the disabled list is null when the
    // category has no disabled pictures.
    HIMAGELIST GetNormalImageList() const { return normalImages; }
    HIMAGELIST GetDisabledImageList() const { return disabledImages; }
    HIMAGELIST GetLowColourImageList() const { return lowColourImages; }

private:
    void ReadCommands(const CResourceName& listName, const IResourceSource& source);

    CResourceName resourceName;
    OxObj::CUnicodeString name;
    std::vector<std::unique_ptr<CCommand>> commands;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST disabledImages = nullptr;
    HIMAGELIST lowColourImages = nullptr;
};
