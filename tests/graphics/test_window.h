#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "core/clock.h"

// One real 1280x720 window and context for a whole test executable, with the
// fixed GL state the game's start-up sets.
class TestWindow : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(glfwInit());
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        window = glfwCreateWindow(windowWidth, windowHeight, "Veskarin", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        glfwMakeContextCurrent(window);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), GLEW_OK);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    // No glfwTerminate: it unloads Mesa's driver before LeakSanitizer looks, and the blocks the
    // driver keeps for the process then come from no known library, which no suppression can
    // name. The window goes with the process.

    static inline GLFWwindow* window = nullptr;
};

using Rgb = std::array<int, 3>;

// The back buffer as read after a flush, rows counted from the top.
struct Picture {
    std::vector<unsigned char> bytes;

    static Picture read()
    {
        Picture picture;
        picture.bytes.resize(static_cast<size_t>(windowWidth) * windowHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.bytes.data());
        return picture;
    }

    Rgb at(int column, int row) const
    {
        const size_t i = (static_cast<size_t>(windowHeight - 1 - row) * windowWidth + column) * 4;
        return { bytes[i], bytes[i + 1], bytes[i + 2] };
    }

    // Left, top, right, bottom of every pixel of the colour inside the box (inclusive), or
    // right < left when there is none.
    std::array<int, 4> boxOf(const Rgb& colour, int left = 0, int top = 0, int right = windowWidth - 1,
        int bottom = windowHeight - 1) const
    {
        std::array<int, 4> box = { windowWidth, windowHeight, -1, -1 };
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                if (at(column, row) == colour) {
                    box[0] = std::min(box[0], column);
                    box[1] = std::min(box[1], row);
                    box[2] = std::max(box[2], column);
                    box[3] = std::max(box[3], row);
                }
        return box;
    }
};
