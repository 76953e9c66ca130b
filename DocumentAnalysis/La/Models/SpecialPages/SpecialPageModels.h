#pragma once

// Registers the page models of letters, pleading paper and price lists under their
// mask bits (the compound page registers itself).
void RegisterSpecialPageDocumentModels();
