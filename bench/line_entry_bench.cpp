// SPDX-License-Identifier: MIT
// The cost of reading numbers and of editing a line: the scan of typical
// entries, parse_number on a long text, and a full 255-character entry typed
// and edited key by key on the headless device.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "headless/headless_device.h"
#include "line_entry/line_editor.h"
#include "line_entry/line_entry.h"
#include "numbers/number_syntax.h"

namespace {

void scan_entries(benchmark::State& state) {
  const std::vector<vx::Text> entries = {
      "12",   " 1.5e3 ",     "- 1 . 5 e 2", "&HFFFF",
      "4700", "0.000000033", "12.5%",       "1234567890.123456789012"};
  for (auto _ : state) {
    for (const vx::Text& text : entries) benchmark::DoNotOptimize(vx::entry_value<double>(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries.size()));
}
BENCHMARK(scan_entries);

void parse_long_text(benchmark::State& state) {
  const vx::Text text = std::string(255, '7') + "E-200 and more";
  for (auto _ : state) benchmark::DoNotOptimize(vx::parse_number(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(parse_long_text);

void edit_full_line(benchmark::State& state) {
  vx::HeadlessDevice device({});
  vx::Console console(device);
  std::int64_t keys = 0;
  for (auto _ : state) {
    console.place_cursor(20, 41);
    vx::LineEditor editor(console);
    for (int i = 0; i < 255; ++i) editor.press(vx::KeyEntry::ordinary('0' + i % 10));
    editor.press(vx::KeyEntry::extended(vx::scan::home));
    editor.press(vx::KeyEntry::extended(vx::scan::ins));
    for (int i = 0; i < 100; ++i) {
      editor.press(vx::KeyEntry::extended(vx::scan::del));
      editor.press(vx::KeyEntry::ordinary('x'));
    }
    editor.press(vx::KeyEntry::ordinary(27));
    keys += 255 + 2 + 200 + 1;
  }
  state.SetItemsProcessed(keys);
}
BENCHMARK(edit_full_line);

}  // namespace

BENCHMARK_MAIN();
