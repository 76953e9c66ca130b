/*
 * Enters the generators of the special page models into the model search: two through their own
 * registration functions, the price list through a factory lambda that makes a new generator on
 * each call.
 */
#include "Models/SpecialPages/SpecialPageModels.h"

#include "Models/SpecialPages/BusinessLetterDocumentModel.h"
#include "Models/SpecialPages/LegalPreprintedDocumentModel.h"
#include "Models/SpecialPages/PriceListDocumentModelGenerator.h"

void RegisterSpecialPageDocumentModels() {
    RegisterLegalPreprintedDocumentModel();
    RegisterBusinessLetterDocumentModel();
    RegisterDocumentModelGenerator(PriceList,
                                   []() -> CDocumentModelGenerator* { return new CPriceListDocumentModelGenerator; });
}
