/*
 * Prepares the application without a screen, then runs the window tests and returns their result.
 */
#include "app/startup.h"

#include "app/QvApplication_ui.h"
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QvApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
