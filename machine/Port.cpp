// A port and the buffers it owns.
#include "machine/Port.h"

#include <cstring>

#include "machine/Host.h"

// Copies the name, allocates only the buffers the kind bits ask for, and frees all of them on
// destruction.
CPort::CPort(CHost* host, CMachine* owner, int kind, const char* name)
    : kind(kind), audioBuffer(nullptr), controlBuffer(nullptr), owner(owner), name(nullptr) {
    const std::size_t length = name != nullptr ? std::strlen(name) : 0;
    // A null name becomes an empty string, so Name() never returns null.
    this->name = new char[length + 1];
    if (length > 0) std::memcpy(this->name, name, length);
    this->name[length] = '\0';
    // PortStereo without PortAudio allocates nothing.
    if (kind & PortAudio) audioBuffer = new CAudioBuffer(host->GetBlockSize(), (kind & PortStereo) != 0);
    if (kind & PortControl) controlBuffer = new CControlBuffer();
}

CPort::~CPort() {
    delete[] name;
    delete audioBuffer;
    delete controlBuffer;
}
