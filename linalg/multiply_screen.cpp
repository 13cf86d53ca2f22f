// Matrix multiplication: A (ra x ca) times B (rb x cb), typed by the user. The sizes are asked
// again until A has as many columns as B has rows; matrix_product shows the result.
#include "console/console.h"
#include "console/size_entry.h"
#include "linalg/check/exact_order.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "linalg/matrix_product.h"
#include "linalg/screen_sizes.h"

namespace {

// After a refusal (sizes whose matrices found no memory) A's size is read again at once.
void ask_sizes(int& ra, int& ca, int& rb, int& cb, bool refused) {
    for (;;) {
        if (!refused) {
            print_text("\t重要提示:对于乘法我们都知道 AxB时中 A的列数要等于B的行数\n");
            print_text("\t请分别输入 A矩阵的行数 和列数：");
        }
        refused = false;
        read_size_pair_that_fits(ra, ca, matrix_doubles);
        print_text("\t请分别输入 B矩阵的行数 和列数：");
        // A, B, the product (ra x cb) and what the product kernel needs beside them.
        read_size_pair_that_fits(rb, cb, [&](double r, double c) {
            return matrix_doubles(ra, ca) + matrix_doubles(r, c) + product_doubles(ra, r, c);
        });
        if (ca == rb) return;
        print_text("\n重大错误警告!A的列数要和B的行数相等 才能进行矩阵乘法,请重新输入！\n");
        pause_screen();
        clear_screen();
    }
}

}  // namespace

void multiply_screen() {
    clear_screen();
    flush_input();
    print_text("\n\t本程序只重点研究矩阵 乘法和除法 目前是测试版只支持乘法\n");
    int ra, ca, rb, cb;
    for (bool refused = false;; refused = true) {
        ask_sizes(ra, ca, rb, cb, refused);
        bool done = run_within_memory([&] {
            Matrix a(ra, ca);
            Matrix b(rb, cb);
            // As typed too, where they are small, so that the check judges what was typed.
            std::vector<TypedDecimal> typed_a, typed_b;
            std::vector<TypedDecimal>* kept_a = keeps_typed(ra, ca) ? &typed_a : nullptr;
            std::vector<TypedDecimal>* kept_b = keeps_typed(rb, cb) ? &typed_b : nullptr;
            read_and_echo(a, ra, ca, {"请输入A矩阵：\n", "你刚输入的A矩阵是：\n", 3}, kept_a);
            read_and_echo(b, rb, cb, {"请输入B矩阵：\n", "你刚输入的B矩阵是：\n", 3}, kept_b);
            matrix_product(a, ra, ca, b, rb, cb, kept_a, kept_b);
            pause_screen();
        });
        if (done) return;
        say_too_large();
    }
}
