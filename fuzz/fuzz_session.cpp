// libFuzzer target: the fuzz input is everything a user types into one whole numkit session,
// from the introduction through the menu to every screen and back.
//
// A finding is a sanitizer report, an exception other than the end of input escaping the
// session, or a hang: libFuzzer's -timeout, -rss_limit_mb, and the output bound below (a loop
// that prints without ever reading again).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/console.h"
#include "app/menu.h"

namespace {

// Sizes are refused above this, so a typed order of a million is answered, not allocated.
constexpr double kMemoryBudget = 1 << 20;
// Far more than any screen prints between two reads within the memory budget.
constexpr std::size_t kMaxOutputBetweenReads = std::size_t{64} << 20;

// Like the in-memory console of the tests, but it only counts the output.
class FuzzConsole : public Console {
public:
    FuzzConsole(const uint8_t* data, std::size_t size)
        : input_(reinterpret_cast<const char*>(data), size) {}

    void write(std::string_view text) override { count(text.size()); }
    void clear() override { count(1); }
    void pause() override { count(1); }
    void wait(int) override { count(1); }
    void start_colours() override { count(1); }

    bool read_line(std::string& line) override {
        since_read_ = 0;
        if (at_ >= input_.size()) return false;
        std::size_t nl = input_.find('\n', at_);
        std::size_t end = nl == std::string_view::npos ? input_.size() : nl + 1;
        line.assign(input_.substr(at_, end - at_));
        if (nl == std::string_view::npos) line.push_back('\n');
        at_ = end;
        return true;
    }

private:
    void count(std::size_t n) {
        since_read_ += n;
        if (since_read_ > kMaxOutputBetweenReads) {
            std::fprintf(stderr, "numkit printed %zu bytes without reading: a hang\n",
                         since_read_);
            std::abort();
        }
    }

    std::string_view input_;
    std::size_t at_ = 0;
    std::size_t since_read_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_memory_budget(kMemoryBudget);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzConsole fc(data, size);
    set_console(&fc);
    try {
        main_menu_session();
    } catch (const EndOfInput&) {
    }
    set_console(nullptr);
    return 0;
}
