// Per-block ordering of script lines.
#include "tools/common/BlockSchedule.h"

#include <algorithm>
#include <cstring>

// Sorts the lines of a script into the audio blocks they fall in, so a caller can fetch one
// block's actions at a time. The constructor turns each line into an action, either a parameter to
// apply or an event made by EventOfLine, and sorts them by block with parameters first.
// ActionsOfBlock then relies on that order to find a block by binary search.
CControlEvent EventOfLine(const CScriptLine& line, int32_t time) {
    CControlEvent event;
    // Off and Trigger set no value, so theirs stays zero.
    std::memset(&event, 0, sizeof event);
    event.time = time;
    event.index = line.index;
    switch (line.kind) {
        case ScriptKind::Note:
            event.kind = EventNoteOn;
            event.value = VelocityToValue(line.velocity);
            break;
        case ScriptKind::Off:
            event.kind = EventNoteOff;
            break;
        case ScriptKind::Trigger:
            event.kind = EventTrigger;
            break;
        case ScriptKind::Param:
        case ScriptKind::InputParam:
            event.kind = EventParameter;
            event.value = line.value;
            break;
    }
    return event;
}

CBlockSchedule::CBlockSchedule(const CEventScript& script, int blockSize) : blockSize(blockSize) {
    actions.reserve(script.lines.size());
    for (const CScriptLine& line : script.lines) {
        CScheduledAction action{};
        // With blocks of 64, frame 130 falls in block 2 at offset 2. The block size must not be 0.
        action.block = line.frame / blockSize;
        action.source = line.source;
        // Only Param is applied ahead of the block and loses its offset; InputParam goes on as an
        // event with its time.
        if (line.kind == ScriptKind::Param) {
            action.kind = CScheduledAction::ApplyParameter;
            action.index = line.index;
            action.value = line.value;
        } else {
            action.kind = CScheduledAction::PushEvent;
            action.event = EventOfLine(line, static_cast<int32_t>(line.frame - action.block * blockSize));
        }
        actions.push_back(action);
    }
    // Stable, so file order survives within each block and group.
    std::stable_sort(actions.begin(), actions.end(), [](const CScheduledAction& a, const CScheduledAction& b) {
        if (a.block != b.block) return a.block < b.block;
        // A Param at frame 50 thus precedes a Note at frame 10 of the same block.
        return a.kind == CScheduledAction::ApplyParameter && b.kind != CScheduledAction::ApplyParameter;
    });
}

CActionRange CBlockSchedule::ActionsOfBlock(int64_t block) const {
    const auto byBlock = [](const CScheduledAction& action, int64_t b) { return action.block < b; };
    const auto first = std::lower_bound(actions.begin(), actions.end(), block, byBlock);
    auto last = first;
    while (last != actions.end() && last->block == block) ++last;
    const CScheduledAction* base = actions.data();
    // A block without actions gives two equal pointers. They point into actions, so they hold only
    // while the schedule exists.
    return CActionRange(base + (first - actions.begin()), base + (last - actions.begin()));
}
