// The stress mode's runner: picks the steps, runs each in a child process, and in the child runs the step
// twice on fresh threads to compare what it rendered.
#include "tools/vorbix-host/StressMode.h"

#include <cstdio>
#include <exception>
#include <sstream>

#include "tools/common/ScriptRenderer.h"
#include "tools/common/ToolError.h"
#include "tools/vorbix-host/StressProcess.h"
#include "tools/vorbix-host/StressSteps.h"

namespace {
// An empty only list selects every step; a name in skip is left out even if only names it too.
struct CStressOptions {
    bool quick = false;
    bool help = false;
    bool list = false;
    bool verbose = false;
    std::vector<std::string> only, skip;
    std::string child;  // set in the child process: the one step it runs
};

// Empty pieces are dropped, so "a,,b," gives a and b, and a lone comma gives an empty list.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::stringstream stream(text);
    std::string name;
    while (std::getline(stream, name, ','))
        if (!name.empty()) names.push_back(name);
    return names;
}

// Answers null for an unknown name, which the option parser turns into an error.
const CStressStep* FindStep(const std::string& name) {
    for (const CStressStep& step : StressSteps())
        if (name == step.name) return &step;
    return nullptr;
}

CStressOptions ParseStressOptions(const std::vector<std::string>& args) {
    CStressOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the following argument and moves i past it, so the loop does not read the value as
        // an option. The reference arg stays bound to the option itself, which is why it can still
        // be compared after this call.
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw CToolError("stress: " + arg + " needs step names");
            return args[++i];
        };
        if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--only" || arg == "--skip" || arg == "--child") {
            // Names are checked while parsing, so a misspelt step stops the run before any child
            // starts. RunStress also relies on this when it dereferences FindStep for the child's
            // step. Giving --only or --skip again replaces the earlier list.
            const std::vector<std::string> names = SplitNames(next());
            for (const std::string& name : names)
                if (FindStep(name) == nullptr) throw CToolError("stress: no step " + name + " (see --list)");
            if (arg == "--child") {
                if (names.size() != 1) throw CToolError("stress: --child runs one step");
                options.child = names[0];
            } else {
                (arg == "--only" ? options.only : options.skip) = names;
            }
        } else {
            throw CToolError("stress: unknown option " + arg);
        }
    }
    return options;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

// In the child: the step on a fresh thread, then again (or a short render) on another, compared.
int RunChild(const std::string& path, const CStressStep& step, bool quick, bool verbose) {
    // Comes first so that a crash or hang in anything below is already reported under the step's
    // name.
    CStage::StartWatch(step.name, verbose);
    CPluginHost host(44100, 512);
    CStressReport report(step.name);
    // Each run gets its own context, and with it a new digest and its own load of the module. The
    // digest is read right after RunOnFreshThread, which must therefore come back only when the
    // body is done.
    auto run = [&](CStressReport& into, void (*body)(CStressContext&)) {
        CStressContext context(path, host, into, quick);
        RunOnFreshThread([&] {
            // An exception that leaves a thread's function ends the process, so it becomes an
            // ordinary failure here.
            try {
                body(context);
            } catch (const std::exception& error) {
                into.Fail(std::string("error: ") + error.what());
            }
        });
        return context.digest.Value();
    };
    // Stands in for a step whose output depends on timing, such as the threads step, where two
    // runs cannot be expected to match.
    auto fresh = [](CStressContext& context) { PlayFreshInstance(context, "fresh instance"); };
    const uint64_t first = run(report, step.run);
    // Limits the second run until the step enters a stage of its own.
    CStage::Enter("the same again on a fresh thread", 300);
    // The repeat has a separate report, which the exit code does not read. It counts only through
    // its digest, so a fault seen in both runs is not printed twice.
    CStressReport repeat(step.name);
    repeat.Mute();
    uint64_t again[2];
    // A deterministic step is compared with its own first run and needs one more; any other needs
    // two short renders to compare with each other.
    if (step.deterministic) {
        again[0] = first;
        again[1] = run(repeat, step.run);
    } else {
        again[0] = run(repeat, fresh);
        again[1] = run(repeat, fresh);
    }
    if (again[0] != again[1])
        report.Fail(step.deterministic ? "a second run on a fresh thread renders different output"
                                       : "two fresh instances on fresh threads render different output");
    return report.Failures() == 0 ? 0 : 1;
}
}  // namespace

std::string StressUsage(const std::string& program) {
    std::string text = "       " + program +
                       " stress PLUGIN [--quick] [--only STEP,...] [--skip STEP,...] [--list] [--verbose]\n\n"
                       "stress  puts the plug-in through what a hostile host could do, step by step, each step in a\n"
                       "        child process with a time limit. After every call it checks: no crash, no hang, every\n"
                       "        output frame written, finite and not subnormal, nothing written past the buffers;\n"
                       "        and a second run on a fresh thread must render the same. --quick: smaller sizes\n"
                       "        and a 20 s thread run instead of 60 s. --verbose: every stage with its time.\n"
                       "        Steps:\n";
    for (const CStressStep& step : StressSteps()) {
        std::string name = step.name;
        // Pads the name to ten columns so the descriptions line up; a longer name would be cut.
        name.resize(10, ' ');
        text += "          " + name + step.what + "\n";
    }
    return text;
}

int RunStress(const std::string& pluginPath, const std::vector<std::string>& args) {
    const CStressOptions options = ParseStressOptions(args);
    if (options.help || options.list) {
        std::fputs(StressUsage("vorbix-host").c_str(), stdout);
        return 0;
    }
    // This is where the process started further down ends up: it runs its one step and never
    // reaches the loop that starts children.
    if (!options.child.empty()) return RunChild(pluginPath, *FindStep(options.child), options.quick, options.verbose);

    // The watchdog inside the child names the stage that hangs; this limit only catches a child whose
    // watchdog could not run.
    const double limitSeconds = options.quick ? 600.0 : 1800.0;
    int failed = 0, ran = 0;
    // Steps run in the order of the table, whatever order the command line names them in.
    for (const CStressStep& step : StressSteps()) {
        if (!options.only.empty() && !Contains(options.only, step.name)) continue;
        if (Contains(options.skip, step.name)) continue;
        std::vector<std::string> childArgs = {"stress", pluginPath, "--child", step.name};
        // The child sees only these arguments, so the flags have to be handed on.
        if (options.quick) childArgs.push_back("--quick");
        if (options.verbose) childArgs.push_back("--verbose");
        std::printf("step %s: %s\n", step.name, step.what);
        // The child writes to the same output. Without the flush this heading could appear after
        // the child's own lines.
        std::fflush(stdout);
        const CChildOutcome outcome = RunChildProcess(childArgs, limitSeconds);
        ++ran;
        std::string verdict;
        // The order of the tests matters. A child that was stopped has no exit code of its own,
        // and after a crash the code may be a signal number, so both cases are settled before the
        // code is compared with the hang code.
        if (!outcome.finished)
            verdict = "FAIL (no answer within " + std::to_string(static_cast<int>(limitSeconds)) + " s)";
        else if (outcome.crashed)
            verdict = "FAIL (crashed, code " + std::to_string(outcome.exitCode) + ")";
        else if (outcome.exitCode == CStage::kHangExitCode)
            verdict = "FAIL (hang)";
        else if (outcome.exitCode != 0)
            verdict = "FAIL";
        else
            verdict = "ok";
        if (verdict != "ok") ++failed;
        std::printf("%s %s (%.1f s)\n", verdict.c_str(), step.name, outcome.seconds);
        std::fflush(stdout);
    }
    std::printf("stress: %d of %d steps passed%s\n", ran - failed, ran, options.quick ? " (quick)" : "");
    // A selection that leaves no step, such as the same name in --only and --skip, answers 1
    // instead of passing with nothing tested.
    return failed == 0 && ran > 0 ? 0 : 1;
}
