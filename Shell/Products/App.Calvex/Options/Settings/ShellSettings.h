// The user settings of the main program's shell: interface language, window
// rectangles and show states, view switches, the recent recognition
// languages, the stamp and Bates templates with their current choices and the
// open-dialog folder. One instance per process, built by the application
// object, loaded at its start and stored at exit; between the two the fields
// are plain copies that any part of the program reads and changes.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/UnicodeString.h"
#include "Options/Stamps/StampTemplates.h"

class CShellSettings {
public:
    // Registers the process-wide instance; a second one is an internal error.
    CShellSettings();
    // Must be the process-wide instance (internal error otherwise); clears it.
    ~CShellSettings();
    CShellSettings(const CShellSettings&) = delete;
    CShellSettings& operator=(const CShellSettings&) = delete;

    // Reads every field; marks the first run as done; checks the interface
    // language; an empty open folder becomes the default documents folder.
    void Load();
    // Writes every field except ReceiveAdvertising.
    void Store() const;
    // Writes the defaults (the template lists stay), keeps the task windows'
    // rectangles, clears every do-not-show-again mark, then loads again.
    void ResetToDefaults();
    // An interface language without a resource module becomes English when
    // available, else the first available language, else -1.
    void CheckInterfaceLanguage();
    // Writes the names of the Bates templates as "BatesNames" at the product key.
    void StoreBatesNames() const;

    // The folder offered for results and for the open dialog: the documents
    // folder, or the desktop when the documents folder's parent is the
    // system folder. For results (forResults) a documents folder that a new
    // account does not have yet is made.
    static OxObj::CUnicodeString GetDefaultDocumentsFolder(bool forResults = true);

    bool ReceiveAdvertising = true;
    bool ShowTips = true;
    int InterfaceLanguage = -1;
    bool LanguageChangePending = false;
    int CurrentStampTemplate = -1;
    CStampTemplates StampTemplates;
    bool EnableBatesStamping = false;
    int CurrentBatesTemplate = -1;
    CBatesTemplates BatesTemplates;
    int BatesMargins = 3;
    OxObj::CRect FrameRect{0, 0, 0, 0};
    int FrameCmdShow = 3;
    bool BatchViewInverse = true;
    bool ShowOpenImagePreview = true;
    OxObj::CArray<OxObj::CUnicodeString> MRURecognitionLanguages;
    OxObj::CUnicodeString LastRecognitionLanguageID;
    OxObj::CUnicodeString TransformOpenPath;
    OxObj::CRect MergeRect{0, 0, 0, 0};
    OxObj::CRect CreateRect{0, 0, 0, 0};
};

// The process-wide instance; none is an internal error.
CShellSettings& GetShellSettings();
// Whether the instance exists.
bool HasShellSettings();
