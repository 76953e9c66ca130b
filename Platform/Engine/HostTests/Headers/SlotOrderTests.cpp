// The slot number written beside each operation of the host interface set
// is its position: the count of pure virtual functions declared before it in
// the class, after those of its base interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Host/EngineHost.h"

namespace {

// The two vectors run in parallel: entry i of both belongs to the i-th pure virtual function of
// the class. The base is empty when the class names none.
struct CInterface {
    std::string base;
    std::vector<std::string> operations; // declaration lines of the pure virtual functions
    std::vector<int> writtenSlots;       // -1 where no slot is written
};

// Reads the classes of one header: their base, their pure virtual functions
// and the slot written on the declaration or in the comment just above it.
void ReadHeader(const std::filesystem::path& path, std::map<std::string, CInterface>& interfaces)
{
    std::ifstream file(path);
    // Anchored at the start of the line, so indented nested classes are passed over. Group 1 is
    // the class name and group 2 its first public base without namespaces: a base OxObj::IObject
    // is kept as IObject.
    const std::regex classStart(R"(^(?:template<[^>]*>\s*)?class (\w+)(?:\s*:\s*public (?:virtual )?(?:\w+::)*(\w+))?)");
    const std::regex pureVirtual(R"(^\s*virtual .*=\s*0;)");
    const std::regex slot(R"(slot (\d+))");
    // A reserved operation carries its slot number in its own name, so it needs no comment.
    const std::regex reserved(R"(ReservedSlot(\d+)\(\))");
    std::string line;
    std::string current;
    std::vector<std::string> comments;
    while (std::getline(file, line)) {
        // A declaration may go on over several lines.
        if (std::regex_search(line, std::regex(R"(^\s*virtual )")) && line.find(';') == std::string::npos) {
            // Joins the pieces into one line, because the "= 0;" that marks a pure virtual
            // function may stand on the last of them. A slot comment on any of the joined lines is
            // found as well.
            std::string more;
            while (line.find(';') == std::string::npos && std::getline(file, more))
                line += " " + more;
        }
        std::smatch match;
        // A line with a semicolon is a forward declaration or a class complete on one line, and
        // must not become the current class.
        if (std::regex_search(line, match, classStart) && line.find(';') == std::string::npos) {
            current = match[1];
            // Keyed by the bare name, in the form in which bases are stored, so that SlotCount can
            // follow them. Without a base the group is an empty string.
            interfaces[current].base = match[2];
            comments.clear();
            continue;
        }
        // Only a closing brace in the first column ends the class; nested types close further in
        // and leave the current class open.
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
            int written = -1;
            std::smatch found;
            // A number on the declaration itself, or in a reserved name, goes before one in the
            // comments above.
            if (std::regex_search(line, found, slot) || std::regex_search(line, found, reserved)) {
                written = std::stoi(found[1]);
            } else {
                // Without a break, the last slot number in the comment block counts.
                for (const std::string& comment : comments) {
                    if (std::regex_search(comment, found, slot))
                        written = std::stoi(found[1]);
                }
            }
            // Both vectors grow together, also when no slot was found; the -1 then fails the
            // comparison in the test.
            interfaces[current].operations.push_back(line);
            interfaces[current].writtenSlots.push_back(written);
        }
        // Any line of code or blank line ends the run of comments, so a slot number applies just
        // to the declaration that follows it directly.
        comments.clear();
    }
}

// Adds up the operations along the chain of bases, which gives the first slot free for a derived
// interface. With 2 operations in the base and 3 of its own, an interface counts 0 + 2 + 3 = 5. A
// name that was not read ends the recursion.
int SlotCount(const std::map<std::string, CInterface>& interfaces, const std::string& name)
{
    auto found = interfaces.find(name);
    if (found == interfaces.end())
        return 0; // OxObj::IObject: its own two slots are not counted
    return SlotCount(interfaces, found->second.base) + static_cast<int>(found->second.operations.size());
}

TEST(HostHeaders, WrittenSlotsAreTheDeclarationOrder)
{
    // All headers are read before any slot is counted, since a base may be declared in a different
    // header from the class that derives from it.
    std::map<std::string, CInterface> interfaces;
    for (const auto& entry : std::filesystem::directory_iterator(ENGINE_HOST_HEADER_DIR))
        ReadHeader(entry.path(), interfaces);
    // Guards against an empty pass: if the patterns stopped matching the headers, the loop below
    // would have nothing to compare and would succeed.
    ASSERT_GT(interfaces.size(), 60u);
    int checked = 0;
    for (const auto& [name, interface] : interfaces) {
        const int first = SlotCount(interfaces, interface.base);
        for (size_t i = 0; i < interface.operations.size(); i++) {
            // EXPECT rather than ASSERT, so one run lists every wrong slot. An unwritten slot is
            // -1 and cannot match, as positions start at 0.
            EXPECT_EQ(interface.writtenSlots[i], first + static_cast<int>(i))
                << name << ": " << interface.operations[i];
            checked++;
        }
    }
    EXPECT_GT(checked, 300);
}

// The slots the layout library's calls fix.
TEST(HostHeaders, FixedSlotsOfTheLibrarysCalls)
{
    std::map<std::string, CInterface> interfaces;
    for (const auto& entry : std::filesystem::directory_iterator(ENGINE_HOST_HEADER_DIR))
        ReadHeader(entry.path(), interfaces);
    // The slot counts inherited operations too, while the operation must be declared by the named
    // interface itself.
    struct Case {
        const char* interface;
        int slot;
        const char* operation;
    };
    const Case cases[] = {
        {"IRegion", 2, "SetRects"}, {"IRegion", 3, "SetRect"}, {"IRegion", 6, "GetRects"},
        {"IRegion", 30, "IsEmpty"}, {"IRegion", 32, "GetBoundingRect"}, {"IRegion", 34, "IntersectsRect"},
        {"IImageDocument", 4, "GetColorImage"}, {"IImageDocument", 6, "GetImage"}, {"IImageDocument", 10, "GetSkew"},
        {"IImageDocument", 11, "GetTransformations"}, {"IImageDocument", 20, "RegionToSource"},
        {"IImageDocument", 25, "PointFromSource"}, {"IImageDocument", 26, "GetBorderRegion"},
        {"IImageServices", 8, "CreateBWDocument"}, {"IImageServices", 19, "GetWriterSource"},
        {"IImageServices", 36, "ReadImage"}, {"IImageModification", 0, "GetRegionPart"},
        {"IImageModification", 2, "SetFill"}, {"IImageModification", 9, "SetScale"},
        {"IModificationRegion", 0, "SetRegion"}, {"IModificationRegion", 3, "SetRect"},
        {"ICreateDocumentMode", 3, "SetRotation"}, {"ICreateDocumentMode", 10, "SetFill"},
        {"ICreateDocumentMode", 11, "GetRepaintList"}, {"IRepaintList", 2, "Add"},
        {"IImageInfo", 2, "GetWidth"}, {"IImageInfo", 3, "GetHeight"}, {"IImageInfo", 5, "GetVerticalResolution"},
        {"IImage", 0, "GetInfo"}, {"IImage", 2, "GetReader"}, {"IImage", 3, "GetWriter"},
        {"IRLEImageReader", 1, "GetRow"}, {"IRLEImageWriter", 3, "CommitRow"},
        {"ITextureRegionDescription", 4, "GetRegion"}, {"ITextureRegionDescription", 9, "SetThirdMeasure"},
        {"IBlockPreprocessingParams", 2, "GetRotation"}, {"IBlockPreprocessingParams", 4, "GetImageMode"},
        {"IBlockPreprocessingParams", 7, "SetInversion"}, {"IBlockPreprocessingParams", 10, "GetSecondRepaintValue"},
        {"IPageProcessingParams", 3, "GetBarcodeParameters"}, {"IPageLayout", 2, "GetBlocks"},
        {"IPageLayout", 9, "GetSeparators"}, {"ISeparatorCollection", 2, "Add"}, {"ISeparatorCollection", 4, "RemoveAll"},
        {"ILayoutSeparator", 3, "SetOrientation"}, {"ILayoutSeparator", 5, "SetDotted"},
        {"ILayoutSeparator", 7, "SetRect"}, {"ILayoutSeparator", 9, "SetThickness"},
        {"ITableBoundaryLine", 4, "GetCellType"}, {"ITableBoundaryLine", 5, "SetCellTypes"},
        {"IRecognizerBlock", 11, "GetRecognizedText"}, {"IRecognizerBlock", 18, "PointFromPage"},
        {"ICheckmarkBlock", 9, "PassObject"}, {"IEnhancementParams", 12, "GetRegion"},
    };
    for (const Case& c : cases) {
        auto found = interfaces.find(c.interface);
        ASSERT_NE(found, interfaces.end()) << c.interface;
        // Turns the slot into an index among the interface's own operations: with 2 inherited
        // ones, slot 6 is index 4. A negative result means the slot belongs to a base.
        const int index = c.slot - SlotCount(interfaces, found->second.base);
        ASSERT_GE(index, 0) << c.interface;
        // The bounds must hold before the vector is indexed below, hence ASSERT here.
        ASSERT_LT(index, static_cast<int>(found->second.operations.size())) << c.interface;
        // The space before and the bracket after make the whole name match, so "SetRect" is not
        // satisfied by a declaration of SetRects.
        EXPECT_NE(found->second.operations[index].find(std::string(" ") + c.operation + "("), std::string::npos)
            << c.interface << " slot " << c.slot << ": " << found->second.operations[index];
    }
}

// The header set is usable from a translation unit that includes nothing else.
TEST(HostHeaders, ConstantsOfTheSet)
{
    // The sizes pin the memory layout of the records: a field added or widened shows up here.
    EXPECT_EQ(sizeof(Image::CColorValue), 12u);
    EXPECT_EQ(Image::WhiteColorValue.ColorRef, 0x00FFFFFFu);
    EXPECT_EQ(Image::WhiteColorValue.Darkness, 0);
    EXPECT_EQ(Image::WhiteColorValue.Light, 1);
    EXPECT_EQ(Image::BlackColorValue.Darkness, 255);
    EXPECT_EQ(Image::BlackColorValue.Light, 0);
    // Pure red: darkness 255 - (9798 * 255 >> 15) = 179, not light.
    EXPECT_EQ(Image::ColorValueFromColorRef(0x0000FF).Darkness, 179);
    // Red is the low byte of a colour reference, so 0x0000FF is pure red, not blue.
    EXPECT_EQ(Image::ColorValueFromColorRef(0x0000FF).Red, 255);
    EXPECT_EQ(sizeof(Barcodes::CBarcodeCharRecord), 24u);
    // Changes with every host name added or removed. A name with a new interface also needs an
    // entry in CastByInterface of the registration tests.
    EXPECT_EQ(std::size(EngineHost::HostNames), 37u);
}

} // namespace
