#include "processor/voice/FastTanh.h"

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
            positive[k] = source[k] * scale;
            if (segment > 0)
                negative[k] = k % 2 == 0 ? -positive[k] : positive[k];
            scale *= fastTanhSegmentsPerUnit;
        }
    }
    return signedTable;
}

} // namespace

const FastTanhTable fastTanhTable = buildTable();
const FastTanhSignedTable fastTanhSignedTable = buildSignedTable (fastTanhTable);
constexpr FastTanhPairConstants fastTanhPairConstants { { -0.0, -0.0 },
                                                        { fastTanhPolynomialLimit, fastTanhPolynomialLimit },
                                                        { fastTanhSignedShifter, fastTanhSignedShifter } };

DoublePair fastTanhEachSide (DoublePair x) noexcept
{
    return { fastTanh (x.left()), fastTanh (x.right()) };
}

} // namespace zarvo
