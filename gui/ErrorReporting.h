// The toolkit's two error reporters: a message box that returns, and one that abandons what was being made.
#pragma once

// Both format printf-style and show the text in a message box captioned "Brackwin".
void ErrorBox(const char* format, ...);
// Shows the text, then raises kFatalErrorRaised: the editor being made is given up, and the host and its
// unsaved work go on. It never ends the process.
[[noreturn]] void FatalError(const char* format, ...);
extern const char kFatalErrorRaised[];

// Where reported texts go; the default shows the message box. Tests replace it, since a message box
// waits for a person. Returns the presenter that was in place; null restores the message box.
using ErrorPresenter = void (*)(const char* text);
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);
