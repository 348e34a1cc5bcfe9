#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "plot/GraphPlotter.h"
#include "ui/PlotArea.h"
#include "ui/PlotCanvas.h"
#include "ui/vectorState.h"

namespace {

using trigtest::clearUpperVectorState;
using trigtest::PlotArea;
using trigtest::PlotCanvas;
using trigtest::PlotRequest;

// picGraph's size in the test window, and its canvas inside the border.
constexpr QSize plotAreaSize(673, 457);
constexpr QSize canvasSize(669, 453);

// Shared machines are noisy: the minimum over repetitions is the steadiest figure.
void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->Repetitions(15)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_PlotGraphOntoCanvas(benchmark::State& state) {
    PlotCanvas canvas;
    canvas.resize(canvasSize, 1.0);
    const PlotRequest request{};
    for (auto _ : state) {
        trigtest::plotGraph(request, canvas);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
    state.counters["width"] = canvas.image().width();
    state.counters["height"] = canvas.image().height();
}
BENCHMARK(BM_PlotGraphOntoCanvas)->Apply(configure);

// The same with a library call for every sample, as the curve was drawn before the stepwise
// evaluation.
void BM_PlotGraphOntoCanvasDirect(benchmark::State& state) {
    PlotCanvas canvas;
    canvas.resize(canvasSize, 1.0);
    const PlotRequest request{};
    for (auto _ : state) {
        trigtest::plotGraph(request, canvas, trigtest::CurveEvaluation::Direct);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
BENCHMARK(BM_PlotGraphOntoCanvasDirect)->Apply(configure);

// What the test window's button does: the same, plus keeping the request.
void BM_PlotAreaPlot(benchmark::State& state) {
    PlotArea area(nullptr);
    area.resize(plotAreaSize);
    area.show();
    const PlotRequest request{};
    for (auto _ : state) {
        area.plot(request);
        benchmark::DoNotOptimize(area.canvas().constBits());
    }
}
BENCHMARK(BM_PlotAreaPlot)->Apply(configure);

// The plotter's own share: sampling and the calls, onto a surface that draws nothing.
struct NullSurface : trigtest::DrawingSurface {
    void setScale(float, float, float, float) override { clearUpperVectorState(); }
    void point(float x, float y) override { sum += x + y; }
    void line(float, float, float, float) override {}
    void circle(float, float, float) override {}
    void printText(std::string_view) override {}
    float sum = 0;
};

void BM_PlotGraphOntoNullSurface(benchmark::State& state) {
    NullSurface surface;
    const PlotRequest request{};
    for (auto _ : state) {
        trigtest::plotGraph(request, surface);
        benchmark::DoNotOptimize(surface.sum);
    }
}
BENCHMARK(BM_PlotGraphOntoNullSurface)->Apply(configure);

// The floor: only the sines and the same pixels, straight into an image of the canvas's size.
void BM_BareSineLoop(benchmark::State& state) {
    QImage image(canvasSize, QImage::Format_RGB32);
    image.fill(PlotCanvas::backgroundPixel);
    const int width = image.width();
    const int height = image.height();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (auto _ : state) {
        clearUpperVectorState();
        for (double x = -7.0; x <= 7.0; x += 0.0001) {
            const double y = std::sin(x);
            const double px = (x + 7.0) * width / 14.0;
            const double py = (5.0 - y) * height / 10.0;
            if (px >= 0 && px < width && py >= 0 && py < height) {
                reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(py) * stride)[static_cast<int>(px)] =
                    0xff000000;
            }
        }
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareSineLoop)->Apply(configure);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
