/*
 * Gathers the separate registration functions of the three book-page models behind one call, run
 * in a fixed order.
 */
#include "Models/BookPages/BookPageModels.h"

#include "Models/BookPages/RunningTitlesDocumentModel.h"
#include "Models/BookPages/TableOfContentsDocumentModel.h"
#include "Models/BookPages/TwoPagesDocumentModel.h"

void RegisterBookPageDocumentModels() {
    RegisterRunningTitlesDocumentModel();
    RegisterTwoPagesDocumentModel();
    RegisterTableOfContentsDocumentModel();
}
