#include "dsp/FastTanh.h"

namespace zarvo
{
namespace
{
// The Taylor coefficients of tanh around c follow from y' = 1 - y^2:
// a0 = tanh c, a1 = 1 - a0^2, (k + 1) a(k+1) = -sum(i = 0..k) a(i) a(k - i) for k >= 1.
FastTanhTable buildTable() noexcept
{
    FastTanhTable table {};
    for (int segment = 0; segment < fastTanhSegments; ++segment)
    {
        std::array<double, fastTanhCoefficients> a {};
        a[0] = std::tanh (static_cast<double> (segment) / fastTanhSegmentsPerUnit);
        a[1] = (1.0 - a[0]) * (1.0 + a[0]);
        for (int k = 1; k + 1 < fastTanhCoefficients; ++k)
        {
            double sum = 0.0;
            for (int i = 0; i <= k; ++i)
                sum += a[static_cast<std::size_t> (i)] * a[static_cast<std::size_t> (k - i)];
            a[static_cast<std::size_t> (k + 1)] = -sum / (k + 1);
        }

        // Scaled for the offset u = 32 d: the k-th coefficient divides by 32^k.
        double scale = 1.0;
        for (std::size_t k = 0; k < a.size(); ++k)
        {
            table[static_cast<std::size_t> (segment)][k] = a[k] * scale;
            scale /= fastTanhSegmentsPerUnit;
        }
    }
    return table;
}

// The same coefficients for the plain offset d = u / 32 (times 32^k, exact), and mirrored
// for negative centres: tanh is odd, so there the k-th coefficient takes the sign (-1)^(k+1).
FastTanhSignedTable buildSignedTable (const FastTanhTable& table) noexcept
{
    FastTanhSignedTable signedTable {};
    for (int segment = 0; segment < fastTanhSegments; ++segment)
    {
        const auto& source = table[static_cast<std::size_t> (segment)];
        auto& positive = signedTable[static_cast<std::size_t> (fastTanhSignedCentre + segment)];
        auto& negative = signedTable[static_cast<std::size_t> (fastTanhSignedCentre - segment)];
        double scale = 1.0;
        for (std::size_t k = 0; k < source.size(); ++k)
        {
            const auto slot = static_cast<std::size_t> (fastTanhCoefficientSlot[k]);
            positive[slot] = source[k] * scale;
            if (segment > 0)
                negative[slot] = k % 2 == 0 ? -positive[slot] : positive[slot];
            scale *= fastTanhSegmentsPerUnit;
        }
    }
    return signedTable;
}

// The Taylor coefficients of tanh(tanh(x)) around each centre c by composing two series in
// extended precision: the inner tanh around c, then the outer one around tanh(c) applied
// to the inner series' moving part.
constexpr int tanhOfTanhDegree = 8;
using TanhSeries = std::array<long double, tanhOfTanhDegree + 1>;

TanhSeries tanhSeries (long double centreValue) noexcept
{
    TanhSeries a {};
    a[0] = centreValue;
    a[1] = (1.0L - a[0]) * (1.0L + a[0]);
    for (int k = 1; k < tanhOfTanhDegree; ++k)
    {
        long double sum = 0.0L;
        for (int i = 0; i <= k; ++i)
            sum += a[static_cast<std::size_t> (i)] * a[static_cast<std::size_t> (k - i)];
        a[static_cast<std::size_t> (k + 1)] = -sum / (k + 1);
    }
    return a;
}

FastTanhOfTanhTable buildTanhOfTanhTable() noexcept
{
    FastTanhOfTanhTable table {};
    for (int segment = 0; segment < fastTanhSegments; ++segment)
    {
        const auto inner = tanhSeries (std::tanh (static_cast<long double> (segment) / fastTanhSegmentsPerUnit));
        const auto outer = tanhSeries (std::tanh (inner[0]));

        // power = (inner - inner[0])^j, truncated to the degree; f = sum of outer[j] * power.
        TanhSeries f {};
        TanhSeries power {};
        power[0] = 1.0L;
        for (std::size_t j = 0; j <= tanhOfTanhDegree; ++j)
        {
            for (std::size_t k = 0; k <= tanhOfTanhDegree; ++k)
                f[k] += outer[j] * power[k];
            TanhSeries next {};
            for (std::size_t k = 0; k <= tanhOfTanhDegree; ++k)
                for (std::size_t m = 1; m + k <= tanhOfTanhDegree; ++m)
                    next[k + m] += power[k] * inner[m];
            power = next;
        }

        auto& row = table.low[static_cast<std::size_t> (segment)];
        for (std::size_t k = 0; k < row.size(); ++k)
            row[static_cast<std::size_t> (fastTanhCoefficientSlot[k])] = static_cast<double> (f[k]);
        table.eighth[static_cast<std::size_t> (segment)] = static_cast<double> (f[tanhOfTanhDegree]);
    }
    return table;
}

} // namespace

const FastTanhTable fastTanhTable = buildTable();
const FastTanhSignedTable fastTanhSignedTable = buildSignedTable (fastTanhTable);
constexpr FastTanhPairConstants fastTanhPairConstants { { -0.0, -0.0 },
                                                        { fastTanhPolynomialLimit, fastTanhPolynomialLimit },
                                                        { fastTanhSignedShifter, fastTanhSignedShifter },
                                                        { fastTanhGridShifter, fastTanhGridShifter } };

const FastTanhOfTanhTable fastTanhOfTanhTable = buildTanhOfTanhTable();

DoublePair fastTanhEachSide (DoublePair x) noexcept
{
    return { fastTanh (x.left()), fastTanh (x.right()) };
}

DoublePair fastTanhOfTanhEachSide (DoublePair x) noexcept
{
    return { fastTanhOfTanh (x.left()), fastTanhOfTanh (x.right()) };
}

} // namespace zarvo
