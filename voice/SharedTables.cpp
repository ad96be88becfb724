// The module's shared sine and triangle tables and the stored band-limited step.
#include "voice/SharedTables.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "machine/ModuleResource.h"

namespace {

constexpr const char* kStepResourceType = "BINARY";
constexpr int kStepResourceId = 109;
constexpr uint32_t kStepHeaderBytes = 12;
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

int32_t ReadLittleEndianInt32(const uint8_t* bytes) {
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

}  // namespace

CWaveTable::CWaveTable(int size) : data(new double[size > 0 ? size : 0]()), size(size > 0 ? size : 0) {}

CWaveTable::~CWaveTable() { delete[] data; }

void CWaveTable::MarkIfExactTriangle() {
    exactTriangle = false;
    if (size < 4 || (size & (size - 1)) != 0) return;
    const double step = 4.0 / size;
    for (int k = 0; k < size; ++k) {
        const double expected = TriangleAt(k * step);
        if (std::memcmp(&data[k], &expected, sizeof expected) != 0) return;
    }
    exactTriangle = true;
}

CStepTable::~CStepTable() { delete table; }

// A missing resource, or one shorter than its 12-byte header, leaves an empty step (no entries,
// both header fields 0); an entry count beyond the bytes present is cut to the whole entries that
// are there. Readers therefore always find a table and never an entry that was not stored.
void CStepTable::LoadFromResource() {
    delete table;
    table = nullptr;
    zeroCrossings = 0;
    oversampling = 0;

    platform::ResourceBytes bytes{nullptr, 0};
    if (!platform::LoadModuleResource(kStepResourceType, kStepResourceId, &bytes) || bytes.data == nullptr ||
        bytes.size < kStepHeaderBytes) {
        table = new CWaveTable(0);
        return;
    }

    zeroCrossings = ReadLittleEndianInt32(bytes.data);
    oversampling = ReadLittleEndianInt32(bytes.data + 4);
    const int32_t storedCount = ReadLittleEndianInt32(bytes.data + 8);
    const uint32_t presentCount = (bytes.size - kStepHeaderBytes) / sizeof(double);
    int count = storedCount > 0 ? storedCount : 0;
    if (static_cast<uint32_t>(count) > presentCount) count = static_cast<int>(presentCount);

    table = new CWaveTable(count);
    std::memcpy(table->data, bytes.data + kStepHeaderBytes, static_cast<size_t>(count) * sizeof(double));
    edgeTaps.Build(*this);
}

void CEdgeTaps::Build(const CStepTable& step) {
    taps.clear();
    source = nullptr;
    // Only a step with several entries per position is worth rearranging (and bounded in size by its entries).
    if (step.table == nullptr || step.oversampling < 1 || step.oversampling >= step.table->size - 1) return;
    oversampling = step.oversampling;
    lastEntry = step.table->size - 1;
    wholeRounds = lastEntry / oversampling;
    lastRoundPositions = lastEntry % oversampling;
    tapsPerPosition = (lastEntry + oversampling - 1) / oversampling;
    taps.assign(static_cast<size_t>(oversampling) * 2 * tapsPerPosition, 0.0);
    const double* S = step.table->data;
    for (int j = 0; j < oversampling; ++j) {
        double* levels = &taps[static_cast<size_t>(j) * 2 * tapsPerPosition];
        for (int k = 0; k < TapsFrom(j, 0); ++k) {
            const int p = j + k * oversampling;
            levels[k] = S[p];
            levels[tapsPerPosition + k] = S[p + 1] - S[p];
        }
    }
    source = S;
}

CSharedTables::CSharedTables() : sineTable(kWaveTableSize), triangleTable(kWaveTableSize) {
    // x advances by exactly 1/8192, so every x (and with it every triangle entry) is exact.
    const double xStep = 1.0 / kWaveTableSize;
    double x = 0.0;
    for (int i = 0; i < kWaveTableSize; ++i) {
        sineTable.data[i] = std::sin(kTwoPi * x);
        triangleTable.data[i] = x < 0.5 ? 1.0 - 4.0 * std::fabs(x - 0.25) : -(1.0 - 4.0 * std::fabs(x - 0.75));
        x += xStep;
    }
    triangleTable.MarkIfExactTriangle();
    stepTable.LoadFromResource();
}

// Built at the first call and freed with the module's other statics when it is unloaded.
const CSharedTables& GetSharedTables() {
    static const CSharedTables tables;
    return tables;
}
