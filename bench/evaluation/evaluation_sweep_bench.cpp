// SPDX-License-Identifier: MIT
// The whole input space of the window: every triple of the texts "1".."99",
// evaluated, and the corners of each accepted one computed.

#include "evaluation/side_evaluation.h"
#include "evaluation/triangle_geometry.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace {

std::array<std::string, 99> SideTexts()
{
    std::array<std::string, 99> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Index 0 gives "1" and index 98 gives "99", so zero and empty texts stay out of the
        // sweep.
        texts[i] = std::to_string(i + 1);
    }
    return texts;
}

void BM_EvaluationSweep(benchmark::State& state)
{
    // Made before the timed loop, so that the number formatting stays out of the figure.
    const std::array<std::string, 99> texts = SideTexts();
    std::int64_t accepted = 0;
    for (auto _ : state) {
        // Reset for each sweep, so the counter reports the accepted triples of one sweep, however
        // many iterations run.
        accepted = 0;
        std::uint32_t checksum = 0;
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                for (const std::string& c : texts) {
                    // Order counts: 3, 4, 5 and 5, 4, 3 are evaluated separately.
                    const TEvaluation result = EvaluateSides(a, b, c);
                    if (result.IsTriangle) {
                        ++accepted;
                        const TTriangleCorners corners = TriangleVertices(result.Sides, 410, 150);
                        checksum += static_cast<std::uint32_t>(corners[2].X * 131 + corners[2].Y);
                    }
                    checksum += static_cast<std::uint32_t>(result.ResultText.size());
                }
            }
        }
        // The checksum depends on each verdict's length and each accepted triangle's third corner;
        // handing it over here keeps the compiler from dropping that work as unused.
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["accepted"] = static_cast<double>(accepted);
    // One iteration covers 99 * 99 * 99 = 970299 triples; kIsRate divides the total by the
    // measured time.
    state.counters["triples/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 99.0 * 99.0 * 99.0, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EvaluationSweep)->Unit(benchmark::kMillisecond);

} // namespace
