/*
 * Checks Instance's default values and its constructors. The four-component source rectangle is
 * split into a position (x, y) and a size (z, w). Neither constructor sets the layer, and it is
 * carried over only by copying.
 */
#include "graphics/instance.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

TEST(Instance, DefaultsAreOneWhiteTileAtLayerZero)
{
    Instance instance;
    EXPECT_EQ(instance.model, glm::mat4(1.0f));
    EXPECT_EQ(instance.colour, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(instance.srcPos, glm::vec2(0, 0));
    EXPECT_EQ(instance.srcSize, glm::vec2(48, 48));
    EXPECT_EQ(instance.layer, 0);
}

TEST(Instance, ConstructorsSplitTheSourceRectangleAndLeaveTheLayer)
{
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    Instance onlyModel(model);
    EXPECT_EQ(onlyModel.model, model);
    EXPECT_EQ(onlyModel.srcSize, glm::vec2(48, 48));

    // The source vec4 (96, 0, 48, 96) becomes srcPos (96, 0) and srcSize (48, 96).
    Instance full(model, glm::vec4(0.5f, 0.5f, 0.5f, 1), glm::vec4(96, 0, 48, 96));
    EXPECT_EQ(full.model, model);
    EXPECT_EQ(full.colour, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(full.srcPos, glm::vec2(96, 0));
    EXPECT_EQ(full.srcSize, glm::vec2(48, 96));
    EXPECT_EQ(full.layer, 0);

    Instance layered;
    layered.layer = 3;
    // Copy assignment carries the layer along with the other fields.
    full = layered;
    EXPECT_EQ(full.layer, 3);
}
