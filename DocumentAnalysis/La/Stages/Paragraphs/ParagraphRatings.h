#pragma once

// Installs the ratings that the document-model objects read when they finish: the
// line alignment quality for paragraphs and tables of contents, and the caption set
// rating for tables, pictures and barcodes. The module calls it at start-up; tests
// that finish model objects call it too. Installing twice is harmless.
void InstallParagraphRatings();
