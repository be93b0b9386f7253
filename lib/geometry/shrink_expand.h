// shrink_expand.h: resampling a rectangle by whole factors: sub-sampling, block
// maximum, minimum and mean, and bilinear expansion in eighths of a pixel.
#pragma once

#include "frame/frame.h"

namespace mv {

// Every routine takes a source that has passed the validators (registered or a
// working image, with pixels) and a destination record (registered or a working
// image). A destination without pixels is allocated to the produced size; one
// with pixels must have the source's planes and be large enough. The rectangle
// is inclusive; 0, 0, 0, 0 means the whole source. Checks, in order: a zero
// factor (MV_ERR_INTERNAL, shrinks only), destination size and planes
// (MV_ERR_DIMENSIONS), the rectangle (MV_ERR_PARAMETERS). The destination may
// share memory with the source.

// Writes (RW/factor - 1) x (RH/factor - 1) pixels: the top-left pixel of each block.
int32_t shrinkImage(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t factor);
// As shrinkImage, writing the largest value of each factor x factor block.
int32_t shrinkMax(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, int32_t factor);
// As shrinkImage, writing the smallest value of each factor x factor block.
int32_t shrinkMin(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, int32_t factor);
// As shrinkImage, writing the truncated mean of each factor x factor block.
int32_t shrinkImageSmoothed(const MVImage* src, MVImage* dst, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor);
// Truncated means of factorX x factorY blocks; writes (RW/factorX - 1) x
// (RH/factorY - 1) pixels into a destination that must be at least one column
// and one row larger (a created one is (RW/factorX) x (RH/factorY)).
int32_t shrinkImageSmoothedHV(const MVImage* src, MVImage* dst, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factorX, int32_t factorY);
// Bilinear enlargement of the rectangle by factor over the destination's own
// size (created as RW*factor x RH*factor); the last source column and line are
// replicated.
int32_t expandImage(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t factor);
// As expandImage with separate horizontal and vertical factors.
int32_t expandImageHV(const MVImage* src, MVImage* dst, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t factorX, int32_t factorY);

}  // namespace mv
