// The pictures kept in the repository are what the code makes: the README's plot (the sum of
// the segmented screen's demonstration, as its window shows it) and the application icon
// (a BMP for the window, a PNG for the desktop's menus).
// NUMKIT_WRITE_PICTURES=1 (make pictures) writes them afresh instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "console/memory_console.h"
#include "platform/graphics.h"
#include "platform/graphics_backends.h"
#include "signal/convolution.h"

namespace {

std::string source_file(const char* name) { return std::string(NUMKIT_SOURCE_DIR) + "/" + name; }

bool writing() {
    const char* v = std::getenv("NUMKIT_WRITE_PICTURES");
    return v && *v && std::string(v) != "0";
}

// Compares `bytes` with the committed file, or writes the file when asked to.
void expect_file(const char* name, const std::string& bytes) {
    std::string path = source_file(name);
    if (writing()) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path << " is missing: make pictures writes it";
    std::string committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(committed == bytes) << path << " is not what the code draws now: make pictures";
}

}  // namespace

TEST(Pictures, TheReadmePlotIsTheDemonstrationsSum) {
    // The demonstration in segments of 8 with h = eight ones; the last plot is the sum.
    run_with_input("Y\n8\n8\n1 1 1 1 1 1 1 1\n0\n0\n0\n0\n0\n0\n", segmented_convolution_screen);
    const GraphicsPicture& sum = graphics_picture();
    ASSERT_EQ(sum.width, 1200);
    ASSERT_EQ(sum.height, 600);
    expect_file("docs/plot.png", encode_png(sum));
}

TEST(Pictures, TheIconFilesAreTheIconTheWindowShows) {
    expect_file("res/numkit.bmp", icon_bmp());
    expect_file("res/numkit.png", icon_png());
    expect_file("res/numkit.ico", icon_ico());
}
