// Tables shared by every voice of the module: sine, triangle and the band-limited step.
#pragma once

class CWaveTable {
public:
    explicit CWaveTable(int size);
    ~CWaveTable();
    CWaveTable(const CWaveTable&) = delete;
    CWaveTable& operator=(const CWaveTable&) = delete;

    double* data;
    int size;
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

// The module's one set of tables, built on first use and freed when the module is unloaded; the module
// context asks for it before the first kit exists, so no voice ever waits for it to be built.
const CSharedTables& GetSharedTables();

// Wrapping linear interpolation of a wave table at phase p in [0, 1).
inline double LookupWave(const CWaveTable& table, double p) {
    const double x = table.size * p;
    const int k = static_cast<int>(x);
    const int next = k < table.size - 1 ? k + 1 : 0;
    return table.data[k] + (table.data[next] - table.data[k]) * (x - k);
}
