// Reading and writing a record text of about 1 MB: a party update carrying a few
// thousand city records.
#include <benchmark/benchmark.h>

#include <string>

#include "codec/Deflate.h"
#include "codec/Json.h"

namespace {

using namespace Kelvarin::Codec;

// Derives the varying fields from i, so the records differ while each run writes the same text.
// City 130, for example, gets id 100130, playerId -3 (130 % 8 is 2) and position (2, 1) on rows of
// 128.
void WriteCity(RecordWriter& w, int i) {
  w.BeginObject();
  w.Field("id", 100000 + i);
  w.Field("playerId", -1 - i % 8);
  w.Field("playerDeviceId", "6f9619ff-8b86-4d11-b42d-00c04fc964ff");
  // Cities 0, 3, 6 and so on get a name with an apostrophe and a backslash, so the strings are not
  // all plain letters.
  w.Field("name", i % 3 ? "Ardel" : "O'Brien's \\ Keep");
  w.Field("xPos", i % 128);
  w.Field("zPos", i / 128);
  w.Field("size", 1 + i % 20);
  w.Field("isFloating", false);
  w.Field("movePoints", 1);
  w.Field("isAttacked", i % 7 == 0);
  w.Field("territory", "12;5;13;5;14;5;12;6;13;6;14;6;12;7");
  w.Field("workingTerritory", "12;5;13;5;14;6");
  w.Field("manage", 3);
  w.Field("buildings", "1;4;7;12");
  w.Field("constructionType", 0);
  w.Field("totalProduction", 1234);
  w.Field("totalFood", 56);
  w.Field("totalCulture", 789);
  w.Field("isCapital", i == 0);
  w.Field("nbCityExpansions", 2);
  w.Field("maxHP", 25);
  w.Field("currentHP", 25);
  w.Field("defense", 7);
  w.Field("spyDefense", 1);
  w.Field("civilDisorderPower", 0);
  w.Field("civilDisorderTurnsLeft", 0);
  w.EndObject();
}

constexpr int kCities = 1900;  // about 1 MB

std::string WriteRecordText() {
  RecordWriter w;
  // Asks for 1,048,576 up front, near the expected length, to keep buffer growth from weighing on
  // the timing.
  w.Reserve(1 << 20);
  w.BeginObject();
  w.Field("cmd", "C27");
  w.BeginArray("cities");
  for (int i = 0; i < kCities; ++i) WriteCity(w, i);
  w.EndArray();
  w.EndObject();
  return w.Take();
}

// The text is built and freed inside the loop, so both are timed. Its length is the same in every
// iteration, so the last one stands for all in the byte rate.
void BM_WriteRecordText(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = WriteRecordText();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteRecordText)->Unit(benchmark::kMillisecond);

// The input is written once before the loop. Each iteration also destroys the parsed value, so the
// cost of freeing the tree is included.
void BM_ReadRecordText(benchmark::State& state) {
  const std::string text = WriteRecordText();
  for (auto _ : state) {
    JsonValue v = ParseJson(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadRecordText)->Unit(benchmark::kMillisecond);

// Parsing happens before the loop, leaving just the writing of an already built value to be timed.
void BM_WriteStandardJson(benchmark::State& state) {
  const JsonValue v = ParseJson(WriteRecordText());
  for (auto _ : state) {
    std::string out = WriteJson(v);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_WriteStandardJson)->Unit(benchmark::kMillisecond);

void BM_DeflateRecordText(benchmark::State& state) {
  const std::string text = WriteRecordText();
  for (auto _ : state) benchmark::DoNotOptimize(DeflateRaw(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_DeflateRecordText)->Unit(benchmark::kMillisecond);

// Packing is done before the loop. The rate counts unpacked bytes, as in the deflate benchmark, so
// the two figures can be compared directly.
void BM_InflateRecordText(benchmark::State& state) {
  const std::string text = WriteRecordText();
  const Bytes packed = DeflateRaw(text);
  for (auto _ : state) benchmark::DoNotOptimize(InflateRawText(packed, 64 << 20));
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_InflateRecordText)->Unit(benchmark::kMillisecond);

}  // namespace
