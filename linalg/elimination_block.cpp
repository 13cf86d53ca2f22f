// One block of pivots applied by steps B, C and D (linalg/elimination_block.h).
#include "linalg/elimination_block.h"

#include <algorithm>
#include <cmath>

#include "linalg/kernel_threads.h"

// Columns [k0, k1) of the finished rows piv[0 .. kp-1] (each from its own diagonal on): copied
// to upper where given, and their largest |entry|, NaN for a NaN or an infinity.
double keep_rows(const double* const* rows, const int* piv, int kp, int k0, int k1,
                 Matrix* upper) {
    double m = 0;
    bool nan = false;
    for (int s = 0; s < kp; ++s) {
        const int r = piv[s];
        const double* src = rows[r];
        double* dst = upper ? (*upper)[r] : nullptr;
        for (int k = std::max(k0, r); k < k1; ++k) {
            const double v = src[k], a = std::fabs(v);
            if (dst) dst[k] = v;
            m = a > m ? a : m;
            nan |= v != v;
        }
    }
    return nan || std::isinf(m) ? NAN : m;
}

double elimination_workspace_doubles(double n, double w) {
    if (n < 2) return 0;
    const double block = std::min<double>(std::min(kernel_sizes().block, kPanelMax), n - 1);
    const double strips = std::ceil(w / kStripWidth);
    // Multipliers, packed pivot rows, the two row tables (pointers as wide as doubles) and
    // the saved panel row.
    return n * block + (strips + 2) * block * kStripWidth + 2 * n + block;
}

// Steps B, C and D of one block.
void apply_block(const RowKernels& K, EliminationWorkspace& ws, PivotBlock& b) {
    const int kp = b.kp;
    const std::size_t stride = static_cast<std::size_t>(kp) * kStripWidth;
    double* packed = ws.packed.data();

    // B, with the packing of the finished pivot rows, and C at the same time: both read only
    // what step A left, and they write apart.
    std::vector<ColumnRange> chunks;
    for (int i = 0; i < b.out.ranges; ++i) {
        const ColumnRange& rg = b.out.r[i];
        for (int k = rg.k0; k < rg.k1; k += ws.chunk)
            chunks.push_back(
                {k, std::min(k + ws.chunk, rg.k1), rg.strip0 + (k - rg.k0) / kStripWidth});
    }
    const int nchunks = static_cast<int>(chunks.size());
    const int later = std::max(0, b.r1 - b.r0);
    const int units = (later + kRowUnit - 1) / kRowUnit;
    const int panel = b.hi - b.lo;
    const int b_parts = parts_for(0.5 * kp * kp * b.out.columns, nchunks);
    const int c_parts = later ? parts_for(0.5 * later * kp * panel, units) : 0;
    std::vector<double> kept(b.keep_u ? b_parts : 0, 0.0);
    auto pivot_rows_outside = [&](int p) {
        for (int c = part_start(nchunks, b_parts, p); c < part_start(nchunks, b_parts, p + 1); ++c) {
            const ColumnRange& ch = chunks[c];
            double* up = packed + static_cast<std::size_t>(ch.strip0) * stride;
            for (int sb = 0; sb < kp; sb += kSub) {
                const int mr = std::min(kSub, kp - sb);
                double* rows[kSub];
                const double* fr[kSub];
                for (int t = 0; t < mr; ++t) {
                    rows[t] = ws.rows[b.piv[sb + t]];
                    fr[t] = ws.frows[b.piv[sb + t]];
                }
                if (sb > 0) K.apply_sub(rows, mr, fr, up, stride, sb, ch.k0, ch.k1, ws.tiling);
                for (int t = 1; t < mr; ++t)
                    for (int i = 0; i < t; ++i)
                        K.sub_scaled(rows[t], fr[t][sb + i], rows[i], ch.k0, ch.k1);
                K.pack(up + static_cast<std::size_t>(sb) * kStripWidth, stride, rows, mr, ch.k0,
                       ch.k1);
            }
            // The chunk is finished in every pivot row and still in L1: U's part of it is
            // kept now rather than by another pass over the matrix.
            if (b.keep_u && ch.k0 < b.u_end)
                kept[p] = larger(kept[p], keep_rows(ws.rows.data(), b.piv, kp, ch.k0,
                                                    std::min(ch.k1, b.u_end), b.upper));
        }
    };
    auto later_rows_panel = [&](int p) {
        const int j0 = b.r0 + part_start(units, c_parts, p) * kRowUnit;
        const int j1 = std::min(b.r1, b.r0 + part_start(units, c_parts, p + 1) * kRowUnit);
        for (int g = j0; g < j1; g += kPanelRows)
            K.eliminate_panel(ws.rows.data() + g, std::min(kPanelRows, j1 - g), b.u, b.piv, kp,
                              b.lo, b.hi, b.whole, ws.frows.data() + g);
    };
    run_parts(b_parts + c_parts, [&](int p) {
        if (p < b_parts) {
            pivot_rows_outside(p);
        } else {
            later_rows_panel(p - b_parts);
        }
    });

    for (double v : kept) b.largest = larger(b.largest, v);

    // D.
    if (later == 0) return;
    const int parts = parts_for(static_cast<double>(later) * kp * b.out.columns, units);
    run_parts(parts, [&](int p) {
        const int j0 = b.r0 + part_start(units, parts, p) * kRowUnit;
        const int j1 = std::min(b.r1, b.r0 + part_start(units, parts, p + 1) * kRowUnit);
        for (int i = 0; i < b.out.ranges; ++i) {
            const ColumnRange& rg = b.out.r[i];
            K.apply_sub(ws.rows.data() + j0, j1 - j0, ws.frows.data() + j0,
                        packed + static_cast<std::size_t>(rg.strip0) * stride, stride, kp, rg.k0,
                        rg.k1, ws.tiling);
        }
    });
}
