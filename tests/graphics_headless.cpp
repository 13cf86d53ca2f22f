// Every test draws into the raster only, unless it asks for a window itself: no window opens
// and no picture floods a transcript.
#include <gtest/gtest.h>

#include "platform/graphics.h"

namespace {

struct HeadlessGraphics : ::testing::Environment {
    void SetUp() override {
        set_graphics_backend(GraphicsBackend::headless);
        set_graphics_screen_width(1920);
    }
};

[[maybe_unused]] ::testing::Environment* const headless =
    ::testing::AddGlobalTestEnvironment(new HeadlessGraphics);

}  // namespace
