// The Tesseract instances of the recognition session: one per language set
// and thread, initialised once and reused for every block and page after.
//
// Initialising an instance reads the language data (tens of megabytes for
// some languages) and costs far more than recognising a block, so an
// instance is kept for the life of its thread, and when the thread ends it is
// kept for the next thread of the process that asks for the same set (the
// workers of one run after another). An instance belongs to one thread at a
// time: Tesseract's recogniser is not re-entrant.
#pragma once

#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace EngineHost {

class CTesseractEngines {
public:
    // The calling thread's instance for the language set ("eng", "eng+deu"),
    // initialised on the first call with the set. A language whose data is
    // not installed raises ERR_HOST_LANGUAGE_DATA_MISSING naming it; a set
    // Tesseract refuses to initialise raises ERR_HOST_RECOGNIZER_FAILED.
    static tesseract::TessBaseAPI& ForThisThread(const std::string& languages);

    // Makes Tesseract recognise on the calling thread alone, without OpenMP
    // workers, whatever the environment says (ForThisThread does it first).
    // Throughput comes from pages recognised in parallel, each on its own
    // thread: workers of their own would only contend for the same cores.
    static void OneThreadForThisThread();

    // Whether the instance reads a line it is unsure of a second time,
    // inverted (light letters on a dark ground read as dark on light), and
    // keeps the surer reading. Worth it only for an image with a dark
    // ground: on dark letters on a light ground the inverted reading is lost
    // every time, and on worn scans it takes about a twentieth of the
    // recogniser's time. It stays as set until set again.
    static void ReadInvertedLines(tesseract::TessBaseAPI& engine, bool read);

    // Drops the calling thread's instances (the next call initialises again
    // or takes an ended thread's).
    static void ReleaseThisThread();

    // The number of instances the calling thread holds.
    static int CountThisThread();
    // The number of instances the process has initialised.
    static long CountStarts();

    // Counts an image handed to one of the calling thread's instances to be
    // read; the count since the thread's instances were last dropped.
    static void CountReading();
    static long ReadingsThisThread();

    // The folder holding the language data: $TESSDATA_PREFIX when it is set,
    // else the installed packages' folder (/usr/share/tesseract-ocr/<n>/tessdata);
    // empty when neither exists.
    static std::string DataFolder();

    // The languages of a set, split at '+'.
    static std::vector<std::string> SplitLanguages(const std::string& languages);
};

} // namespace EngineHost
