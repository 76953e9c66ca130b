// The printer queue's way into a running program of the job's user.
//
// While a printer of this process has applied its options and waits for a
// job, the process listens on a socket of the user's private folder
// "calvex-printer". The queue's job program (running as the job's user)
// hands it the job's PDF file there; the waiting printer takes it as its
// job, which raises its events as any job does. Either end checks that the
// other runs under the same user; the data is only ever read as a PDF file.
#pragma once

#include <string>

namespace Printer {

// The private folder where the program keeps the printed jobs it was
// handed, and from which the Create window proposes no output.
extern const char* const PrintedJobsFolderName; // "calvex-printed"

enum TQueueHandOver {
    QH_Taken,        // a waiting printer took the job
    QH_NoneWaiting,  // the program runs, but no printer of it waits
    QH_NotListening, // no program of the user listens
};

// Hands a job (its title and its PDF file's bytes) to a waiting printer of
// the user; failure holds the reason of a failed talk (QH_NotListening).
TQueueHandOver HandToWaitingPrinter(const std::string& title, const std::string& pdf, std::string& failure);

} // namespace Printer
