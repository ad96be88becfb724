// vorbix-steptable: generates the stored minimum-phase band-limited step and reports how it compares.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/steptable/MinimumPhaseStep.h"
#include "tools/steptable/StepTableFile.h"
#include "tools/steptable/TellingEntries.h"

namespace {

// The shipped step: a Blackman-windowed sinc with its cutoff at the output Nyquist frequency,
// 32 zero crossings a side, 256 entries per output sample.
StepDesign ShippedDesign() {
    // These values give 2 * 32 * 256 + 1 = 16385 entries, so the last index is 16384, which is
    // also the last telling entry. A smaller table would put some telling entries out of range.
    StepDesign design;
    design.zeroCrossings = 32;
    design.oversampling = 256;
    design.cutoff = 1.0;
    design.magnitudeFloor = 1e-9;
    return design;
}

// The step needs more entries than the largest telling index, as the lookups below are not
// range-checked.
void PrintReport(const std::vector<double>& step, int oversampling) {
    std::printf("%7s %10s %24s %24s %12s\n", "entry", "time", "reference", "generated", "difference");
    double worst = 0.0;
    for (const TellingEntry& telling : kTellingEntries) {
        const double value = step[telling.entry];
        const double difference = value - telling.value;
        worst = std::max(worst, std::fabs(difference));
        // Time is in output sample periods: entry 788 at 256 entries per sample is 3.078.
        std::printf("%7d %10.3f %24.17g %24.17g %+12.3e\n", telling.entry,
                    static_cast<double>(telling.entry) / oversampling, telling.value, value, difference);
    }
    std::printf("largest difference at the telling entries: %.3e\n", worst);

    const auto minimum = std::min_element(step.begin(), step.end());
    const auto maximum = std::max_element(step.begin(), step.end());
    // IntegrateToStep scales the last entry to 1, so a step from there has an entry that meets
    // this test.
    const auto firstHalf = std::find_if(step.begin(), step.end(), [](double v) { return v >= 0.5; });
    double tailDeviation = 0.0;
    // Entry 8192 is 32 output samples in, the middle of the 16385-entry table; from there on the
    // distance from the final value 1 is measured.
    for (std::size_t j = 8192; j < step.size(); ++j) {
        tailDeviation = std::max(tailDeviation, std::fabs(step[j] - 1.0));
    }
    std::printf("minimum %.10g at entry %d\n", *minimum, static_cast<int>(minimum - step.begin()));
    std::printf("first entry at or above 0.5: %d\n", static_cast<int>(firstHalf - step.begin()));
    std::printf("maximum %.10g at entry %d\n", *maximum, static_cast<int>(maximum - step.begin()));
    std::printf("largest |entry - 1| from entry 8192 on: %.6f\n", tailDeviation);
    std::printf("entry 0: %.10g, last entry: %.17g\n", step.front(), step.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.bin>\n", argv[0]);
        return 2;
    }
    const StepDesign design = ShippedDesign();
    const std::vector<double> step = DesignMinimumPhaseStep(design);
    // The table is written before it is compared, and the differences do not affect the exit code:
    // 2 means wrong usage, 1 a failed write and 0 a written table, however far it lies from the
    // reference.
    if (!WriteStepTableFile(argv[1], design.zeroCrossings, design.oversampling, step)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    PrintReport(step, design.oversampling);
    return 0;
}
