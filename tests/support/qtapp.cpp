// One Qt application object for a whole test program, made before the first
// test and gone after the last, so test programs keep gtest's own main().
// Linked in as an object library: its registration runs at start-up.
// Built twice: with BORVANE_TEST_WIDGETS a QApplication (widgets), else a
// QGuiApplication (painting, fonts, the clipboard).
#include <gtest/gtest.h>

#ifdef BORVANE_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif

#include <memory>

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Runs started by hand or by test discovery have no platform set;
        // the tests draw nothing on a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<TTestApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "borvane-test";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<TTestApplication> app_;
};

[[maybe_unused]] ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace
