#include "linalg/matrix_io.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/number_entry.h"
#include "console/progress.h"

namespace {

// Keeps the numbers as typed while a matrix that wants them is read, and stops on every way
// out (the end of input included).
struct KeepingTyped {
    std::vector<TypedDecimal>* typed;
    KeepingTyped(std::vector<TypedDecimal>* t, int rows, int cols) : typed(t) {
        if (!typed) return;
        typed->assign(static_cast<std::size_t>(rows) * cols, TypedDecimal{});
        keep_typed_numbers(true);
    }
    ~KeepingTyped() {
        if (typed) keep_typed_numbers(false);
    }
    void store(std::int64_t k) {
        if (typed) (*typed)[static_cast<std::size_t>(k)] = last_typed_number();
    }
};

}  // namespace

void read_matrix(Matrix& m, int rows, int cols, std::vector<TypedDecimal>* typed) {
    KeepingTyped keeping(typed, rows, cols);
    const std::uint64_t before = inexact_numbers_read();
    // A matrix of one column is a vector, typed as one list.
    const std::int64_t count = static_cast<std::int64_t>(rows) * cols;
    NumberEntry entry(count, cols > 1 ? cols : count, cols > 1);
    double v;
    std::int64_t k;
    // The place of number k, found by a division only where a refusal moved reading back.
    std::int64_t expected = 0;
    int i = 0, j = 0;
    while (entry.more()) {
        if (!entry.read(v, k)) continue;
        if (k != expected) {
            i = static_cast<int>(k / cols);
            j = static_cast<int>(k % cols);
        }
        m[i][j] = v;
        keeping.store(k);
        expected = k + 1;
        if (++j == cols) {
            j = 0;
            ++i;
        }
    }
    m.inexact = inexact_numbers_read() != before;
}

namespace {

void echo(const Matrix& m, int rows, int cols, const MatrixPrompt& prompt) {
    print_text(prompt.echo);
    print_matrix(m, rows, cols, prompt.decimals, "  ");
}

}  // namespace

void read_and_echo(Matrix& m, int rows, int cols, const MatrixPrompt& prompt,
                   std::vector<TypedDecimal>* typed) {
    print_text(prompt.ask);
    read_matrix(m, rows, cols, typed);
    echo(m, rows, cols, prompt);
}

KeptMatrix read_and_echo_kept(Matrix& m, int n, const MatrixPrompt& prompt,
                              std::vector<TypedDecimal>* typed) {
    // Written whole below, its padding included; kept aside, so on ordinary pages.
    KeptMatrix kept{Matrix::uncleared(n, n, Pages::kept)};
    print_text(prompt.ask);
    read_matrix(m, n, n, typed);
    double largest = 0;
    double margin = HUGE_VAL;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        const double* r = m[i];
        double* c = kept.a[i];
        // One pass: the copy, and what row_margin sums, in its order.
        double others = 0;
        for (int j = 0; j < n; ++j) {
            const double v = r[j];
            c[j] = v;
            const double size = std::fabs(v);
            finite &= std::isfinite(v);
            if (size > largest) largest = size;  // a NaN is counted by finite
            if (j != i) others += size;
        }
        for (std::size_t j = n; j < kept.a.stride; ++j) c[j] = 0.0;
        margin = std::fmin(margin, std::fabs(r[i]) - others);
    }
    kept.largest = finite ? largest : NAN;
    kept.margin = margin;
    kept.a.inexact = m.inexact;
    echo(m, n, n, prompt);
    return kept;
}

double row_margin(const double* row, int i, int n) {
    double others = 0;
    for (int k = 0; k < n; ++k)
        if (k != i) others += std::fabs(row[k]);
    return std::fabs(row[i]) - others;
}

void print_matrix(const Matrix& m, int rows, int cols, int decimals, std::string_view sep,
                  std::string_view row_end) {
    constexpr std::size_t kSepMax = 8, kRowEndMax = 64;
    if (decimals < 0 || decimals > kFixedMaxDecimals || sep.size() > kSepMax ||
        row_end.size() > kRowEndMax) {
        std::string text;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                append_fixed(text, m[i][j], decimals);
                text.append(sep);
            }
            text.append(row_end);
        }
        print_text(text);
        return;
    }
    // The text goes out in pieces of about 64 KiB, written in place.
    constexpr std::size_t kPiece = 1 << 16;
    constexpr std::size_t kRoom = kFixedRoom + 128;
    std::string text(kPiece + kRoom, '\0');
    // Copied at a fixed size, which compiles to a plain move.
    char sep_bytes[kSepMax] = {}, end_bytes[kRowEndMax] = {};
    std::memcpy(sep_bytes, sep.data(), sep.size());
    std::memcpy(end_bytes, row_end.data(), row_end.size());
    char* const start = text.data();
    char* const full = start + kPiece;
    char* p = start;
    // A piece is full once it reaches `full`; what one element or one row end writes past it
    // fits in the room behind. Rows without columns fill pieces with row ends alone.
    auto flush_when_full = [&] {
        if (p >= full) {
            print_text(std::string_view(start, static_cast<std::size_t>(p - start)));
            p = start;
            progress_check();  // a large result inside a computation stops with it
        }
    };
    for (int i = 0; i < rows; ++i) {
        const double* r = m[i];
        for (int j = 0; j < cols; ++j) {
            p = put_fixed(p, r[j], decimals);
            std::memcpy(p, sep_bytes, kSepMax);
            p += sep.size();
            flush_when_full();
        }
        std::memcpy(p, end_bytes, kRowEndMax);
        p += row_end.size();
        flush_when_full();
    }
    print_text(std::string_view(start, static_cast<std::size_t>(p - start)));
}
