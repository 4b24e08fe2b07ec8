#pragma once

// The Galerkin divergence of a triangle by quadrature, apart from the
// solver's element tables.

namespace flowtest {

// The integral of N_a div(h u) over a triangle, h, u and v linear, by the
// three-point edge-midpoint rule (exact for the quadratic integrand).
inline double nodeDivergence(const double x[3], const double y[3], const double h[3], const double u[3],
                             const double v[3], int a)
{
    const double area = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    double bx[3], by[3];
    for (int i = 0; i < 3; ++i) {
        bx[i] = (y[(i + 1) % 3] - y[(i + 2) % 3]) / (2.0 * area);
        by[i] = (x[(i + 2) % 3] - x[(i + 1) % 3]) / (2.0 * area);
    }
    double hx = 0.0, hy = 0.0, div = 0.0;
    for (int i = 0; i < 3; ++i) {
        hx += bx[i] * h[i];
        hy += by[i] * h[i];
        div += bx[i] * u[i] + by[i] * v[i];
    }
    double sum = 0.0;
    for (int q = 0; q < 3; ++q) {
        // Midpoint of the edge opposite corner q: the shape functions are
        // 1/2 at the other two corners and 0 at q.
        double N[3] = {0.5, 0.5, 0.5};
        N[q] = 0.0;
        double hm = 0.0, um = 0.0, vm = 0.0;
        for (int i = 0; i < 3; ++i) {
            hm += N[i] * h[i];
            um += N[i] * u[i];
            vm += N[i] * v[i];
        }
        sum += N[a] * (hx * um + hy * vm + hm * div);
    }
    return sum * area / 3.0;
}

} // namespace flowtest
