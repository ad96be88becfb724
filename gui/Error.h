// How the editor toolkit and the picture decoder report failures: an exception whose value is its message text.
#pragma once

// Every failure is thrown as a `const char*` pointing at a fixed message text with static storage
// (for example "PNG File Header Not Found"). Callers catch `const char*` and may compare the text.
// Nothing inside the editor catches these; whatever calls into the editor from the host's side must,
// so that none of them reaches the host.
[[noreturn]] inline void RaiseError(const char* message) { throw message; }
