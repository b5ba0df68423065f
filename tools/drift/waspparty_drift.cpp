// waspparty-drift: runs head motions through the real rig and prints, for anti-drift off, on,
// and on with the compass, the yaw error of the view at 10 s, 60 s and 10 min and the share of
// each real turn the view kept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NumberText.h"
#include "platform/headpose/ImuRecorder.h"
#include "platform/headpose/ImuTrace.h"
#include "platform/headpose/TraceImu.h"
#include "tools/drift/DriftRun.h"
#include "tools/drift/DriftTraces.h"

namespace {

// Goes to stderr so that stdout holds nothing but the table; the motion names come from
// DriftTraces, so a new motion shows up here by itself.
void Usage() {
    std::fprintf(stderr,
                 "usage: waspparty-drift [--seconds S] [--markdown] [--record FILE] TRACE...\n"
                 "TRACE is a sensor trace file (CSV, see the README), 'all' or a built-in "
                 "motion:");
    for (const auto& n : drift::DriftTraces::Names()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
}

// A mark the run never reached is NaN and prints as a dash; other values carry their sign, as in
// +1.50.
std::string Degrees(float v) {
    if (std::isnan(v)) return "-";
    char b[32];
    std::snprintf(b, sizeof b, "%+.2f", v);
    return b;
}

std::string Turns(const std::vector<drift::DriftTurn>& turns) {
    if (turns.empty()) return "-";
    float least = 1e9f, sum = 0;
    for (const auto& t : turns) {
        least = std::min(least, t.Kept());
        sum += t.Kept();
    }
    char b[64];
    std::snprintf(b, sizeof b, "%.1f%% (mean %.1f%%, %zu)", 100 * least, 100 * sum / turns.size(),
                  turns.size());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 600;
    bool markdown = false;
    std::string record;  // the first run's sensors, written as a trace
    std::vector<std::string> traces;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            const engine::Result<double> n = engine::NumberText::Parse<double>(argv[++i]);
            // Text that is no number becomes 0 and fails the same check as a zero or negative
            // length; the negated comparison also turns away NaN.
            seconds = n.ValueOr(0);
            if (!(seconds > 0)) {
                std::fprintf(stderr, "waspparty-drift: --seconds takes a positive number\n");
                return 2;
            }
        } else if (a == "--record" && i + 1 < argc) {
            record = argv[++i];
        } else if (a == "--markdown") {
            markdown = true;
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "all") {
            for (const auto& n : drift::DriftTraces::Names()) traces.push_back(n);
        } else {
            // Not checked here: a name that is no built-in motion is opened as a file when its
            // turn comes.
            traces.push_back(a);
        }
    }
    if (traces.empty()) {
        Usage();
        return 2;
    }
    if (markdown)
        std::printf(
            "| Trace | Mode | 10 s | 60 s | 10 min | Turns kept: least (mean, count) |\n"
            "|---|---|---|---|---|---|\n");
    else
        std::printf("%-14s %-19s %9s %9s %9s %8s %8s  %s\n", "trace", "mode", "err@10s", "err@60s",
                    "err@10min", "estimate", "samples", "turns kept: least (mean, count)");
    const drift::DriftMode modes[] = {drift::DriftMode::kOff, drift::DriftMode::kAntiDrift,
                                      drift::DriftMode::kCompass};
    for (const std::string& name : traces) {
        for (drift::DriftMode mode : modes) {
            // A new source for each mode starts every run at the beginning of the motion, with the
            // same default seed, so the rows of one trace can be compared. Built-in names are
            // tried first and win over a file of the same name.
            std::shared_ptr<platform::HeadPoseSource> source = drift::DriftTraces::Simulate(name);
            double length = seconds;
            if (!source) {
                auto trace = platform::ImuTrace::Load(name);
                if (!trace) {
                    std::fprintf(stderr, "waspparty-drift: %s\n", trace.Error().c_str());
                    Usage();
                    return 2;
                }
                // The error is the view's yaw minus the true yaw, so a trace without truth has
                // nothing to measure.
                if (!trace->hasTruth) {
                    std::fprintf(stderr,
                                 "waspparty-drift: %s has no true orientation (true_w ...) to "
                                 "measure against\n",
                                 name.c_str());
                    return 2;
                }
                auto replay = std::make_shared<platform::TraceImu>(std::move(*trace));
                // A run never outlasts its recording: a 45 s trace under the default 600 s runs
                // for 45 s, and its 60 s and 10 min columns show a dash.
                length = std::min(seconds, replay->DurationSeconds());
                source = replay;
            }
            std::shared_ptr<platform::ImuRecorder> recorder;
            if (!record.empty()) {
                recorder = std::make_shared<platform::ImuRecorder>(source, record);
                if (const engine::Status open = recorder->Open(); !open) {
                    std::fprintf(stderr, "waspparty-drift: %s\n", open.Error().c_str());
                    return 2;
                }
                // The run reads through the recorder, which holds the real source. Clearing the
                // name limits recording to the first run, that is the first trace with anti-drift
                // off, and keeps later runs from opening the same file again.
                source = recorder;
                record.clear();
            }
            drift::DriftRun::Options o;
            o.mode = mode;
            o.seconds = length;
            const drift::DriftResult r = drift::DriftRun::Run(source, o);
            if (recorder) {
                // Closed before the row is printed, so a recording that failed ends the tool with
                // 1, apart from the 2 used for bad arguments and traces.
                if (const engine::Status closed = recorder->Close(); !closed) {
                    std::fprintf(stderr, "waspparty-drift: %s\n", closed.Error().c_str());
                    return 1;
                }
            }
            if (markdown)
                std::printf("| %s | %s | %s | %s | %s | %s |\n", name.c_str(),
                            drift::DriftRun::ModeName(mode), Degrees(r.errorAt10s).c_str(),
                            Degrees(r.errorAt60s).c_str(), Degrees(r.errorAt600s).c_str(),
                            Turns(r.turns).c_str());
            else
                std::printf("%-14s %-19s %9s %9s %9s %8.4f %8lld  %s\n", name.c_str(),
                            drift::DriftRun::ModeName(mode), Degrees(r.errorAt10s).c_str(),
                            Degrees(r.errorAt60s).c_str(), Degrees(r.errorAt600s).c_str(),
                            r.driftEstimate, r.samplesTaken, Turns(r.turns).c_str());
            // Shows each row as soon as its run ends, even when stdout is a pipe or a file and
            // would be buffered.
            std::fflush(stdout);
        }
    }
    return 0;
}
