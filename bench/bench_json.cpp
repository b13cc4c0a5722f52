// Reading JSON objects of many members: the game's Json (members found by a hash index) against
// nlohmann's plain ordered object (members found by search, so each new member searches all
// the ones before it). The sizes run up to the 180,000-member settings cache of about 4 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Json.h"

using namespace rf;

namespace {

// {"setting000000":0,...} with n members, as a settings server could answer.
std::string ObjectText(int64_t n) {
    std::string s = "{";
    char key[32];
    for (int64_t i = 0; i < n; ++i) {
        std::snprintf(key, sizeof key, "%s\"setting%06lld\":", i ? "," : "",
                      static_cast<long long>(i));
        s += key;
        s += std::to_string(i);
    }
    return s + "}";
}

void BM_ParseObject(benchmark::State& state) {
    std::string text = ObjectText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ParseJson(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseObject)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Arg(180000)->Complexity();

// The same text into nlohmann::ordered_json, the type the game used before; the largest size
// is left out (it takes about 16 s).
void BM_ParseObjectOrderedJson(benchmark::State& state) {
    std::string text = ObjectText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseObjectOrderedJson)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity();

// Building an object member by member and looking each member up again, as the stores and
// the cache writer do.
void BM_BuildAndFind(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        Json j = Json::object();
        for (int64_t i = 0; i < n; ++i) j["k" + std::to_string(i)] = i;
        int64_t sum = 0;
        for (int64_t i = 0; i < n; ++i) sum += j["k" + std::to_string(i)].get<int64_t>();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_BuildAndFind)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace
