// demo_documents_fuzz.cpp: bytes read as the demo's catalogue and as a
// sequence: the tree is built, every node clicked (input boxes answered from
// the bytes) and at most 64 steps run on small mono and colour images.
#include "catalogue.h"
#include "documents.h"
#include "program.h"
#include "ui_port.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Input boxes answer with texts chosen by the bytes; choosers cancel.
class FuzzInterface : public demo::HeadlessInterface {
public:
    FuzzInterface(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    std::optional<std::string> inputBox(const std::string&) override {
        static const char* const kReplies[] = {"", ".5", "2.5", "-1", "1e10", "abc", "3000000000", "7", "0", "-2147483649"};
        if (size_ == 0) return std::nullopt;
        const uint8_t b = data_[next_++ % size_];
        if (b % 11 == 10) return std::nullopt;
        return std::string(kReplies[b % 10]);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
};

MVImage* image(int32_t planes, uint8_t seed) {
    MVImage* image = nullptr;
    if (MV_CreateImage(&image, 16, 16, planes) != MV_OK) return nullptr;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            for (int32_t p = 0; p < planes; ++p)
                image->data[y * image->yInc + x * image->xInc + p * image->planeInc] =
                    static_cast<uint8_t>(x * 13 + y * 7 + p * 50 + seed);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FuzzInterface ui(data, size);
    demo::Paths paths;
    paths.data = "/nonexistent";
    paths.output = "/nonexistent";
    demo::Program program(ui, paths, demo::Settings{{"DefaultSource1", ""}, {"DefaultSource2", ""}});
    program.source1.reset();
    program.source2.reset();
    *program.source1.out() = image(1, size ? data[0] : 0);
    *program.source2.out() = image(3, 5);
    program.sequenceStepLimit = 64;

    // As catalogue: build, then click every node; commands that would touch
    // files or run the sequence file are left out.
    int32_t runs = 0;
    program.catalogue.testStep = [&](int32_t node) {
        if (++runs <= 64) program.TestStep(node);
    };
    program.catalogue.runCommand = [&](const std::string& command) {
        if (command == "PickColour" || command == "DestToSource1" || command == "DestToSource2") program.RunCommand(command);
    };
    if (demo::loadDocumentBytes(program.catalogue.document(), bytes).ok) {
        program.catalogue.BuildTree();
        const int32_t nodes = program.catalogue.tree().size();
        for (int32_t id = 0; id < nodes && id < 4096; ++id) {
            ui.selectPane(id % 3 == 0 ? demo::Pane::Source1 : id % 3 == 1 ? demo::Pane::Source2 : demo::Pane::Dest);
            program.catalogue.SelectNode(id);
            program.catalogue.ExpandNode(id);
            program.catalogue.SetEntireImage();
        }
    }
    // As sequence.
    pugi::xml_document sequence;
    if (demo::loadDocumentBytes(sequence, bytes).ok) program.runSequence(sequence);
    return 0;
}
