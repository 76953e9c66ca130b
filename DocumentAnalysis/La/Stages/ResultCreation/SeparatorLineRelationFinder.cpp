/*
 * Keeps one global finder pointer that starts null; Install swaps it and returns the old one, so a
 * caller can put it back.
 */
#include "Stages/ResultCreation/SeparatorLineRelationFinder.h"

namespace {

const CSeparatorLineRelationFinder* installedFinder = nullptr;

} // namespace

const CSeparatorLineRelationFinder* CSeparatorLineRelationFinder::Install(const CSeparatorLineRelationFinder* finder) {
    const CSeparatorLineRelationFinder* previous = installedFinder;
    installedFinder = finder;
    return previous;
}

const CSeparatorLineRelationFinder* CSeparatorLineRelationFinder::Get() { return installedFinder; }
