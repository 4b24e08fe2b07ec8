/*
 * Rebuilds the graded layer stack of one bed node after its surface has risen or dropped in a bed
 * step. Both entry functions wrap the node's record in a Stack, which writes straight into the
 * model arrays while keeping the thicknesses and fractions found on entry, so new layers can be
 * blended from old ones already overwritten. A deposit is worked in from the top and pushes old
 * material down; erosion refills the exchange layer from below and tops the column up from the
 * substrate. With fewer than three bed layers neither function changes anything.
 */
#include "layerflow/sediment/BedLayers.h"

#include "layerflow/core/Constants.h"

#include <algorithm>
#include <vector>

namespace layerflow {

namespace {

using I32 = std::int32_t;

// The stack of one node: thicknesses T(l) and fractions F(k, l) of the
// record, with a copy of the stack on entry (the old stack).
class Stack {
public:
    // The old stack is copied before anything is written, so T0 and F0 keep giving the entry
    // state, while T and F return references into the record and change it at once.
    Stack(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, I32 i)
        : m_(m), i_(i), K(gc.NGRAIN), N(d.NBED_SED), D(gc.DDM), oldT_(static_cast<std::size_t>(N) + 1),
          oldF_(static_cast<std::size_t>((K + 1) * (N + 1)))
    {
        for (I32 l = 1; l <= N; ++l) {
            oldT_[l] = T(l);
            for (I32 k = 1; k <= K; ++k) oldF_[idx(k, l)] = F(k, l);
        }
    }

    double& T(I32 l) { return m_.BED_LAYER_THICK(i_, l); }
    double& F(I32 k, I32 l) { return m_.BED_FRACTION(i_, k, l); }
    double T0(I32 l) const { return oldT_[l]; }
    double F0(I32 k, I32 l) const { return oldF_[idx(k, l)]; }

    // The mixing rule: fractions of layer l from weights w(k) and divisor H,
    // clipped at 0 and scaled to a sum of 1; all 0 when H or the sum is 0.
    template <typename W>
    void mix(I32 l, double H, const W& w)
    {
        // The new fractions are collected here first because w may read F(k, l) of the very layer
        // being rebuilt.
        std::vector<double> f(static_cast<std::size_t>(K) + 1, 0.0);
        double S = 0.0;
        if (H != 0.0) {
            for (I32 k = 1; k <= K; ++k) {
                f[k] = std::max(0.0, w(k) / H);
                S += f[k];
            }
        }
        // The rescaling cancels a positive H. Weights 0.03, -0.01 and 0.01 over 0.03 clip to 1, 0
        // and 0.33 and end as 0.75, 0 and 0.25. T(l) is left to the caller.
        for (I32 k = 1; k <= K; ++k) F(k, l) = H != 0.0 && S != 0.0 ? f[k] / S : 0.0;
    }
    void copy(I32 from, I32 to)
    {
        T(to) = T(from);
        for (I32 k = 1; k <= K; ++k) F(k, to) = F(k, from);
    }
    void empty(I32 l)
    {
        T(l) = 0.0;
        for (I32 k = 1; k <= K; ++k) F(k, l) = 0.0;
    }
    // Layer n from the substrate (mix sub(k)), its top at z relative to the
    // initial bed, the non-erodible level at zmin.
    template <typename Sub>
    void fill(I32 n, double z, double zmin, const Sub& sub)
    {
        // With D = 0.1 and zmin = -0.5, a top at -0.35 gives a full layer, one at -0.45 a layer of
        // 0.05 and one at -0.5 an empty layer.
        if (z - D > zmin) {
            T(n) = D;
        } else if (z > zmin) {
            T(n) = z - zmin;
        } else {
            empty(n);
            return;
        }
        for (I32 k = 1; k <= K; ++k) F(k, n) = sub(k);
    }
    double sumT(I32 upTo)
    {
        double s = 0.0;
        for (I32 l = 1; l <= upTo; ++l) s += T(l);
        return s;
    }

private:
    std::size_t idx(I32 k, I32 l) const { return static_cast<std::size_t>(k + (K + 1) * l); }
    ModelArrays& m_;
    I32 i_;

public:
    // K and N must stay declared ahead of oldT_ and oldF_: members are initialised in declaration
    // order and both vectors are sized from them.
    const I32 K, N;
    const double D;

private:
    std::vector<double> oldT_, oldF_;
};

// A deposit thicker than DDM: laid on top and the column cut again into
// layers of DDM from the top.
void thickDeposit(Stack& s, double dz, I32 i, const solver::FArray<double, 2>& DZK)
{
    const I32 N = s.N;
    const double D = s.D;
    s.mix(1, dz, [&](I32 k) { return DZK(i, k); });
    s.T(1) = D;
    I32 j = 0;
    // j becomes the layer in which the deposit ends. For D = 0.1 and dz = 0.25, layers 1 and 2 are
    // full, layer 3 gets 0.05 and j = 3.
    for (I32 mm = 2; mm <= N - 1; ++mm) {
        s.copy(1, mm);
        s.T(mm) = D;
        if (mm * D > dz) {
            s.T(mm) = dz - (mm - 1) * D;
            j = mm;
            break;
        }
    }
    if (j == 0) {
        // The deposit fills every layer: its mix from the top, the last
        // layer the remainder; the old stack leaves the record.
        const double rest = std::min(D, dz - (N - 1) * D);
        if (rest > 0.0) {
            s.copy(1, N);
            s.T(N) = rest;
        } else {
            s.empty(N);
        }
        return;
    }
    const double g = s.T(j);
    const double a = s.T0(1) + g;
    // The end of the deposit and the whole old exchange layer fit into layer j. Emptying the rest
    // relies on an exchange layer thinner than D having nothing beneath it.
    if (a < D) {
        s.mix(j, a, [&](I32 k) { return s.F(k, j) * g + s.F0(k, 1) * s.T0(1); });
        s.T(j) = a;
        for (I32 l = j + 1; l <= N; ++l) s.empty(l);
        return;
    }
    s.mix(j, D, [&](I32 k) { return s.F(k, j) * g + s.F0(k, 1) * (D - g); });
    s.T(j) = D;
    const double r = a - D;
    const double sRest = s.T0(2) + r;
    double b, c;
    I32 q;
    // In this branch c is what remains of old layer q and b what layer q + 1 adds to reach D. With
    // D = T0(1) = 0.1, g = 0.05 and T0(2) = 0.12, sRest is 0.17, layer j + 1 takes 0.05 from each
    // old layer, and c = 0.07, b = 0.03.
    if (sRest >= D) {
        s.mix(j + 1, D, [&](I32 k) { return s.F0(k, 1) * r + s.F0(k, 2) * (D - g); });
        s.T(j + 1) = D;
        c = sRest - D;
        b = D - c;
        q = 2;
    } else {
        b = std::min(s.T0(3), D - sRest);
        s.mix(j + 1, sRest + b, [&](I32 k) { return s.F0(k, 1) * r + s.F0(k, 2) * s.T0(2) + s.F0(k, 3) * b; });
        s.T(j + 1) = sRest + b;
        c = sRest;
        q = 3;
    }
    // Since j is at least 2 and q starts at 3 at most, q + 1 stays within N up to the last pass.
    for (I32 mm = j + 2; mm <= N; ++mm, ++q) {
        if (c > s.T0(q)) {
            s.T(mm) = s.T0(q);
            s.mix(mm, s.T0(q), [&](I32 k) { return s.F0(k, q) * s.T0(q); });
        } else if (b > s.T0(q + 1)) {
            s.T(mm) = c + s.T0(q + 1);
            s.mix(mm, s.T(mm), [&](I32 k) { return s.F0(k, q) * c + s.F0(k, q + 1) * s.T0(q + 1); });
        } else {
            s.T(mm) = D;
            s.mix(mm, D, [&](I32 k) { return s.F0(k, q) * c + s.F0(k, q + 1) * b; });
        }
    }
}

} // namespace

void BED_LAYERS_DEPOSIT(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, std::int32_t i,
                        const solver::FArray<double, 1>& DZ, const solver::FArray<double, 2>& DZK)
{
    if (d.NBED_SED < 3) return;
    Stack s(d, m, gc, i);
    const double D = s.D, dz = DZ(i);
    const I32 N = s.N;
    if (dz > D) {
        thickDeposit(s, dz, i, DZK);
        return;
    }
    if (s.T(2) <= 0.0) {
        const double H = s.T(1) + dz;
        if (H < widen(1.2f) * D) {
            s.mix(1, H, [&](I32 k) { return s.F0(k, 1) * s.T0(1) + DZK(i, k); });
            s.T(1) = H;
        } else {
            s.copy(1, 2);
            s.T(2) = H - D;
            s.mix(1, D, [&](I32 k) { return s.F0(k, 1) * (D - dz) + DZK(i, k); });
            s.T(1) = D;
        }
        return;
    }
    const double T2 = s.T(2);
    // The exchange layer keeps its thickness, so a slice dz of its old material sinks into layer 2
    // and the deposit takes its place.
    s.mix(2, T2 + dz, [&](I32 k) { return s.F(k, 2) * T2 + s.F0(k, 1) * dz; });
    s.mix(1, D, [&](I32 k) { return s.F0(k, 1) * (s.T0(1) - dz) + DZK(i, k); });
    s.T(1) = D;
    const double H = T2 + dz;
    if (H < widen(1.5f) * D) {
        s.T(2) = H;
        return;
    }
    // Copying from the bottom up reads each layer before it is overwritten; the old last layer
    // leaves the record. With D = 0.1, T2 = 0.13 and dz = 0.03, H = 0.16 splits into 0.1 in layer
    // 3 and 0.06 in layer 2, both of the same mix.
    for (I32 l = N; l >= 4; --l) s.copy(l - 1, l);
    s.copy(2, 3);
    s.T(3) = D;
    s.T(2) = H - D;
}

void BED_LAYERS_ERODE(const Dimensions& d, ModelArrays& m, const GlobalConditions& gc, std::int32_t i,
                      const solver::FArray<double, 1>& DZ, const solver::FArray<double, 2>& DZK)
{
    if (d.NBED_SED < 3) return;
    Stack s(d, m, gc, i);
    // E is the eroded thickness as a positive number. Z serves as the level of the new surface, so
    // BED_CHANGE must already contain this step's change.
    const double D = s.D, E = -DZ(i), Z = m.BED_CHANGE(i), zmin = m.MOVABLE_DEPTH(i);
    const I32 N = s.N;
    if (s.T(1) >= E) {
        const double T1 = s.T(1);
        auto v = [&](I32 k) { return s.F0(k, 1) * T1 + DZK(i, k); };
        if (s.T(2) <= 0.0) {
            s.mix(1, T1 - E, v);
            s.T(1) = T1 - E;
            return;
        }
        const double T2 = s.T(2);
        if (E <= T2) {
            s.mix(1, D, [&](I32 k) { return v(k) + s.F0(k, 2) * E; });
            s.T(1) = D;
            s.T(2) = T2 - E;
        } else {
            const double h = E - T2;
            s.mix(1, D, [&](I32 k) { return v(k) + s.F0(k, 2) * T2 + s.F0(k, 3) * h; });
            s.T(1) = D;
            s.T(2) = 0.0;
            s.T(3) = D - h;
        }
        // A layer 2 thinner than half of DDM is joined to layer 3, the layers below move up one
        // place, and the freed last layer is filled down to the non-erodible level.
        if (s.T(2) < widen(0.5f) * D) {
            const double t2 = s.T(2), t3 = s.T(3);
            s.mix(2, t2 + t3, [&](I32 k) { return s.F(k, 2) * t2 + s.F(k, 3) * t3; });
            s.T(2) = t2 + t3;
            for (I32 l = 3; l <= N - 1; ++l) s.copy(l + 1, l);
            std::vector<double> sub(static_cast<std::size_t>(s.K) + 1);
            for (I32 k = 1; k <= s.K; ++k) sub[k] = s.F(k, N - 1);
            s.fill(N, Z - s.sumT(N - 1), zmin, [&](I32 k) { return sub[k]; });
        }
        return;
    }
    // Below the exchange layer: the top E of the stack goes and the rest is
    // cut again into layers of DDM from the new surface.
    auto sub = [&](I32 k) { return s.F0(k, N); };
    double C = s.T0(1);
    I32 r = N;
    for (I32 mm = 2; mm <= N; ++mm) {
        C += s.T0(mm);
        if (E <= C) {
            r = mm;
            break;
        }
    }
    I32 first = 1;
    if (E <= C) {
        // t is what survives of old layer r. With five layers of 0.1 and E = 0.25, r = 3 and t = b
        // = 0.05: new layer 1 takes half of old 3 and half of old 4, layer 2 half of old 4 and of
        // old 5, and first = 3.
        const double t = C - E;
        double b = D - t;
        for (I32 n = 1; n <= N - r; ++n) {
            const I32 q = r + n - 1;
            if (s.T0(q + 1) != 0.0) {
                b = std::min(b, s.T0(q + 1));
                s.T(n) = D;
                s.mix(n, D, [&](I32 k) { return s.F0(k, q) * t + s.F0(k, q + 1) * b; });
            } else {
                s.T(n) = std::min(t, s.T0(q));
                for (I32 k = 1; k <= s.K; ++k) s.F(k, n) = s.T(n) != 0.0 ? s.F0(k, q) : 0.0;
            }
        }
        first = N - r + 1;
    }
    // Top-down order is needed because sumT(n - 1) must see the final thicknesses above. When E
    // exceeds the stack or ends in layer N, first is 1 and the whole column comes from the
    // substrate.
    for (I32 n = first; n <= N; ++n) s.fill(n, Z - s.sumT(n - 1), zmin, sub);
}

} // namespace layerflow
