#pragma once

// Joins the fragments of a page's text runs into words: fragments of different runs
// that continue each other on one line (equal heights, touching or slightly
// overlapping) become one word, as when one word is split by a change of style.
// Every line is made to run horizontally first (directions 1 and 3 transposed), so
// one set of tests serves all four directions.
//
// Construct over the fragments, call Build once; the words are appended to the
// output array in the order of the directions 0, 2, 1, 3, then the unmerged words
// of unknown direction.

#include <memory>
#include <vector>

#include "OxObj/List.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/XTextObject.h"

// A piece of a text run between separating characters, with its run.
struct CXTextFragment {
    CXTextObject object;
    int runId = 0;
    // The mode value of the run's attributes (1: vertical writing).
    int modeValue = 0;
};

class CXTextWordBuilder {
public:
    struct CWord : OxObj::CListNode<CWord> {
        int direction = 4;
        // The working rectangle: horizontal lines in every direction.
        int left = -1, top = -1, right = -1, bottom = -1;
        bool leftReal = false, topReal = false, rightReal = false, bottomReal = false;
        int size = -1;
        std::vector<const CXTextFragment*> fragments;
        bool IsEmpty() const { return left >= right || top >= bottom; }
    };

    explicit CXTextWordBuilder(const std::vector<CXTextFragment>& fragments) : fragments(fragments) {}

    void Build(std::vector<std::unique_ptr<CXTextObject>>& words);

    // The word a set of joined fragments forms. Internal errors "XTextWordBuilder" 33
    // for no fragment, 99 for fragments of different directions.
    static std::unique_ptr<CXTextObject> MakeWord(const std::vector<const CXTextFragment*>& fragments);
    // How well two words of one direction continue each other (0-1024).
    static int MergeQuality(const CWord& a, const CWord& b);

private:
    const std::vector<CXTextFragment>& fragments;
};
