#pragma once

// The page models of book pages: running titles, the two-page spread and the table
// of contents, each under its bit of the model mask.

void RegisterBookPageDocumentModels();
