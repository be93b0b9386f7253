// program_fixture.h: a program started on small test images, with a
// recording interface and folders in the build tree.
#pragma once

#include "frame.h"
#include "program.h"
#include "recording_ui.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace demotest {

// A folder of the running test's own in the build tree: the tests run as
// parallel processes, and the results document and saved files of one must
// not meet another's.
inline std::string testOutputDir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(MORVANE_TEST_OUTPUT_DIR) + "/" +
                      (info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-tests");
    std::filesystem::create_directories(dir);
    return dir;
}

inline demo::Paths testPaths() {
    demo::Paths p = demo::findPaths(std::string(MORVANE_DATA_DIR) + "/demo");
    p.output = testOutputDir();
    return p;
}

// The program's start images are replaced by small odd-sized ones.
struct ProgramFixture : ::testing::Test {
    RecordingUi ui;
    std::unique_ptr<demo::Program> program;

    void SetUp() override {
        demo::Settings settings{{"DefaultSource1", "missing1.bmp"}, {"DefaultSource2", "missing2.bmp"}};
        program = std::make_unique<demo::Program>(ui, testPaths(), settings);
        setSources(mvtest::randomImage(37, 23, 1, 11), mvtest::randomImage(37, 23, 1, 12));
    }
    void setSources(mvtest::Image a, mvtest::Image b) {
        program->source1.reset();
        program->source2.reset();
        *program->source1.out() = copyOf(a.get());
        *program->source2.out() = copyOf(b.get());
    }
    static MVImage* copyOf(MVImage* image) {
        MVImage* copy = nullptr;
        MV_CreateCopyImage(image, &copy);
        return copy;
    }
    // A one-element document holding the step.
    pugi::xml_node stepOf(pugi::xml_document& doc, const char* xml) {
        EXPECT_TRUE(doc.load_string(xml)) << xml;
        return doc.first_child();
    }
};

}  // namespace demotest
