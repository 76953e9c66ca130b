// The module entry of LA.so and its start-up registrations: the creatable
// names "DocumentAnalyzer" and "ImagePreprocessingData", the error objects and
// language ids, the separator and inverted-zone stages of the object extraction,
// the ratings that finishing model objects read, the page models of the layout
// search with their services and the stages of the analysis pass, and the check of
// the base library's version; the drop-cap expert reads letters through the
// running analyzer's recognition session.
#include "Frame/Module/DocumentAnalyzerImpl.h"
#include "Frame/Analysis/ModelSearchStage.h"
#include "Stages/Recognition/LibraryStorePreparer.h"
#include "Stages/Recognition/RecognizedObjects.h"
#include "Models/Comparators/ColumnComparators.h"
#include "Models/MultiColumn/InterColumnBoundAdapter.h"
#include "Models/OnePicture/OnePictureDocumentModel.h"
#include "Models/SingleColumn/ColumnExtractionServices.h"
#include "Models/SingleColumn/ColumnQualityServices.h"
#include "Stages/CJK/CJKStartup.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Stages/Lines/DropCapExpert.h"
#include "Stages/Lines/WhiteSeparatorStage.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Stages/Pictures/InvertedZoneStages.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Stages/Texture/TextureStages.h"
#include "Core/Session/LASession.h"
#include "Core/Session/LASettings.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"
#include "Models/CJK/CJKDocumentModelGenerator.h"
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"
#include "Models/SpecialPages/SpecialPageModels.h"
#include "Models/ShadowPages/ShadowDocumentModelGenerator.h"
#include "Models/BookPages/BookPageModels.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Session/LAStartup.h"
#include "OxObj/Module.h"
#include "Core/Session/OxbelObjectsVersionCheck.h"
#include "Stages/Tables/TableNeighbourServices.h"
#include "Stages/BarCode/BarcodeLocators.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

struct CStartupObjects {
    CStartupObjects() {
        BuildLAStartupObjects();
        RegisterGeneralImageObjectClassifiers();
        // The CJK classifiers and the letter pass of the separators' word builder.
        RegisterCJKStages();
    }
};

// The recognition session of the analyzer whose call is running.
OxObj::CPtr<IRecognizerSession> RunningAnalyzerSession() {
    CLASession* session = GetCurrentSession();
    CDocumentAnalyzerImpl* analyzer =
            session != nullptr ? dynamic_cast<CDocumentAnalyzerImpl*>(session->GetAnalyzer()) : nullptr;
    if (analyzer == nullptr) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerImpl.cpp", 786);
    }
    return analyzer->GetRecognizerSession();
}

struct CDropCapReadingStartup {
    CDropCapReadingStartup() { SetDropCapSessionSource(RunningAnalyzerSession); }
};

struct CSettingsStartup {
    CSettingsStartup() { BuildLASettings(); }
};

struct CSeparatorStagesStartup {
    CSeparatorStagesStartup() {
        ConnectSeparatorStages();
        ConnectWhiteSeparatorStage();
        ConnectInvertedZoneStages();
        ConnectTextureStages();
    }
};

// The text recognisers (of the orientation and of the recognition operations)
// prepare their areas with the library's own preparer.
struct CRecognitionStorePreparerStartup {
    CRecognitionStorePreparerStartup() {
        UseLibraryStorePreparer();
        // A store answers recognised text from a cache of its own.
        ConnectRecognizedObjects();
    }
};

// The page models of the layout search with the text-column and picture
// services they build on, and the stages of the analysis pass.
struct CDocumentModelsStartup {
    CDocumentModelsStartup() {
        RegisterBodyDocumentModels();
        RegisterMultiColumnDocumentModels();
        // The multi-column model's bounds phase steps through the separator stage's bounds.
        ConnectInterColumnBounds();
        RegisterCJKDocumentModel();
        RegisterLA7BlocksDocumentModel();
        RegisterCompoundPageDocumentModel();
        RegisterSpecialPageDocumentModels();
        RegisterShadowDocumentModel();
        RegisterBookPageDocumentModels();
        ConnectColumnExtractionServices();
        ConnectColumnQualityServices();
        ConnectPictureModelServices();
        ConnectModelSearchStage();
        ConnectPageStages();
        // The table finder's white separators, cell inversion and cell orientation.
        ConnectTableNeighbourServices();
        // The barcode locators of the barcode extraction.
        ConnectLibraryBarcodeLocators();
    }
};

struct CParagraphRatingsStartup {
    CParagraphRatingsStartup() { InstallParagraphRatings(); }
};

// In the load order: the settings, the analyzer's name, the error objects and
// language ids, the preprocessing data's name, the separator stages, the readers of
// the drop-cap expert and of the text recognisers, the version check.
const CSettingsStartup settingsStartup;
const OxObj::CRegisterCreateObject<CDocumentAnalyzerImpl> documentAnalyzerRegistration(u"DocumentAnalyzer");
const CStartupObjects startupObjects;
const OxObj::CRegisterCreateObject<CImagePreprocessingData> preprocessingDataRegistration(u"ImagePreprocessingData");
const CSeparatorStagesStartup separatorStagesStartup;
const CDropCapReadingStartup dropCapReadingStartup;
const CDocumentModelsStartup documentModelsStartup;
const CParagraphRatingsStartup paragraphRatingsStartup;
const CRecognitionStorePreparerStartup recognitionStorePreparerStartup;
const COxbelObjectsVersionCheck versionCheck;

} // namespace
