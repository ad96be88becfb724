// The toolkit's two error reporters: a message box that returns, and one that ends the process.
#pragma once

// Both format printf-style and show the text in a message box captioned "Brackwin".
void ErrorBox(const char* format, ...);
// Shows the text, then ends the process with exit code -1 through the runtime's normal exit.
[[noreturn]] void FatalError(const char* format, ...);

// Where reported texts go; the default shows the message box. Tests replace it, since a message box
// waits for a person. Returns the presenter that was in place; null restores the message box.
using ErrorPresenter = void (*)(const char* text);
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);
