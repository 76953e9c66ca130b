// The module entry of LA.so and its start-up registrations: the creatable
// names "DocumentAnalyzer" and "ImagePreprocessingData", the error objects and
// language ids, the separator and inverted-zone stages of the object extraction,
// the ratings that finishing model objects read, the page models of the layout
// search with their services and the stages of the analysis pass, and the check of
// the base library's version; the drop-cap expert reads letters through the
// running analyzer's recognition session.
#include "Manager/DocumentAnalyzerImpl.h"
#include "Manager/Analysis/ModelSearchStage.h"
#include "Manager/Recognizer/LibraryStorePreparer.h"
#include "Manager/Recognizer/RecognizedObjects.h"
#include "Models/Comparators/ColumnComparators.h"
#include "Models/MultiColumn/InterColumnBoundAdapter.h"
#include "Models/OnePicture/OnePictureDocumentModel.h"
#include "Models/SingleColumn/ColumnExtractionServices.h"
#include "Models/SingleColumn/ColumnQualityServices.h"
#include "Src/CJK/CJKStartup.h"
#include "Src/Images/ImagePreprocessingData.h"
#include "Src/Lines/DropCapExpert.h"
#include "Src/Lines/WhiteSeparatorStage.h"
#include "Src/Paragraphs/ParagraphRatings.h"
#include "Src/Pictures/InvertedZoneStages.h"
#include "Src/Separators/SeparatorStages.h"
#include "Src/Session/LASession.h"
#include "Src/Session/LASettings.h"
#include "Models/CJK/CJKDocumentModelGenerator.h"
#include "Src/Objects/ImageObjectClassifier.h"
#include "Src/Session/LAStartup.h"
#include "OxObj/Module.h"
#include "Src/Session/OxbelObjectsVersionCheck.h"
#include "Table/TableNeighbourServices.h"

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
        ConnectColumnExtractionServices();
        ConnectColumnQualityServices();
        ConnectPictureModelServices();
        ConnectModelSearchStage();
        ConnectPageStages();
        // The table finder's white separators, cell inversion and cell orientation.
        ConnectTableNeighbourServices();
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
