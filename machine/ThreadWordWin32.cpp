// Win32 back end of the thread word: a TLS slot holding the word as its pointer value.
#include <windows.h>

#include "machine/ThreadWord.h"

CThreadWord::CThreadWord(uint32_t initialValue) : initialValue(initialValue), slot(TlsAlloc()) {}

CThreadWord::~CThreadWord() {
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(static_cast<DWORD>(slot));
}

uint32_t CThreadWord::Get() const {
    if (slot == TLS_OUT_OF_INDEXES) return initialValue;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(TlsGetValue(static_cast<DWORD>(slot)))) ^ initialValue;
}

void CThreadWord::Set(uint32_t value) {
    if (slot != TLS_OUT_OF_INDEXES)
        TlsSetValue(static_cast<DWORD>(slot), reinterpret_cast<void*>(uintptr_t(value ^ initialValue)));
}
