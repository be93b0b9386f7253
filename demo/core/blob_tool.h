// blob_tool.h: blob segmentation as an object: parameters set by name, one
// run on an image and a region, then the blobs read one by one.
#pragma once

#include "handles.h"

#include "morvane.h"
#include "morvanecv.h"

#include <cstdint>

namespace demo {

using BlobParamsHandle = ObjectHandle<BlobParams, MV_DeleteBlobParams>;
using BlobResultsHandle = ObjectHandle<BlobResults, MV_DeleteBlobResults>;

class MVBlob {
public:
    // Parameter members; every setter marks the parameters for a rebuild.
    int32_t LowerThreshold() const { return low_; }
    int32_t UpperThreshold() const { return high_; }
    int32_t MinArea() const { return minArea_; }
    int32_t MaxArea() const { return maxArea_; }
    int32_t MaxTotalArea() const { return maxTotalArea_; }
    int32_t MaxNumberBlobsInspected() const { return maxBlobs_; }
    int32_t LinkRadius() const { return linkRadius_; }
    void setLowerThreshold(int32_t v) { low_ = v, changed_ = true; }
    void setUpperThreshold(int32_t v) { high_ = v, changed_ = true; }
    void setMinArea(int32_t v) { minArea_ = v, changed_ = true; }
    void setMaxArea(int32_t v) { maxArea_ = v, changed_ = true; }
    void setMaxTotalArea(int32_t v) { maxTotalArea_ = v, changed_ = true; }
    void setMaxNumberBlobsInspected(int32_t v) { maxBlobs_ = v, changed_ = true; }
    void setLinkRadius(int32_t v) { linkRadius_ = v, changed_ = true; }

    // New parameters from these values.
    void SetParams(int32_t low, int32_t high, int32_t minArea, int32_t maxArea, int32_t maxTotalArea,
                   int32_t maxBlobs, int32_t linkRadius);
    // Segments the region; true when the segmentation returned 0. A failed
    // run leaves no blobs.
    bool Use(MVImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool UseCV(VSImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom);

    BlobResults* ResultsHandle() const { return results_.get(); }
    int32_t NumberOfBlobs() const { return count_; }
    BlobParams* Parameters() const { return params_.get(); }

    // Selection: the i-th blob (from 1), or the largest.
    void SelectedBlob(int32_t index);
    void SelectedLargestBlob();
    Blob* Selected() const { return selected_; }

    // Properties of the selected blob.
    int32_t Area();
    int32_t XMin();
    int32_t XMax();
    int32_t YMin();
    int32_t YMax();
    int32_t CentreX();  // rounded half to even
    int32_t CentreY();
    double Angle();
    double Roundness();
    int32_t PerimeterLength();
    int32_t HoleArea();
    int32_t MaxDiameter();
    // A contour point (from 1), relative to (XMin, YMin).
    void PerimeterPoint(int32_t index, int32_t& x, int32_t& y);
    void PaintBlob(MVImage* image, int32_t x, int32_t y);
    void PaintBlobCV(VSImage* image, int32_t x, int32_t y);

    // The code of the last library call.
    int32_t lastCode() const { return lastCode_; }

private:
    // An out-value of a feature call on the selected blob; 0 unless it succeeded.
    template <class T>
    T feature(int32_t (*call)(Blob*, T*)) {
        T v{};
        lastCode_ = call(selected_, &v);
        return lastCode_ == MV_OK ? v : T{};
    }

    int32_t low_ = 127, high_ = 255, minArea_ = 10, maxArea_ = 1000000, maxTotalArea_ = 1000000, maxBlobs_ = 1000,
            linkRadius_ = 0;
    bool changed_ = false;
    BlobParamsHandle params_;
    BlobResultsHandle results_;
    Blob* selected_ = nullptr;
    int32_t count_ = 0;
    int32_t lastCode_ = MV_OK;
};

}  // namespace demo
