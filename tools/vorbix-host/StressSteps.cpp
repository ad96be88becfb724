// The torture's steps in the order they run.
#include "tools/vorbix-host/StressSteps.h"

#include "tools/vorbix-host/StressSupport.h"

namespace {
using namespace stress;

// The table pairs each step's name and description with the function that runs it, and its order
// is the running order. Callers read it through StressSteps. The flag after the description tells
// whether the step's whole output can be compared bit for bit: it is false for cycles, loads,
// editor and threads, which are compared on a short fresh render instead, the kind of playing
// PlayFreshInstance does.
const std::vector<CStressStep> kSteps = {
    {"rates", "sample rates 1 Hz to 768 kHz and hostile ones, also changed while playing", true, StepRates},
    {"blocks", "blocks of 0 to 65536 frames and beyond the announced length, a new length every call", true, StepBlocks},
    {"schedule", "the same notes at block 512 and at varying block lengths render the same samples", true, StepSchedule},
    {"deltas", "event frames negative, at and far past the end of the block", true, StepDeltas},
    {"events", "floods of events, every status byte, sysex, foreign types, null and negative counts", true, StepEvents},
    {"params", "hostile parameter values on every index and on missing ones", true, StepParameters},
    {"texts", "every text call with a canary past the buffer", true, StepTexts},
    {"cando", "effCanDo with null, known and 1 MiB texts", true, StepCanDo},
    {"opcodes", "every opcode 0 to 127 (and beyond) with null, zeroed and extreme arguments", true, StepOpcodes},
    {"close", "effClose in every state of an instance", true, StepClose},
    {"instances", "100 instances at once", true, StepInstances},
    {"cycles", "create/destroy cycles with memory measured", false, StepCycles},
    {"loads", "load/unload cycles of the module with memory measured", false, StepLoads},
    {"editor", "editor open/close rounds and idle without an editor", false, StepEditor},
    {"threads", "an audio thread rendering while three threads set parameters, read texts and open the editor",
     false, StepThreads},
};
}  // namespace

// Hands out the table itself, so references to its entries stay valid for the whole run.
const std::vector<CStressStep>& StressSteps() { return kSteps; }

// The instance is local, so each call begins with a new one and destroys it before returning.
void PlayFreshInstance(CStressContext& context, const char* label) {
    CStressInstance instance(context);
    instance.Start();
    instance.Play(label);
}
