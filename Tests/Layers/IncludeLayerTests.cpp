// The tree's three layer tables checked against its files: the layout library's
// folders, the main program's folders and the top-level folders. Each list is the
// one the build links in (written by the build into the .inc files), so a file that
// reaches up, or a new folder left out of its list, fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "IncludeLayerCheck.h"

namespace fs = std::filesystem;
using Layers::CIncludeLayerCheck;
using Layers::CLayerTable;

namespace {

// The .inc file is pasted between the braces, so it has to hold string literals separated by
// commas. Their order is the order of the ranks.
const std::vector<std::string> libraryLayers = {
#include "LaLayers.inc"
};
const std::vector<std::string> programLayers = {
#include "ProgramLayers.inc"
};
const std::vector<std::string> topLayers = {
#include "TopLayers.inc"
};

// The build has to define this macro as something a path can be made from.
const fs::path sourceRoot = CALVEX_SOURCE_ROOT;

CLayerTable LibraryTable() {
    CLayerTable table{sourceRoot / "DocumentAnalysis", libraryLayers, {"La", "Shared"}, {}, {}};
    // Added last, this folder becomes the highest layer. It belongs to the group Frame, so the
    // list before it must end its grouped layers with Frame, or not hold Frame at all, to pass the
    // group order check.
    table.layers.push_back("La/Frame/Module");
    table.groupedRoot = "La";
    // These names start at DocumentAnalysis, the table's source root, not at the root of the whole
    // tree.
    table.skippedFolders = {"La/Tests",     "La/ModelTests",   "La/FrameTests",
                            "La/LineTests", "La/PictureTests", "La/TestSupport"};
    return table;
}

// The include root "." means headers are named from the program folder itself, and each folder
// with code must be listed or skipped. groupedRoot stays empty, which turns the group order check
// off.
CLayerTable ProgramTable() {
    return {sourceRoot / "Shell/Products/App.Calvex",
            programLayers,
            {"."},
            {"_OfficeAddin", "Help", "TestSupport"},
            {"Tests"}};
}

// The empty include roots switch the checker to finding headers by the end of their path and to
// layers that hold their sub-folders.
CLayerTable TopTable() { return {sourceRoot, topLayers, {}, {"Tests"}, {"Tests", "TestSupport", "Testing"}}; }

// A small tree of files written for one case.
class IncludeLayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's trees.
        // The folder is only cleared here; the first Write creates it.
        root = fs::temp_directory_path() / ("calvex-layers-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // checker scans the tree.
        std::ofstream(root / file) << text;
    }

    // Low, then the one layer Mid|Mid/Part, then High, included from La/ and Shared/.
    std::vector<std::string> LibraryFaults(const std::vector<std::string>& layers = {
                                                   "Shared/Base", "La/Low", "La/Mid|La/Mid/Part", "La/High"}) const {
        // The checker scans the tree when it is built, so a case has to write its files before
        // calling this. The default ranks are Base 0, Low 1, Mid with Mid/Part 2 and High 3.
        return CIncludeLayerCheck({root, layers, {"La", "Shared"}, {"La/Tests"}, {}, "La"}).Faults();
    }

    fs::path root;
};

// A planted include that runs down a table: the file, and the include line put first.
struct CPlantedInclude {
    const char* table;
    fs::path file;
    std::string include;
};

} // namespace

TEST(IncludeLayers, NoFolderOfTheTreeIncludesALayerAboveItsOwn) {
    for (const auto& [name, table] : {std::pair{"library", LibraryTable()}, std::pair{"program", ProgramTable()},
                                      std::pair{"top level", TopTable()}}) {
        // The expectation below does not stop the loop, so the trace is what tells which table a
        // failure belongs to.
        SCOPED_TRACE(name);
        const std::vector<std::string> faults = CIncludeLayerCheck(table).Faults();
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
}

TEST(IncludeLayers, NoTwoHeadersOfTheTreeShareAName) {
    // No table is involved, so headers in test folders count too.
    const std::vector<std::string> shared = Layers::SharedHeaderNames(sourceRoot);
    EXPECT_TRUE(shared.empty()) << ::testing::PrintToString(shared);
}

TEST(IncludeLayers, APlantedIncludeRunningDownATableIsFound) {
    // A real file of one of each table's lowest layers, checked as it is and with an
    // include of a header of a layer above it put first.
    const std::vector<CPlantedInclude> plants = {
            {"library", "La/Core/Regions/RegionN.h", "#include \"Frame/Analysis/AnalysisStages.h\""},
            {"program", "Base/Support/TextHelpers.h", "#include \"Runs/MainFrame/TransformFrame.h\""},
            {"top level", "Platform/Win/Inc/Win/Registry.h", "#include \"OxObj/Array.h\""},
    };
    for (const CPlantedInclude& plant : plants) {
        SCOPED_TRACE(plant.table);
        // The names are compared as std::string, since comparing two char pointers would compare
        // addresses.
        CLayerTable table = plant.table == std::string("library")   ? LibraryTable()
                            : plant.table == std::string("program") ? ProgramTable()
                                                                    : TopTable();
        const fs::path real = table.sourceRoot / plant.file;
        // A missing file would read as empty text and pass the next check without testing
        // anything.
        ASSERT_TRUE(fs::exists(real)) << real;
        std::ifstream in(real);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const CIncludeLayerCheck check(table);
        // The unchanged text must be free of faults first, so that the fault expected below comes
        // from the planted line.
        EXPECT_TRUE(check.FaultsOfText(plant.file.generic_string(), text).empty());
        // The planted line goes first, which fixes its number at 1. Its header has to exist in the
        // scanned tree, because an include that resolves to nothing gives no fault.
        const std::vector<std::string> faults =
                check.FaultsOfText(plant.file.generic_string(), plant.include + "\n" + text);
        // The opening part up to and including the quote is 10 characters, and the closing quote
        // is one more. For "OxObj/Array.h" the line has 24 characters, and 24 - 11 leaves the 13
        // of the name.
        const std::string expected = plant.file.generic_string() + ":1: includes " +
                                     plant.include.substr(10, plant.include.size() - 11) +
                                     " from a layer above its own";
        EXPECT_NE(std::find(faults.begin(), faults.end(), expected), faults.end()) << ::testing::PrintToString(faults);
    }
}

TEST_F(IncludeLayerFixture, IncludesDownAndWithinALayerAreAccepted) {
    Write("Shared/Base/B.h", "#pragma once\n");
    // Base/B.h is found through the root Shared and lies one rank lower. The angle include is not
    // read as a quoted one, and OxObj/Array.h resolves to nothing, so neither is judged.
    Write("La/Low/L.h", "#include \"Base/B.h\"\n#include <vector>\n#include \"OxObj/Array.h\"\n");
    // Mid and Mid/Part include each other in this case, which is accepted because both have rank
    // 2.
    Write("La/Mid/M.cpp", "#include \"Mid/Part/P.h\"\n#include \"Low/L.h\"\n");
    Write("La/Mid/M.h", "#pragma once\n");
    Write("La/Mid/Part/P.h", "#include \"Mid/M.h\"\n");
    Write("La/High/H.cpp", "#include \"Mid/Part/P.h\"\n");
    // High/H.h is never written, but the file is in a skipped folder and is not read.
    Write("La/Tests/T.cpp", "#include \"High/H.h\"\n");
    EXPECT_EQ(LibraryFaults(), std::vector<std::string>{});
}

TEST_F(IncludeLayerFixture, IncludesThatRunUpBareNamesAndFoldersOutsideTheListAreFaults) {
    // Covers spaces around the hash sign, line counting past a comment, and a bare name: L.h lies
    // beside the file but under neither include root, so it is found yet not qualified.
    Write("La/Low/L.cpp", "// one\n  #  include \"High/H.h\"\n#include \"L.h\"\n");
    Write("La/Low/L.h", "#pragma once\n");
    Write("Shared/Base/B.h", "#include \"Low/L.h\"\n");
    // The skipped target counts as rank 4, above Mid at 2.
    Write("La/Mid/M.h", "#include \"Tests/T.h\"\n");
    Write("La/High/H.h", "#pragma once\n");
    Write("La/Tests/T.h", "#pragma once\n");
    // Extra is in no layer, so its two files give one stray line and this include is not checked.
    Write("La/Extra/E.cpp", "#include \"Low/L.h\"\n");
    Write("La/Extra/E.h", "#pragma once\n");
    // E.h has rank -1, which is not above High; it is a fault because the table has include roots.
    Write("La/High/H.cpp", "#include \"Extra/E.h\"\n");
    EXPECT_EQ(LibraryFaults(),
              (std::vector<std::string>{
                      "La/Extra: not a layer",
                      "La/High/H.cpp:1: includes Extra/E.h from a layer above its own",
                      "La/Low/L.cpp:2: includes High/H.h from a layer above its own",
                      "La/Low/L.cpp:3: includes L.h by a name that is not its path from an include root",
                      "La/Mid/M.h:1: includes Tests/T.h from a layer above its own",
                      "Shared/Base/B.h:1: includes Low/L.h from a layer above its own",
              }));
}

TEST_F(IncludeLayerFixture, TopLevelLayersHoldTheirSubFoldersAndFindHeadersByName) {
    // Base below Middle below Top; headers are found wherever their include root is.
    Write("Base/Inc/Base/B.h", "#pragma once\n");
    // Base/B.h is not beside this file, so it is found as an end of Base/Inc/Base/B.h. Its folder
    // has rank 0 through the layer Base.
    Write("Middle/Inc/Middle/M.h", "#include \"Base/B.h\"\n");
    Write("Middle/Src/M.cpp", "#include \"Middle/M.h\"\n#include \"Top/T.h\"\n");
    // Runs up from Middle to Top, but the folder name Tests takes the file out of the check.
    Write("Middle/Tests/MTest.cpp", "#include \"Top/T.h\"\n");
    Write("Top/Inc/Top/T.h", "#include \"Middle/M.h\"\n");
    // The folder is reported as a whole and the include in it is not judged.
    Write("Stray/S.cpp", "#include \"Base/B.h\"\n");
    const std::vector<std::string> faults =
            CIncludeLayerCheck({root, {"Base", "Middle", "Top"}, {}, {}, {"Tests"}}).Faults();
    EXPECT_EQ(faults, (std::vector<std::string>{
                              "Middle/Src/M.cpp:2: includes Top/T.h from a layer above its own",
                              "Stray: not a layer",
                      }));
}

TEST_F(IncludeLayerFixture, ATopLevelFolderListedAgainAfterAnotherIsAFault) {
    // Shared layers and the root of a group may sit anywhere in their group's run.
    EXPECT_EQ(LibraryFaults({"La/Low/A", "Shared/Base", "La/Low/B", "La/Mid/A|La/Mid/A/Part", "La/Mid", "La/High/A"}),
              std::vector<std::string>{});
    // The groups seen are Low and Mid when Low returns, then High is added before Mid returns.
    // Each fault therefore names the group begun last.
    EXPECT_EQ(LibraryFaults({"La/Low/A", "La/Mid/A", "La/Low/B", "La/High/A", "La/Mid/B"}),
              (std::vector<std::string>{
                      "La/Low/B: Low again after Mid",
                      "La/Mid/B: Mid again after High",
              }));
}

TEST_F(IncludeLayerFixture, HeadersOfOneNameInTwoFoldersAreFound) {
    Write("La/Low/Builder.h", "#pragma once\n");
    Write("La/High/Builder.h", "#pragma once\n");
    // Neither the .cpp file nor the header under build may count; otherwise the line would list
    // more than two paths. Other.h occurs once and gives no line.
    Write("La/High/Builder.cpp", "#include \"High/Builder.h\"\n");
    Write("Host/Inc/Host/Other.h", "#pragma once\n");
    Write("build/La/Low/Builder.h", "#pragma once\n");
    EXPECT_EQ(Layers::SharedHeaderNames(root),
              (std::vector<std::string>{"Builder.h: La/High/Builder.h La/Low/Builder.h"}));
}
