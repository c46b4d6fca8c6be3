#include "bench_scale.h"
#include "governance/coverage/treemap.h"
#include "governance/views/treemap_canvas.h"
#include "widget_benchmarks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

std::vector<quorl::CoverageFile> treemapBenchFiles()
{
    static const char *const tops[] = {"src", "lib", "tests", "docs", "packages/web/src", "packages/api/src"};
    std::vector<quorl::CoverageFile> files;
    for (int index = 0; index < quorl::bench::scaled(50'000); ++index) {
        quorl::CoverageFile file;
        file.path = std::string(tops[index % 6]) + "/module" + std::to_string(index % 400) + "/part" +
                    std::to_string(index % 17) + "/file" + std::to_string(index) + ".ts";
        file.lines = 1 + (index * 37) % 900;
        if (index % 3 == 0)
            file.patterns = {"/p"};
        if (index % 5 == 0)
            file.principles = {"/q"};
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    const std::vector<quorl::CoverageFile> files = treemapBenchFiles();
    const QRectF area(0, 0, 1400, 800);
    benchmark::RegisterBenchmark("TreeAndCellsOfFiftyThousandFiles", [&](benchmark::State &state) {
        std::size_t cells = 0;
        for (auto _ : state) {
            const quorl::TreemapNode root = quorl::Treemap::tree(files, "");
            cells = quorl::Treemap::cells(root, area, 1.5, 6).size();
        }
        state.counters["cells"] = double(cells);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    const quorl::TreemapNode tree = quorl::Treemap::tree(files, "");
    benchmark::RegisterBenchmark("CellsOfTheTreeAlone", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(quorl::Treemap::cells(tree, area, 1.5, 6));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("OnePaintOfTheCells", [&](benchmark::State &state) {
        quorl::TreemapCanvas canvas;
        canvas.resize(area.size().toSize());
        canvas.draw(quorl::Treemap::cells(quorl::Treemap::tree(files, ""), area, 1.5, 6), std::nullopt,
                    files[7].path);
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state)
            canvas.render(&image);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    return benchmarks.run();
}
