// The slot number written beside each operation of the host interface set
// and of the engine's interfaces is its position: the count of pure virtual
// functions (and reserved slots) declared before it in the class, after those
// of its base interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Host/HostInterfaces.h"

namespace {

// Operations and writtenSlots run in parallel: the entry at index i of each belongs to the same
// declaration, so both must grow together. The base is the bare name without its namespace, and is
// empty when the class names no base.
struct CInterface {
    std::string base;
    std::vector<std::string> operations; // declaration lines of the pure virtual functions
    std::vector<int> writtenSlots;       // -1 where no slot is written
};

// Reads the classes of one header: their base, their pure virtual functions
// and the slot written on the declaration or in the comment just above it.
void ReadHeader(const std::filesystem::path& path, std::map<std::string, CInterface>& interfaces) {
    // The header is read as text, line by line, so the result depends on how the declarations are
    // laid out. A file that cannot be opened yields no lines and reports nothing; the tests' lower
    // limits on the counts guard against headers that were not read.
    std::ifstream file(path);
    // Group 1 is the class and group 2 its first base with the namespaces stripped: "class IA :
    // public virtual N::IB" gives IA and IB. The match is tied to the start of the line, so an
    // indented class inside another is not taken for an interface, and a template prefix must
    // stand on the same line as the class.
    const std::regex classStart(
            R"(^(?:template<[^>]*>\s*)?class (\w+)(?:\s*:\s*public (?:virtual )?(?:\w+::)*(\w+))?)");
    // What counts as a slot: a declaration that starts with "virtual" and ends in "= 0;", or the
    // reserving macro. A virtual function that is not pure is neither counted nor checked.
    const std::regex pureVirtual(R"(^\s*virtual .*=\s*0;|^\s*ENGINE_RESERVED_SLOT\(\d+\))");
    const std::regex slot(R"(slot (\d+))");
    // A reserved slot carries its number in its own name, in group 1 for the function form and in
    // group 2 for the macro form.
    const std::regex reserved(R"(ReservedSlot(\d+)\(\)|ENGINE_RESERVED_SLOT\((\d+)\))");
    std::string line;
    std::string current;
    // The run of comment lines directly above the current line. Any other line, a blank one
    // included, empties it, so a slot number never carries over to a later declaration.
    std::vector<std::string> comments;
    while (std::getline(file, line)) {
        // A declaration may go on over several lines.
        if (std::regex_search(line, std::regex(R"(^\s*virtual )")) && line.find(';') == std::string::npos) {
            std::string more;
            // The semicolon is tested before the next line is fetched, so nothing past the end of
            // the declaration is consumed. The pieces become one string because the pure virtual
            // pattern needs "virtual" and "= 0;" together, and a slot number in a comment behind
            // the last piece is then found as well.
            while (line.find(';') == std::string::npos && std::getline(file, more)) {
                line += " " + more;
            }
        }
        std::smatch match;
        if (std::regex_search(line, match, classStart)) {
            // "class X : public Y {};" declares an interface with no operations of its own.
            const bool emptyBody = line.find("{};") != std::string::npos;
            // A semicolon without an empty body marks a forward declaration such as "class IA;".
            // It must not set the base, since that would overwrite a known base with an empty
            // name.
            if (line.find(';') == std::string::npos || emptyBody) {
                // The map's key is the bare class name, and operations are appended to whatever
                // the entry already holds. Class names therefore have to be unique among all
                // headers read into one map.
                interfaces[match[1]].base = match[2];
                // An interface with an empty body is closed on its own line, so no class stays
                // open and the lines after it add nothing to it. It still needs its entry, because
                // SlotCount goes through it to reach the slots of its base.
                current = emptyBody ? std::string() : std::string(match[1]);
                comments.clear();
                continue;
            }
        }
        // Only a closing brace in the first column ends the class; the indented end of a nested
        // type leaves it open.
        if (line.rfind("};", 0) == 0) {
            current.clear();
            continue;
        }
        const bool isComment = std::regex_search(line, std::regex(R"(^\s*//)"));
        if (isComment) {
            comments.push_back(line);
            continue;
        }
        if (!current.empty() && std::regex_search(line, pureVirtual)) {
            // Positions start at 0, so -1 can never equal one: a declaration without a written
            // slot fails the order tests instead of being skipped.
            int written = -1;
            std::smatch found;
            // The number on the declaration itself goes first, then the one in a reserved slot's
            // name, and only then the comments above.
            if (std::regex_search(line, found, slot)) {
                written = std::stoi(found[1]);
            } else if (std::regex_search(line, found, reserved)) {
                written = std::stoi(found[1].matched ? found[1] : found[2]);
            } else {
                // There is no break, so when several comment lines name a slot the one nearest the
                // declaration wins.
                for (const std::string& comment : comments) {
                    if (std::regex_search(comment, found, slot)) {
                        written = std::stoi(found[1]);
                    }
                }
            }
            interfaces[current].operations.push_back(line);
            interfaces[current].writtenSlots.push_back(written);
        }
        comments.clear();
    }
}

// Folders are not searched in depth, and the order of the entries is unspecified, so a derived
// interface may be read before its base. Count slots only after all folders needed are read. A
// missing folder throws.
void ReadHeaders(const char* folder, std::map<std::string, CInterface>& interfaces) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ReadHeader(entry.path(), interfaces);
    }
}

// Adds up the operations of the named interface and of its chain of bases, which is also the first
// slot free for an interface derived from it. With 3 operations in a base and 4 in the interface
// itself the result is 7. An empty name, from a class without a base, is not in the map and ends
// the recursion with 0.
int SlotCount(const std::map<std::string, CInterface>& interfaces, const std::string& name) {
    auto found = interfaces.find(name);
    if (found == interfaces.end()) {
        return 0; // OxObj::IObject: its own two slots are not counted
    }
    return SlotCount(interfaces, found->second.base) + static_cast<int>(found->second.operations.size());
}

TEST(HostHeaders, WrittenSlotsAreTheDeclarationOrder) {
    std::map<std::string, CInterface> interfaces;
    for (const auto& entry : std::filesystem::directory_iterator(ENGINE_HOST_HEADER_DIR)) {
        ReadHeader(entry.path(), interfaces);
    }
    // Without this limit a wrong folder or a pattern that no longer matches would leave the loop
    // with nothing to compare, and the test would pass.
    ASSERT_GT(interfaces.size(), 60u);
    int checked = 0;
    for (const auto& [name, interface] : interfaces) {
        // The base's operations come first in the table. If they number 3, the interface's own
        // operations must be marked 3, 4, 5 and so on.
        const int first = SlotCount(interfaces, interface.base);
        for (size_t i = 0; i < interface.operations.size(); i++) {
            EXPECT_EQ(interface.writtenSlots[i], first + static_cast<int>(i))
                    << name << ": " << interface.operations[i];
            checked++;
        }
    }
    // Finding the classes is not enough: this fails if the classes are recognised but their
    // operations are not.
    EXPECT_GT(checked, 300);
}

// The same for the engine's own interfaces (whose bases may be host interfaces).
TEST(EngineHeaders, WrittenSlotsAreTheDeclarationOrder) {
    // The two sets are kept in separate maps so that the loop checks the engine's interfaces
    // alone, while the host's serve only to count the slots of bases.
    std::map<std::string, CInterface> host;
    ReadHeaders(ENGINE_HOST_HEADER_DIR, host);
    std::map<std::string, CInterface> engine;
    ReadHeaders(ENGINE_HEADER_DIR, engine);
    ASSERT_GT(engine.size(), 20u);
    std::map<std::string, CInterface> all = host;
    // Insert keeps an entry that is already there, so for a name found in both sets the host's
    // interface is the one counted as a base.
    all.insert(engine.begin(), engine.end());
    int checked = 0;
    for (const auto& [name, interface] : engine) {
        const int first = SlotCount(all, interface.base);
        for (size_t i = 0; i < interface.operations.size(); i++) {
            EXPECT_EQ(interface.writtenSlots[i], first + static_cast<int>(i))
                    << name << ": " << interface.operations[i];
            checked++;
        }
    }
    EXPECT_GT(checked, 200);
}

// An operation that must stay at a given place. The slot is counted from the start of the whole
// interface, including the operations of its bases.
struct CFixedSlot {
    const char* interface;
    int slot;
    const char* operation;
};

// The order tests still pass when an operation is inserted and all the written numbers are moved
// along with it. The literal slots here do not move, so such a change fails. A failed ASSERT
// leaves this function, and the remaining cases of the list are then not checked.
void ExpectFixedSlots(const std::map<std::string, CInterface>& interfaces, const std::vector<CFixedSlot>& cases) {
    for (const CFixedSlot& c : cases) {
        auto found = interfaces.find(c.interface);
        ASSERT_NE(found, interfaces.end()) << c.interface;
        // Turns the slot into an index among the interface's own operations: if its bases hold 2,
        // slot 30 is index 28.
        const int index = c.slot - SlotCount(interfaces, found->second.base);
        // A negative index means the slot belongs to a base, so a case has to name the interface
        // that declares the operation itself. Both limits must be tested before the list is
        // indexed below.
        ASSERT_GE(index, 0) << c.interface;
        ASSERT_LT(index, static_cast<int>(found->second.operations.size())) << c.interface;
        // The space before and the parenthesis after the name make it match whole: "SetRect" is
        // not found in "SetRects(", nor "GetImage" in "GetColorImage(". The declaration must
        // therefore have a space directly before the function's name.
        EXPECT_NE(found->second.operations[index].find(std::string(" ") + c.operation + "("), std::string::npos)
                << c.interface << " slot " << c.slot << ": " << found->second.operations[index];
    }
}

// The slots the layout library's calls fix.
TEST(HostHeaders, FixedSlotsOfTheLibrarysCalls) {
    std::map<std::string, CInterface> interfaces;
    ReadHeaders(ENGINE_HOST_HEADER_DIR, interfaces);
    // When a case fails, the caller's side of the call is fixed: it is the header's order that has
    // to return to these numbers.
    const std::vector<CFixedSlot> cases = {
            {"IRegion", 2, "SetRects"},
            {"IRegion", 3, "SetRect"},
            {"IRegion", 6, "GetRects"},
            {"IRegion", 30, "IsEmpty"},
            {"IRegion", 32, "GetBoundingRect"},
            {"IRegion", 34, "IntersectsRect"},
            {"IImageDocument", 4, "GetColorImage"},
            {"IImageDocument", 6, "GetImage"},
            {"IImageDocument", 10, "GetSkew"},
            {"IImageDocument", 11, "GetTransformations"},
            {"IImageDocument", 20, "RegionToSource"},
            {"IImageDocument", 25, "PointFromSource"},
            {"IImageDocument", 26, "GetBorderRegion"},
            {"IImageServices", 8, "CreateBWDocument"},
            {"IImageServices", 19, "GetWriterSource"},
            {"IImageServices", 36, "ReadImage"},
            {"IImageModification", 0, "GetRegionPart"},
            {"IImageModification", 2, "SetFill"},
            {"IImageModification", 9, "SetScale"},
            {"IImageFormatServices", 2, "GetFormats"},
            {"IImageFormatRegistry", 2, "GetFormat"},
            {"IImageFormat", 7, "IsFileOfFormat"},
            {"IModificationRegion", 0, "SetRegion"},
            {"IModificationRegion", 3, "SetRect"},
            {"ICreateDocumentMode", 3, "SetRotation"},
            {"ICreateDocumentMode", 10, "SetFill"},
            {"ICreateDocumentMode", 11, "GetRepaintList"},
            {"IRepaintList", 2, "Add"},
            {"IImageInfo", 2, "GetWidth"},
            {"IImageInfo", 3, "GetHeight"},
            {"IImageInfo", 5, "GetVerticalResolution"},
            {"IImage", 0, "GetInfo"},
            {"IImage", 2, "GetReader"},
            {"IImage", 3, "GetWriter"},
            {"IRLEImageReader", 1, "GetRow"},
            {"IRLEImageWriter", 3, "CommitRow"},
            {"ITextureRegionDescription", 4, "GetRegion"},
            {"ITextureRegionDescription", 9, "SetThirdMeasure"},
            {"IBlockPreprocessingParams", 2, "GetRotation"},
            {"IBlockPreprocessingParams", 4, "GetImageMode"},
            {"IBlockPreprocessingParams", 7, "SetInversion"},
            {"IBlockPreprocessingParams", 10, "GetSecondRepaintValue"},
            {"IPageProcessingParams", 3, "GetBarcodeParameters"},
            {"IPageLayout", 2, "GetBlocks"},
            {"IPageLayout", 9, "GetSeparators"},
            {"ISeparatorCollection", 2, "Add"},
            {"ISeparatorCollection", 4, "RemoveAll"},
            {"ILayoutSeparator", 3, "SetOrientation"},
            {"ILayoutSeparator", 5, "SetDotted"},
            {"ILayoutSeparator", 7, "SetRect"},
            {"ILayoutSeparator", 9, "SetThickness"},
            {"ITableBoundaryLine", 4, "GetCellType"},
            {"ITableBoundaryLine", 5, "SetCellTypes"},
            {"IRecognizerBlock", 11, "GetRecognizedText"},
            {"IRecognizerBlock", 18, "PointFromPage"},
            {"ICheckmarkBlock", 9, "PassObject"},
            {"IEnhancementParams", 12, "GetRegion"},
    };
    ExpectFixedSlots(interfaces, cases);
}

// The slots the main program's calls fix.
TEST(EngineHeaders, FixedSlotsOfTheMainProgramsCalls) {
    // One map is enough here, since the cases pick interfaces by name, and bases from either
    // folder are found in it.
    std::map<std::string, CInterface> interfaces;
    ReadHeaders(ENGINE_HOST_HEADER_DIR, interfaces);
    ReadHeaders(ENGINE_HEADER_DIR, interfaces);
    ExpectFixedSlots(interfaces, {
                                         {"IBatch", 0, "GetPages"},
                                         {"IBatch", 1, "GetOptions"},
                                         {"IBatch", 5, "Bind"},
                                         {"IBatch", 9, "GetFolder"},
                                         {"IBatch", 10, "Close"},
                                         {"IBatch", 12, "GetLanguageDatabase"},
                                         {"IBatch", 17, "AddImages"},
                                         {"IBatch", 25, "SetLockedPages"},
                                         {"IBatch", 26, "Recognize"},
                                         {"IBatch", 28, "RecognizeForConversion"},
                                         {"IBatch", 34, "GetSynthesizer"},
                                         {"IBatch", 35, "ProcessPageImages"},
                                         {"IBatch", 36, "Export"},
                                         {"IBatch", 39, "HasPendingWork"},
                                         {"IBatch", 40, "FinishPendingWork"},
                                         {"IBatch", 50, "SetExportObject"},
                                         {"IBatch", 51, "HasBackgroundWork"},
                                         {"IBatch", 52, "OnIdle"},
                                         {"IBatchPages", 0, "GetCount"},
                                         {"IBatchPages", 1, "GetAt"},
                                         {"IBatchPages", 2, "Remove"},
                                         {"IBatchPage", 0, "GetOwner"},
                                         {"IBatchPage", 1, "IsDeleted"},
                                         {"IBatchPage", 3, "GetPageNumber"},
                                         {"IBatchPage", 5, "IsWorking"},
                                         {"IBatchPage", 9, "GetMarks"},
                                         {"IBatchPage", 17, "GetSource"},
                                         {"IBatchPage", 27, "GetPageImage"},
                                         {"IBatchPage", 28, "GetLayoutPage"},
                                         {"IBatchPageImage", 13, "GetColorImage"},
                                         {"IBatchPageImage", 14, "GetImage"},
                                         {"IBatchPageSource", 3, "GetKind"},
                                         {"IBatchPageSource", 4, "GetPath"},
                                         {"IBatchPageSource", 5, "GetIndex"},
                                         {"IUndoable", 0, "SetUndoStack"},
                                         {"IUndoable", 1, "GetUndoStack"},
                                         {"IBinaryAttributes", 1, "ModifyAttributes"},
                                         {"IBatchOptions", 2, "GetLanguages"},
                                         {"IBatchOptions", 18, "GetImageOptions"},
                                         {"IBatchOptions", 19, "GetRecognitionOptions"},
                                         {"IBatchOptions", 20, "GetLayoutOptions"},
                                         {"IBatchOptions", 22, "GetExportOptions"},
                                         {"IBatchOptions", 24, "GetSynthesisOptions"},
                                         {"IBatchOptionGroup", 3, "SetValue1"},
                                         {"IBatchOptionGroup", 11, "SetValue5"},
                                         {"IBatchOptionGroup", 15, "SetValue7"},
                                         {"IBatchOptionsLanguage", 4, "IsValid"},
                                         {"ILanguageDatabase", 2, "GetLanguages"},
                                         {"IDatabaseLanguageList", 1, "GetAt"},
                                         {"IDatabaseLanguageList", 5, "Find"},
                                         {"IDatabaseLanguage", 3, "GetDisplayName"},
                                         {"IGenericNotifySource", 0, "Subscribe"},
                                         {"IGenericNotifySource", 1, "Unsubscribe"},
                                         {"IGenericNotifySink", 1, "OnChanged"},
                                         {"IBatchAddImagesCallback", 6, "RequestPassword"},
                                         {"IBatchAddImagesCallback", 7, "ChoosePages"},
                                         {"IBatchProcessCallback", 11, "RotateSourcePage"},
                                         {"IBatchExportCallback", 8, "Reserved8"},
                                         {"IDocumentSynthesizer", 0, "Synthesize"},
                                         {"IUserSession", 12, "Open"},
                                         {"IBatchSupport", 2, "CanAddFile"},
                                         {"IInstallSupport", 2, "Install"},
                                         {"IInstallSupport", 3, "Uninstall"},
                                         {"IPDFReader", 4, "Open"},
                                         {"IPDFPasswordCallback", 0, "GetPassword"},
                                         {"IPDFPasswordCallback", 1, "QueryPassword"},
                                 });
}

// The header set is usable from a translation unit that includes nothing else.
TEST(HostHeaders, ConstantsOfTheSet) {
    // The size covers padding too, so adding, removing or widening a member of the record shows up
    // here.
    EXPECT_EQ(sizeof(Image::CColorValue), 12u);
    EXPECT_EQ(Image::WhiteColorValue.ColorRef, 0x00FFFFFFu);
    // Darkness runs against the usual grey scale: white is 0 and black 255, while Light is 1 for
    // white and 0 for black.
    EXPECT_EQ(Image::WhiteColorValue.Darkness, 0);
    EXPECT_EQ(Image::WhiteColorValue.Light, 1);
    EXPECT_EQ(Image::BlackColorValue.Darkness, 255);
    EXPECT_EQ(Image::BlackColorValue.Light, 0);
    // Pure red: darkness 255 - (9798 * 255 >> 15) = 179, not light.
    EXPECT_EQ(Image::ColorValueFromColorRef(0x0000FF).Darkness, 179);
    // Red is the lowest byte of the colour number, so 0x0000FF is red and not blue.
    EXPECT_EQ(Image::ColorValueFromColorRef(0x0000FF).Red, 255);
    EXPECT_EQ(sizeof(Barcodes::CBarcodeCharRecord), 24u);
    // The number of names is fixed as well: an entry added to or taken from the list needs this
    // count changed with it.
    EXPECT_EQ(std::size(EngineHost::HostNames), 37u);
}

} // namespace
