/*
 * Times small vector and interpolation operations one call per iteration, with each result handed
 * to DoNotOptimize so that the compiler can't drop the work.
 */
#include <interp/linear/LinearInterpolator2D1.h>
#include <vec/Vector2D.h>
#include <vec/Vector3D.h>

#include <benchmark/benchmark.h>

static void BM_Vector2DRotate(benchmark::State& state)
{
    vec::Vector2D v(1.0, 0.5);
    for (auto _ : state) {
        v.rotate(0.7);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Vector2DRotate);

static void BM_Vector2DNormalize(benchmark::State& state)
{
    for (auto _ : state) {
        // Built anew in each iteration: a vector kept across iterations would already have unit
        // length from the second call on.
        vec::Vector2D v(3.0, 4.0);
        v.normalize();
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Vector2DNormalize);

static void BM_Vector3DRotateAgainstAxis(benchmark::State& state)
{
    vec::Vector3D v(1.0, 2.0, 3.0);
    for (auto _ : state) {
        v.rotateAgainstAxis(vec::Z, 1.5);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Vector3DRotateAgainstAxis);

static void BM_LinearInterpolator2D1(benchmark::State& state)
{
    interp::linear::LinearInterpolator2D1 li(vec::Vector2D(0, 0), vec::Vector2D(2, 4));
    double t = 0;
    for (auto _ : state) {
        // The argument moves each time, so the call can't be folded into one constant result.
        t += 1e-6;
        benchmark::DoNotOptimize(li.interpolate(t));
    }
}
BENCHMARK(BM_LinearInterpolator2D1);
