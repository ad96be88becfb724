// The error reporters: printf-style text in an exactly sized buffer, shown in a "Brackwin" message box.
#include "gui/ErrorReporting.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "gui/Error.h"

namespace {

const char kCaption[] = "Brackwin";

#if defined(_WIN32)
void ShowMessageBox(const char* text) { MessageBoxA(nullptr, text, kCaption, MB_ICONERROR); }
#else
// X11 has no message box of its own; the host's terminal or log gets the text.
void ShowMessageBox(const char* text) { std::fprintf(stderr, "%s: %s\n", kCaption, text); }
#endif

ErrorPresenter presenter = ShowMessageBox;

void Report(const char* format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) return;
    std::unique_ptr<char[]> text(new char[length + 1]);
    std::vsnprintf(text.get(), length + 1, format, arguments);
    presenter(text.get());
}

}  // namespace

const char kFatalErrorRaised[] = "Fatal Error Reported";

ErrorPresenter SetErrorPresenter(ErrorPresenter replacement) {
    const ErrorPresenter previous = presenter;
    presenter = replacement != nullptr ? replacement : ShowMessageBox;
    return previous;
}

void ErrorBox(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Report(format, arguments);
    va_end(arguments);
}

void FatalError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Report(format, arguments);
    va_end(arguments);
    RaiseError(kFatalErrorRaised);
}
