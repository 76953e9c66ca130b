#pragma once

// Splits a histogram into clusters: ranges of bins around its significant
// peaks, bounded where the curve has fallen to a small part of the peak or
// flattens out. Peaks are found on a smoothed copy; the peak a cluster
// reports is read from the histogram itself. Small peaks that are only the
// shoulder of a neighbour are pruned.

#include "OxObj/Array.h"
#include "Stages/ImageEnhancement/HistogramCalculator.h"

struct CHistogramCluster {
    int Start = 0;
    // The exclusive bound of the peak search; a cluster contains the
    // positions start..end, both included.
    int End = 0;
    int PeakPosition = 0;
    int PeakHeight = 0;

    bool Contains(int position) const { return Start <= position && position <= End; }
};

using CHistogramClusterArray = OxObj::CArray<CHistogramCluster>;

class CHistogramClusterizer {
public:
    // A histogram without bins is internal error "HistogramClusterizer" 22.
    explicit CHistogramClusterizer(const CEnhancementHistogram& histogram);

    // The clusters of the whole histogram, ordered by start.
    void FindClusters(CHistogramClusterArray& out) const;
    // The clusters inside the cluster's range; the cluster itself when there are none.
    void FindSubclusters(const CHistogramCluster& cluster, CHistogramClusterArray& out) const;
    // Appends the clusters of the bins [a, b) (0 <= a < b <= bins, else
    // internal error line 123), ordered by start.
    void Clusterize(int a, int b, CHistogramClusterArray& out) const;

    const OxObj::CArray<int>& GetSmoothed() const { return smoothed; }

private:
    struct CPeak {
        int Position;
        int Height;
    };
    void FindPeaks(int a, int b, OxObj::CArray<CPeak>& peaks) const;
    int ExtendRight(int hi, const CPeak& peak, double scale) const;
    int ExtendLeft(int lo, const CPeak& peak, double scale) const;
    void Prune(CHistogramClusterArray& clusters) const;
    int Prominence(const CHistogramCluster& cluster) const;
    int S(int i) const { return smoothed[i]; }

    OxObj::CArray<int> histogram;
    OxObj::CArray<int> smoothed;
};
