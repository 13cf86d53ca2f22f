// libFuzzer target: the fuzz input is everything a user types into one whole numkit session,
// from the introduction through the menu to every screen and back. Pauses consume no input,
// as in a scripted run.
//
// A finding is a sanitizer report (ASan, UBSan), an exception other than the end of input
// escaping the session, memory beyond libFuzzer's -rss_limit_mb, or a hang: libFuzzer's
// -timeout for work without output, and the bounds below for a loop that prints without ever
// waiting for the user again.
//
// Every input is also bounded in steps: a pause is where a person would press a key, and a
// run that has paused kMaxPauses times is ended as if the user had stopped there. Only a
// typed count makes numkit pause that often without reading (an exponent of a billion shows
// a billion products), which is long but not a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/main_menu.h"
#include "console/console.h"
#include "platform/graphics.h"

namespace {

// Sizes are refused above this, so a typed order of a thousand is answered, not allocated,
// and no single computation takes long under the sanitizers: matrices up to order 28 or so,
// polynomials up to degree 169 (whose roots, when Newton finds none of them, take seconds).
constexpr double kMemoryBudget = 8 << 10;
// Far more than any screen prints between two reads or pauses within the memory budget
// (a matrix of 1e308 entries in "%.10f" is 320 bytes an entry), and far fewer console calls
// than a loop that prints for ever makes in the libFuzzer timeout.
constexpr std::size_t kMaxOutputBetweenWaits = std::size_t{32} << 20;
constexpr std::size_t kMaxCallsBetweenWaits = 100000;
constexpr std::size_t kMaxPauses = 1000;

// The run was ended by the step bound: not a finding.
struct StepsSpent {};

// Like the in-memory console of the tests, but it only counts the output.
class FuzzConsole : public Console {
public:
    FuzzConsole(const uint8_t* data, std::size_t size)
        : input_(reinterpret_cast<const char*>(data), size) {}

    void write(std::string_view text) override { count(text.size()); }
    void clear() override { count(1); }
    void wait(int) override { count(1); }
    void start_colours() override { count(1); }

    void pause() override {
        count(1);
        waited();
        if (++pauses_ > kMaxPauses) throw StepsSpent{};
    }

    // Lines come in pieces of 1 to 8 bytes, as a long line does in kLinePiece pieces, so the
    // reads meet numbers and line ends cut at every place.
    bool read_line(std::string& line) override {
        waited();
        if (at_ >= input_.size()) return false;
        const std::size_t piece = 1 + input_.size() % 8;
        std::size_t nl = input_.find('\n', at_);
        std::size_t end = nl == std::string_view::npos ? input_.size() : nl + 1;
        if (end - at_ > piece) {
            line.assign(input_.substr(at_, piece));
            at_ += piece;
            return true;
        }
        line.assign(input_.substr(at_, end - at_));
        if (nl == std::string_view::npos) line.push_back('\n');
        at_ = end;
        return true;
    }

private:
    void waited() {
        bytes_ = 0;
        calls_ = 0;
    }

    void count(std::size_t n) {
        bytes_ += n;
        if (bytes_ > kMaxOutputBetweenWaits || ++calls_ > kMaxCallsBetweenWaits) {
            std::fprintf(stderr,
                         "numkit printed %zu bytes in %zu calls without waiting for the user: "
                         "a hang\n",
                         bytes_, calls_);
            std::abort();
        }
    }

    std::string_view input_;
    std::size_t at_ = 0;
    std::size_t bytes_ = 0;
    std::size_t calls_ = 0;
    std::size_t pauses_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_memory_budget(kMemoryBudget);
    // Plots draw into the raster only: no window opens and no picture is printed.
    set_graphics_backend(GraphicsBackend::headless);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzConsole fc(data, size);
    set_console(&fc);
    try {
        main_menu_session();
    } catch (const EndOfInput&) {
    } catch (const StepsSpent&) {
    }
    set_console(nullptr);
    return 0;
}
