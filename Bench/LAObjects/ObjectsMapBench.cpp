/*
 * Times three uses of an objects map on one synthetic page of letter boxes: filling and building
 * it, finding objects in word-sized rectangles, and counting objects in horizontal bands. Each
 * benchmark makes its own list and map through AddTextPage before its timed loop. The two query
 * benchmarks also build the map once there, so their loops time lookups alone.
 */
#include <benchmark/benchmark.h>

#include "Core/Objects/ImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"

namespace {

// A 300 dpi A4 page: 2480 x 3508 pixels.
const int pageWidth = 2480;
const int pageHeight = 3508;
// Letters of 10-point text at 300 dpi, in lines of 60 letters.
const int letterWidth = 24;
const int letterHeight = 36;
const int letterPitch = 34;
const int linePitch = 50;
const int lettersPerLine = 60;
const int letterCount = 6000;

void AddTextPage(CObjectsMap<CImageObject>& map, CImageObjectList& owner) {
    for (int i = 0; i < letterCount; i++) {
        const int left = 200 + (i % lettersPerLine) * letterPitch;
        const int top = 200 + (i / lettersPerLine) * linePitch;
        CAnchorImageObject* letter =
                new CAnchorImageObject(CRectangularArea(left, top, left + letterWidth, top + letterHeight));
        owner.AddLast(letter);
        map.AddObject(letter);
    }
}

void BuildObjectsMap(benchmark::State& state) {
    CImageObjectList owner;
    // Declared after the list, so the map is destroyed before it.
    CObjectsMap<CImageObject> map;
    AddTextPage(map, owner);
    for (auto _ : state) {
        // The timed part covers the reset, adding the same letters again and the build, but not
        // the creation of the letters.
        map.Reset();
        for (CImageObject* letter = owner.First(); letter != nullptr; letter = CImageObjectList::Next(letter)) {
            map.AddObject(letter);
        }
        map.Build(OxObj::CRect(0, 0, pageWidth, pageHeight));
    }
}
BENCHMARK(BuildObjectsMap)->Unit(benchmark::kMillisecond);

// Queries the size of a word around every line position.
void QueryObjectsMap(benchmark::State& state) {
    CImageObjectList owner;
    CObjectsMap<CImageObject> map;
    AddTextPage(map, owner);
    map.Build(OxObj::CRect(0, 0, pageWidth, pageHeight));
    const int wordWidth = 200;
    OxObj::CArray<CImageObject*> found;
    int queries = 0;
    for (auto _ : state) {
        // The tops step by the line pitch from 0, so they coincide with the letter tops, which
        // start at 200. One pass makes 71 x 13 = 923 queries.
        for (int top = 0; top < pageHeight; top += linePitch) {
            for (int left = 0; left < pageWidth; left += wordWidth) {
                found.Empty();
                map.FindObjects(OxObj::CRect(left, top, left + wordWidth, top + letterHeight), found);
                benchmark::DoNotOptimize(found.Size());
                queries++;
            }
        }
    }
    // The count runs over all iterations, giving a rate per query.
    state.SetItemsProcessed(queries);
}
BENCHMARK(QueryObjectsMap)->Unit(benchmark::kMillisecond);

void QueryBands(benchmark::State& state) {
    CImageObjectList owner;
    CObjectsMap<CImageObject> map;
    AddTextPage(map, owner);
    map.Build(OxObj::CRect(0, 0, pageWidth, pageHeight));
    for (auto _ : state) {
        for (int top = 0; top < pageHeight; top += linePitch) {
            // Using the count keeps the compiler from dropping the lookup.
            benchmark::DoNotOptimize(map.Body().GetObjectsInBand(top, top + letterHeight).Count());
        }
    }
}
BENCHMARK(QueryBands)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
