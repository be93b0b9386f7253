// blob_tool.cpp: the blob object over the library's segmentation and blob
// features.
#include "blob_tool.h"

#include "region.h"

namespace demo {

// Drives segmentation in stages that share the members: parameters are built, a run fills the
// results and the count, and a blob selected from those results is then read or painted. The
// setters only mark a change, and the next run rebuilds the parameters from the stored values. A
// selection belongs to the results of one run, so it has to be made again after each run.
void MVBlob::SetParams(int32_t low, int32_t high, int32_t minArea, int32_t maxArea, int32_t maxTotalArea,
                       int32_t maxBlobs, int32_t linkRadius) {
    params_.reset();
    low_ = low, high_ = high, minArea_ = minArea, maxArea_ = maxArea, maxTotalArea_ = maxTotalArea;
    maxBlobs_ = maxBlobs, linkRadius_ = linkRadius;
    changed_ = false;
    lastCode_ = MV_SetBlobParamsEx(params_.out(), low, high, maxBlobs, maxTotalArea, minArea, maxArea, linkRadius, 0, 0, 0);
}

bool MVBlob::Use(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The first run builds the parameters even when no setter was called.
    if (changed_ || params_.get() == nullptr)
        SetParams(low_, high_, minArea_, maxArea_, maxTotalArea_, maxBlobs_, linkRadius_);
    // The selection refers to a blob of the old results, so it is dropped together with them
    // before the new run.
    results_.reset();
    selected_ = nullptr;
    count_ = 0;
    int32_t count = 0;
    lastCode_ = MV_BlobUseEx(params_.get(), image, results_.out(), left, top, right, bottom, &count);
    if (lastCode_ == MV_OK) count_ = count;
    return lastCode_ == MV_OK;
}

bool MVBlob::UseCV(VSImage* cv, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The wrapper shares the SDK image's pixels, so the SDK image must stay alive for the whole
    // run.
    ImageHandle wrapped;
    lastCode_ = CVToMV(cv, wrapped.out());
    if (lastCode_ != MV_OK) return false;
    return Use(wrapped.get(), left, top, right, bottom);
}

void MVBlob::SelectedBlob(int32_t index) {
    selected_ = nullptr;
    // The local pointer keeps the selection empty when the call fails, for instance on an index
    // the library rejects.
    Blob* blob = nullptr;
    lastCode_ = MV_BlobGet(results_.get(), index, &blob);
    if (lastCode_ == MV_OK) selected_ = blob;
}

void MVBlob::SelectedLargestBlob() {
    selected_ = nullptr;
    Blob* blob = nullptr;
    lastCode_ = MV_BlobLargest(results_.get(), &blob);
    if (lastCode_ == MV_OK) selected_ = blob;
}

// These direct reads leave lastCode_ alone, unlike the reads through feature.
int32_t MVBlob::Area() { return MV_BlobArea(selected_); }
int32_t MVBlob::XMin() { return MV_BlobMinX(selected_); }
int32_t MVBlob::XMax() { return MV_BlobMaxX(selected_); }
int32_t MVBlob::YMin() { return MV_BlobMinY(selected_); }
int32_t MVBlob::YMax() { return MV_BlobMaxY(selected_); }
// A centre at 12.5 gives 12 and one at 13.5 gives 14.
int32_t MVBlob::CentreX() { return static_cast<int32_t>(roundHalfEven(MV_BlobCentreX(selected_))); }
int32_t MVBlob::CentreY() { return static_cast<int32_t>(roundHalfEven(MV_BlobCentreY(selected_))); }

double MVBlob::Angle() { return feature(MV_BlobAngle); }
double MVBlob::Roundness() { return feature(MV_BlobRoundness); }
int32_t MVBlob::PerimeterLength() { return feature(MV_BlobPerimeterLength); }
int32_t MVBlob::HoleArea() { return feature(MV_BlobHoleArea); }
int32_t MVBlob::MaxDiameter() { return feature(MV_BlobMaxDiameter); }

void MVBlob::PerimeterPoint(int32_t index, int32_t& x, int32_t& y) {
    int32_t px = 0, py = 0;
    lastCode_ = MV_BlobPerimeterPoint(selected_, index, &px, &py);
    // Both coordinates become 0 on failure; since 0 can also be a real coordinate, lastCode()
    // tells the two apart.
    x = lastCode_ == MV_OK ? px : 0;
    y = lastCode_ == MV_OK ? py : 0;
}

void MVBlob::PaintBlob(MVImage* image, int32_t x, int32_t y) { lastCode_ = MV_BlobPaint(selected_, image, x, y, -1); }

void MVBlob::PaintBlobCV(VSImage* cv, int32_t x, int32_t y) {
    ImageHandle wrapped;
    lastCode_ = CVToMV(cv, wrapped.out());
    // Painting goes straight into the SDK image's shared pixels. When wrapping fails, its code
    // stays in lastCode_ and nothing is painted.
    if (lastCode_ == MV_OK) lastCode_ = MV_BlobPaint(selected_, wrapped.get(), x, y, 0);
}

}  // namespace demo
