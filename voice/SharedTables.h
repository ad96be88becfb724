// Tables shared by every voice of the module: sine, triangle and the band-limited step.
#pragma once

#include <cstddef>
#include <vector>

class CWaveTable {
public:
    explicit CWaveTable(int size);
    ~CWaveTable();
    CWaveTable(const CWaveTable&) = delete;
    CWaveTable& operator=(const CWaveTable&) = delete;

    // Marks the table as the exact triangle (IsExactTriangle) when every entry is TriangleAt's value at its
    // position and the size a power of two from 4 on. Called once the entries are final.
    void MarkIfExactTriangle();
    // Then the table interpolates, between any two of its entries, to TriangleAt's value, so the morph can
    // compute the triangle rather than read it.
    bool IsExactTriangle() const { return exactTriangle; }

    double* data;
    int size;

private:
    bool exactTriangle = false;
};

class CStepTable;

// The step rearranged for edge corrections: for each position j within one output sample (0 <= j <
// oversampling), the entries j, j + O, j + 2O, ... below the last one side by side, and beside them each
// entry's rise to the entry after it, so the taps of one edge are contiguous.
class CEdgeTaps {
public:
    void Build(const CStepTable& step);
    // Whether these taps were built from the table the step holds now.
    inline bool BuiltFrom(const CStepTable& step) const;
    // The taps of position j (0 <= j < oversampling), from the tap `first` on (entry j + first·O); their
    // count is TapsFrom. Every edge asks, so the count comes without a division.
    int TapsFrom(int j, int first) const {
        const int fromFirstTap = wholeRounds + (j < lastRoundPositions ? 1 : 0);
        return first < fromFirstTap ? fromFirstTap - first : 0;
    }
    const double* Levels(int j) const { return &taps[static_cast<size_t>(j) * 2 * tapsPerPosition]; }
    const double* Rises(int j) const { return Levels(j) + tapsPerPosition; }

private:
    std::vector<double> taps;
    int tapsPerPosition = 0;
    int lastEntry = 0;
    int oversampling = 0;
    // lastEntry = wholeRounds · oversampling + lastRoundPositions: positions below lastRoundPositions have
    // one tap more than the others.
    int wholeRounds = 0;
    int lastRoundPositions = 0;
    const double* source = nullptr;
};

// A band-limited step sampled `oversampling` times per output sample, spanning 2 * zeroCrossings samples.
class CStepTable {
public:
    CStepTable() = default;
    ~CStepTable();
    CStepTable(const CStepTable&) = delete;
    CStepTable& operator=(const CStepTable&) = delete;

    // Reads the stored step from the module's "BINARY" resource 109. Without a readable header the
    // step is left empty (0 entries, fields 0); a count beyond the stored bytes is cut to those bytes.
    void LoadFromResource();

    CWaveTable* table = nullptr;
    int zeroCrossings = 0;
    int oversampling = 0;
    // Built when the step is loaded.
    CEdgeTaps edgeTaps;
};

class CSharedTables {
public:
    static constexpr int kWaveTableSize = 8192;
    CSharedTables();
    CSharedTables(const CSharedTables&) = delete;
    CSharedTables& operator=(const CSharedTables&) = delete;

    CWaveTable sineTable;
    CWaveTable triangleTable;
    CStepTable stepTable;
};

bool CEdgeTaps::BuiltFrom(const CStepTable& step) const {
    return source != nullptr && step.table != nullptr && step.table->data == source &&
           step.table->size - 1 == lastEntry && step.oversampling == oversampling;
}

// The module's one set of tables, built on first use and freed when the module is unloaded; the module
// context asks for it before the first kit exists, so no voice ever waits for it to be built.
const CSharedTables& GetSharedTables();

// The triangle in phase with the sine at y = 4·phase, y in [0, 4): each piece's exact line rounded once. The
// table's interpolation between entries k and k + 1 is that same rounding (the entries are multiples of the
// step 4/size and the pieces meet at entries), -0 included: +0 at y = ±0, -0 at y = 2.
inline double TriangleAt(double y) {
    if (y < 1.0) return y - -0.0;
    if (y < 3.0) return -(y - 2.0);
    return y - 4.0;
}

// Wrapping linear interpolation of a wave table at phase p in [0, 1).
inline double LookupWave(const CWaveTable& table, double p) {
    const double x = table.size * p;
    const int k = static_cast<int>(x);
    const int next = k < table.size - 1 ? k + 1 : 0;
    return table.data[k] + (table.data[next] - table.data[k]) * (x - k);
}
