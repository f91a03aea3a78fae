// What the frames window waits for when a seller pastes a large frame: the placeholder and
// character check (run at each change of the source, on the window's thread) and the fill of
// an article, on 300 KB frames of three kinds: a shop design (styles, tables, the known
// placeholders), one full of placeholders that name no field, and one full of characters the
// auction house cannot store.

#include <benchmark/benchmark.h>

#include <string>

#include "store/description_frames.h"
#include "text/number.h"

namespace {

using namespace tellvaro;

constexpr std::size_t kFrameBytes = 300 * 1024;

std::string shop_design() {
  std::string f = "<div class=\"shop\">{Beschreibung}</div>\r\n";
  for (int i = 0; f.size() < kFrameBytes; ++i) {
    f += "<style>.zeile" + text::format_int(i) + " { color: #333; margin: 0 } p{padding:2px}</style>";
    f += "<table><tr><td title='{Artikelname}'>{Artikelname}</td><td>{Startpreis} EUR</td>"
         "<td>{Versandpreis_1} EUR ({Versand_1})</td></tr></table>\r\n";
    f += "<p>Impressum: Hans Händler, Musterweg 1, 12345 Musterstadt. Widerruf binnen 14 Tagen.</p>";
  }
  return f;
}

std::string unknown_placeholders() {
  std::string f = "{Beschreibung}";
  for (int i = 0; f.size() < kFrameBytes; ++i) f += "{Feld" + text::format_int(i) + "}";
  return f;
}

std::string foreign_characters() {
  std::string f = "{Beschreibung}";
  // Code points from U+3400 on, each once: none is in Windows-1252.
  for (char32_t c = 0x3400; f.size() < kFrameBytes; ++c) {
    f += static_cast<char>(0xE0 | (c >> 12));
    f += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    f += static_cast<char>(0x80 | (c & 0x3F));
  }
  return f;
}

template <std::string (*Make)()>
void Check(benchmark::State& state) {
  const std::string frame = Make();
  for (auto _ : state) benchmark::DoNotOptimize(store::frame_problem(frame));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(Check<shop_design>)->Name("BM_CheckFrame/ShopDesign300KB")->Unit(benchmark::kMillisecond);
BENCHMARK(Check<unknown_placeholders>)
    ->Name("BM_CheckFrame/UnknownPlaceholders300KB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Check<foreign_characters>)
    ->Name("BM_CheckFrame/ForeignCharacters300KB")
    ->Unit(benchmark::kMillisecond);

void Fill(benchmark::State& state) {
  const std::string frame = shop_design();
  store::Record article = store::empty_record();
  store::at(article, store::F::Artikelname) = store::Value::text("Vase <groß> & \"edel\" 'alt'");
  store::at(article, store::F::Startpreis) = store::Value::amount(12.5);
  store::at(article, store::F::Beschreibung) = store::Value::text("Schöne Vase.");
  for (auto _ : state) benchmark::DoNotOptimize(store::fill_frame(frame, article));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(Fill)->Name("BM_FillFrame/ShopDesign300KB")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
