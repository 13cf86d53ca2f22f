// Matrix: rows x cols doubles, element m[i][j] with indices from 0.
//
// One contiguous block, each row starting on a 64-byte boundary (the stride is the column
// count rounded up to 8), so kernels can stream rows with vector loads; large blocks come on
// huge pages where the system has them (platform/memory.h). Elements start at 0.0: a value no
// read has set is 0.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/memory.h"

// Gives a Matrix's block back, knowing its size.
struct FreeDoubles {
    std::size_t count;
    void operator()(double* p) const { free_doubles(p, count); }
};

struct Matrix {
    int rows = 0;
    int cols = 0;
    std::size_t stride = 0;
    // Whether some number typed into it did not convert to its double exactly (set by the
    // readers of linalg/matrix_io.h; a matrix made by the code holds what it means).
    bool inexact = false;

    Matrix() = default;
    Matrix(int r, int c)
        : rows(r), cols(c), stride((static_cast<std::size_t>(c) + 7) & ~std::size_t{7}) {
        std::size_t n = static_cast<std::size_t>(r) * stride;
        if (n) {
            data_ = std::unique_ptr<double[], FreeDoubles>(allocate_doubles(n), FreeDoubles{n});
            std::memset(data_.get(), 0, n * sizeof(double));
        }
    }
    Matrix(Matrix&&) noexcept = default;
    Matrix& operator=(Matrix&&) noexcept = default;

    double* operator[](int i) { return data_.get() + static_cast<std::size_t>(i) * stride; }
    const double* operator[](int i) const {
        return data_.get() + static_cast<std::size_t>(i) * stride;
    }

    // An element-by-element copy (of the padding too, so nothing needs clearing first).
    Matrix copy() const {
        Matrix m = uncleared(rows, cols);
        m.inexact = inexact;
        if (data_) std::memcpy(m.data_.get(), data_.get(), rows * stride * sizeof(double));
        return m;
    }

    // A matrix whose elements (padding included) are left as the allocation found them: only
    // for a copy that writes every one of them before anything reads it.
    static Matrix uncleared(int r, int c, Pages use = Pages::worked) {
        Matrix m;
        m.rows = r;
        m.cols = c;
        m.stride = (static_cast<std::size_t>(c) + 7) & ~std::size_t{7};
        std::size_t n = static_cast<std::size_t>(r) * m.stride;
        if (n) m.data_ = std::unique_ptr<double[], FreeDoubles>(allocate_doubles(n, use), FreeDoubles{n});
        return m;
    }

private:

    std::unique_ptr<double[], FreeDoubles> data_;
};

// Doubles a rows x cols Matrix occupies, for the memory check before it is made.
inline double matrix_doubles(double rows, double cols) {
    return rows * (cols + 8);
}
