#include <benchmark/benchmark.h>

#include "quiz/generatedVariant.h"
#include "quiz/quizVariant.h"

namespace trigtest {
namespace {

// What the seat and the service do for each attempt: draw the variant of an identity and key it.
void BM_GenerateAndKey(benchmark::State& state) {
    int identity = firstGeneratedIdentity;
    for (auto _ : state) {
        const QuizVariant model = generatedVariant(identity);
        benchmark::DoNotOptimize(model.key());
        identity = identity == lastGeneratedIdentity ? firstGeneratedIdentity : identity + 1;
    }
}

// And what it takes to show one: the 24 texts and the 24 spoken ones.
void BM_GenerateKeyAndWords(benchmark::State& state) {
    int identity = firstGeneratedIdentity;
    for (auto _ : state) {
        const QuizVariant model = generatedVariant(identity);
        benchmark::DoNotOptimize(model.key());
        benchmark::DoNotOptimize(model.texts());
        benchmark::DoNotOptimize(model.spokenTexts());
        identity = identity == lastGeneratedIdentity ? firstGeneratedIdentity : identity + 1;
    }
}

BENCHMARK(BM_GenerateAndKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateKeyAndWords)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trigtest
