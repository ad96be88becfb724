// Splits an event script into per-block actions in the order the renderers apply them.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/ControlEvent.h"
#include "tools/common/EventScript.h"

struct CScheduledAction {
    enum Kind { ApplyParameter, PushEvent };
    Kind kind;
    int64_t block;
    int32_t index;        // ApplyParameter: parameter index
    double value;         // ApplyParameter: parameter value
    CControlEvent event;  // PushEvent: zeroed record, time relative to the block's first frame
    int32_t source;       // the script line it came from
};

// The actions of one block, a view into the schedule.
class CActionRange {
public:
    CActionRange(const CScheduledAction* first, const CScheduledAction* last) : first(first), last(last) {}
    const CScheduledAction* begin() const { return first; }
    const CScheduledAction* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }

private:
    const CScheduledAction* first;
    const CScheduledAction* last;
};

// For each block of blockSize frames: first every parameter line of the block in file order, then every
// other line of the block in file order (those become events whose time is the frame within the block).
class CBlockSchedule {
public:
    CBlockSchedule(const CEventScript& script, int blockSize);

    CActionRange ActionsOfBlock(int64_t block) const;
    int BlockSize() const { return blockSize; }

private:
    std::vector<CScheduledAction> actions;  // ordered by block, parameters first, then file order
    int blockSize;
};

// The event record a script line pushes into the kit's input (all zero but the fields its kind uses).
CControlEvent EventOfLine(const CScriptLine& line, int32_t time);
