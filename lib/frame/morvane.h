/* morvane.h: the exported interface of the Morvane image-processing library.
 * Every function returns a result code (MV_OK ... MV_ERR_INTERNAL) unless its
 * line says it returns a measured value. */
#ifndef MORVANE_H
#define MORVANE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(MORVANE_BUILDING)
#    define MV_API __declspec(dllexport)
#  else
#    define MV_API __declspec(dllimport)
#  endif
#else
#  define MV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define MV_OK 0
#define MV_ERR_DIMENSIONS 1
#define MV_ERR_PARAMETERS 2
#define MV_ERR_OTHER 3
#define MV_ERR_TOO_MANY_RESULTS 4
#define MV_ERR_INTERNAL 99

/* Image record flags. */
#define MV_FLAG_OWNED 1u          /* the library owns the pixel buffer */
#define MV_FLAG_PLANES_REVERSED 2u /* data lies (planes-1)*(-planeInc) bytes after the buffer start */

/* Pixel (x, y) of plane p is the byte at data + y*yInc + x*xInc + p*planeInc. */
typedef struct MVImage {
    uint8_t *data;
    int32_t width;
    int32_t height;
    int32_t planes;
    int32_t xInc;
    int32_t yInc;
    int32_t planeInc;
    int32_t bufferSize;
    uint32_t flags;
    struct MVImage *parent;
} MVImage;

/* ---- Stopwatch ---- */
/* Starts the stopwatch; returns 1 when a high-resolution counter exists. */
MV_API int32_t MV_ResetTimeMicroSeconds(void);
/* Seconds since the last reset (0.0 before the first reset). */
MV_API double MV_GetTimeMicroSeconds(void);

/* ---- Image records ---- */
/* Creates and registers an allocated image. */
MV_API int32_t MV_CreateImage(MVImage **image, int32_t width, int32_t height, int32_t planes);
/* Creates and registers an image without pixels. */
MV_API int32_t MV_CreateEmptyImage(MVImage **image);
/* Replaces the image's pixels by a new buffer of the given size. */
MV_API int32_t MV_AllocateImage(MVImage *image, int32_t width, int32_t height, int32_t planes);
/* Frees the image's own buffer and empties the record; the handle stays valid. */
MV_API int32_t MV_DeAllocateImage(MVImage *image);
/* Frees and unregisters the image; sets the variable to none. */
MV_API int32_t MV_DeleteImage(MVImage **image);
/* Makes *dest a new image holding a copy of src in the library's layout. */
MV_API int32_t MV_CreateCopyImage(MVImage *src, MVImage **dest);
/* Describes caller-owned memory as an image. */
MV_API int32_t MV_WrapImage(MVImage **image, uint8_t *data, int32_t bufferSize, int32_t width,
                            int32_t height, int32_t planes, int32_t xInc, int32_t yInc,
                            int32_t planeInc);
/* Reports the record's fields. */
MV_API int32_t MV_GetImageProperties(MVImage *image, uint8_t **data, int32_t *bufferSize,
                                     int32_t *width, int32_t *height, int32_t *planes,
                                     int32_t *xInc, int32_t *yInc, int32_t *planeInc);
/* Overwrites the record's fields without any test. */
MV_API int32_t MV_SetImageProperties(MVImage *image, uint8_t *data, int32_t bufferSize,
                                     int32_t width, int32_t height, int32_t planes,
                                     int32_t xInc, int32_t yInc, int32_t planeInc,
                                     uint32_t flags);
/* -1 when the image is registered and has pixels, else 0. */
MV_API int32_t MV_IsAllocated(MVImage *image);
/* 1 when the handle is registered, else 0. */
MV_API int32_t MV_IsMVImage(MVImage *image);

/* ---- Pixel access, sub-images and memory blocks ---- */
/* Width of the image; -2 none, -99 unregistered. */
MV_API int32_t MV_ImageWidth(MVImage *image);
/* Height of the image; -2 none, -99 unregistered. */
MV_API int32_t MV_ImageHeight(MVImage *image);
/* Plane count of the image; -2 none, -99 unregistered. */
MV_API int32_t MV_ImageDepth(MVImage *image);
/* Pixel value with plane p in bits 8p..8p+7; -2 none or outside, -99 unregistered. */
MV_API int32_t MV_GetImagePixel(MVImage *image, int32_t x, int32_t y);
/* Writes a pixel; the lowest byte of value goes to the last plane. */
MV_API int32_t MV_SetImagePixel(MVImage *image, int32_t x, int32_t y, int32_t value);
/* Fills a rectangle with a value packed as for MV_SetImagePixel. */
MV_API int32_t MV_SetImageArea(MVImage *image, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t value);
/* Makes *dest a sub-image showing a rectangle of src. */
MV_API int32_t MV_CreateMapImage(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom);
/* Makes *dest a mono sub-image of one plane of src. */
MV_API int32_t MV_GetPlaneImage(MVImage *src, MVImage **dest, int32_t plane);
/* Exchanges the roles of the first and last planes without moving a byte. */
MV_API int32_t MV_FlipBGR(MVImage *image);
/* Stores the size of the image's memory block (pixel buffer + 40). */
MV_API int32_t MV_ImageSizeInMemory(MVImage *image, int32_t *size);
/* Writes the image's memory block (40-byte header and pixels). */
MV_API int32_t MV_ImageToMemory(MVImage *image, void *block);
/* Makes *image own a copy of a memory block. */
MV_API int32_t MV_DuplicateImageFromMemory(MVImage **image, const void *block);
/* Makes *image use the pixels of a memory block in place. */
MV_API int32_t MV_WrapImageFromMemory(MVImage **image, void *block);
/* Copies a memory block's image into *dest. */
MV_API int32_t MV_CopyImageFromMemory(MVImage **dest, const void *block);

/* ---- Colour, plane and copy conversions ---- */
/* Grey = truncated mean of the first three planes. */
MV_API int32_t MV_ColourToMono(MVImage *src, MVImage **dest);
/* Copies a mono image into the three planes of a colour image. */
MV_API int32_t MV_MonoToColour(MVImage *src, MVImage **dest);
/* Copies a rectangle of src to (destX, destY) of dest. */
MV_API int32_t MV_CopyArea(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, int32_t destX, int32_t destY);
/* Copies src with optional mirroring and transposition. */
MV_API int32_t MV_CopyColourImage(MVImage *src, MVImage **dest, int32_t flipH, int32_t flipV,
                                  int32_t transpose);
/* Copies src mirrored (optionally) and turned clockwise by 0, 90, 180 or 270 degrees. */
MV_API int32_t MV_CopyColourImage2(MVImage *src, MVImage **dest, int32_t mirror, int32_t angle);
/* Marks (255) the pixels whose colour lies close to a reference colour. */
MV_API int32_t MV_SelectColour(MVImage *src, MVImage **dest, int32_t red, int32_t green,
                               int32_t blue, double colourTolerance, int32_t brightnessTolerance);

/* ---- Two-image arithmetic ---- */
/* Saturated sum min(a + b, 255). */
MV_API int32_t MV_AddImage(MVImage *a, MVImage *b, MVImage **dest);
/* Saturated difference max(a - b, 0). */
MV_API int32_t MV_SubtractImage(MVImage *a, MVImage *b, MVImage **dest);
/* Absolute difference |a - b|. */
MV_API int32_t MV_DifferenceImage(MVImage *a, MVImage *b, MVImage **dest);
/* Smaller of the two bytes. */
MV_API int32_t MV_MinImage(MVImage *a, MVImage *b, MVImage **dest);
/* Larger of the two bytes. */
MV_API int32_t MV_MaxImage(MVImage *a, MVImage *b, MVImage **dest);
/* Mean rounded down, (a + b) / 2. */
MV_API int32_t MV_MeanImage(MVImage *a, MVImage *b, MVImage **dest);
/* Bitwise a AND b. */
MV_API int32_t MV_AndImage(MVImage *a, MVImage *b, MVImage **dest);
/* Bitwise a AND b as well (the same result as MV_AndImage, not an OR). */
MV_API int32_t MV_OrImage(MVImage *a, MVImage *b, MVImage **dest);

/* ---- Point maps ---- */
/* Maps every byte through the caller's 256-entry table. */
MV_API int32_t MV_PixelMap(MVImage *src, MVImage **dest, const uint8_t *table);
/* Adds value, limited to 0..255. */
MV_API int32_t MV_AddValue(MVImage *src, MVImage **dest, int32_t value);
/* Multiplies by factor, truncated and limited to 0..255. */
MV_API int32_t MV_MultiplyValue(MVImage *src, MVImage **dest, double factor);
/* 255 - value. */
MV_API int32_t MV_NegateImage(MVImage *src, MVImage **dest);
/* 255 inside low..high, else 0. */
MV_API int32_t MV_Binarise(MVImage *src, MVImage **dest, int32_t low, int32_t high);
/* The value inside low..high, else 0. */
MV_API int32_t MV_ExtractRange(MVImage *src, MVImage **dest, int32_t low, int32_t high);
/* factor * (value + offset), or from white down for a negative factor; limited to 0..255. */
MV_API int32_t MV_RescaleImage(MVImage *src, MVImage **dest, int32_t offset, double factor);
/* Keeps the upper four bits and sets the lower four to 1000. */
MV_API int32_t MV_Posterise(MVImage *src, MVImage **dest);

/* ---- Bayer demosaicing ---- */
/* Raw mono to a half-size colour image, one pixel per 2 x 2 cell; type 0..3 is the pattern. */
MV_API int32_t MV_BayerToColourHalf(MVImage *src, MVImage **dest, int32_t type);
/* Raw mono to a full-size colour image by interpolation; the two-pixel frame is not written. */
MV_API int32_t MV_BayerToColourFull(MVImage *src, MVImage **dest, int32_t type);
/* Raw mono to a full-size grey image; the two-pixel frame is not written. */
MV_API int32_t MV_BayerToMono(MVImage *src, MVImage **dest, int32_t type);

/* ---- Shrink and expand ---- */
/* Writes the top-left pixel of each factor x factor block of a rectangle (one block fewer each way). */
MV_API int32_t MV_ShrinkImage(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factor);
/* As MV_ShrinkImage, writing each block's largest value. */
MV_API int32_t MV_ShrinkMax(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor);
/* As MV_ShrinkImage, writing each block's smallest value. */
MV_API int32_t MV_ShrinkMin(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor);
/* As MV_ShrinkImage, writing each block's truncated mean. */
MV_API int32_t MV_ShrinkImageSmoothed(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom, int32_t factor);
/* Truncated means of factorX x factorY blocks; the destination is one column and row larger. */
MV_API int32_t MV_ShrinkImageSmoothedHV(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom, int32_t factorX,
                                        int32_t factorY);
/* Bilinear enlargement of a rectangle by factor, in eighths of a pixel. */
MV_API int32_t MV_ExpandImage(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factor);
/* As MV_ExpandImage with separate horizontal and vertical factors. */
MV_API int32_t MV_ExpandImageHV(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                int32_t right, int32_t bottom, int32_t factorX, int32_t factorY);

/* ---- Rotation and unwrapping ---- */
/* Rotates src about (centreX, centreY) by angle degrees into dest, nearest pixel; 0 outside. */
MV_API int32_t MV_RotateImage(MVImage *src, MVImage **dest, int32_t centreX, int32_t centreY,
                              double angle);
/* As MV_RotateImage with bilinear sampling in eighths; the source border gives 0. */
MV_API int32_t MV_RotateImageSmoothed(MVImage *src, MVImage **dest, int32_t centreX,
                                      int32_t centreY, double angle);
/* Copies src into dest and turns the disc of radius about (centreX, centreY) by angle. */
MV_API int32_t MV_RotateCircleSmoothed(MVImage *src, MVImage **dest, int32_t centreX,
                                       int32_t centreY, int32_t radius, double angle);
/* Unwraps the ring between the radii from startAngle to endAngle into rows, outer circle first. */
MV_API int32_t MV_PolarUnwrap(MVImage *src, MVImage **dest, int32_t centreX, int32_t centreY,
                              int32_t innerRadius, int32_t outerRadius, int32_t startAngle,
                              int32_t endAngle);
/* Unwraps a vertical cylinder spanning the rectangle into trunc(pi*width) columns. */
MV_API int32_t MV_CylinderUnwrapV(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom);
/* Sets (or adds, clamped, when addMode) value on the ellipse inscribed in the rectangle. */
MV_API int32_t MV_DrawStretchedCircle(MVImage *src, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom, int32_t value, int32_t addMode);

/* ---- Affine transforms ---- */
/* A record of six doubles a..f mapping (x, y) to (a*x + b*y + e, c*x + d*y + f). */
typedef struct TransformData TransformData;
/* Creates the record when *transform is none and stores the six values. */
MV_API int32_t MV_SetTransformData(TransformData **transform, double a, double b, double c,
                                   double d, double e, double f);
/* Shear record: a = d = 1, b = sin(hAngle), c = sin(vAngle) (degrees). */
MV_API int32_t MV_CreateShearTransform(TransformData **transform, double hAngle, double vAngle);
/* Rotation record by angle degrees. */
MV_API int32_t MV_CreateRotateTransform(TransformData **transform, double angle);
/* Rescale record with a = 1/hScale, d = 1/vScale; a zero scale gives MV_ERR_PARAMETERS. */
MV_API int32_t MV_CreateRescaleTransform(TransformData **transform, double hScale, double vScale);
/* Translation record by (dx, dy). */
MV_API int32_t MV_CreateTranslateTransform(TransformData **transform, double dx, double dy);
/* *result = second applied after first. */
MV_API int32_t MV_TransformMerge(TransformData *first, TransformData *second,
                                 TransformData **result);
/* Maps (x, y) forward through the record. */
MV_API int32_t MV_TransformPoint(TransformData *transform, double x, double y, double *xOut,
                                 double *yOut);
/* Maps (x, y) back through the record; a zero determinant gives MV_ERR_PARAMETERS. */
MV_API int32_t MV_InverseTransformPoint(TransformData *transform, double x, double y,
                                        double *xOut, double *yOut);
/* Frees the record and sets *transform to none. */
MV_API int32_t MV_DeleteTransformData(TransformData **transform);
/* Warps src into dest, the record mapping destination pixels about (centreX, centreY) to source positions. */
MV_API int32_t MV_AffineTransform(MVImage *src, MVImage **dest, TransformData *transform,
                                  int32_t centreX, int32_t centreY);

/* ---- Filters ---- */
/* Separable 1-2-4-2-1 blur of every plane. */
MV_API int32_t MV_GaussianFilter(MVImage *src, MVImage **dest);
/* Makes *dest a new image of window means on a grid of XStep x YStep over the rectangle. */
MV_API int32_t MV_SmoothedImage(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t XSize, int32_t YSize, int32_t XStep,
                                int32_t YStep);
/* Source minus its enlarged window means, plus 128, inside the rectangle. */
MV_API int32_t MV_LocalContrast(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t XSize, int32_t YSize, int32_t XStep,
                                int32_t YStep);
/* Sobel magnitude (|Gx| + |Gy|) / 4, low 8 bits, inside the rectangle; its frame 0. */
MV_API int32_t MV_SobelFilter(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
/* Largest Sobel magnitude over the planes into a mono destination. */
MV_API int32_t MV_SobelToMono(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
/* Gradient direction code 1 ... 255 where the 3-10-3 gradient exceeds 16 * threshold, else 0. */
MV_API int32_t MV_SobelAngle(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, int32_t threshold);
/* Diagonal emboss lit from the top left, 128 on flat areas. */
MV_API int32_t MV_SobelEmboss(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                              int32_t bottom);
/* Sobel magnitude on the elliptical ring inside the rectangle, 0 elsewhere. */
MV_API int32_t MV_SobelFilterAnnulus(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                     int32_t right, int32_t bottom, int32_t ringWidth);
/* Diagonal Laplacian of the whole image, absolute or offset by 128. */
MV_API int32_t MV_LaplacianFilter(MVImage *src, MVImage **dest, int32_t signedResult);
/* Corner scores per cell from the spread of gradient directions. */
MV_API int32_t MV_Corner(MVImage *src, MVImage **dest, int32_t cellWidth, int32_t cellHeight);
/* Adaptive binarisation with a threshold per tile from its grey range. */
MV_API int32_t MV_SmartBinarise(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t FilterSizeX, int32_t FilterSizeY,
                                int32_t MinContrast, int32_t LowerThreshold, int32_t UpperThreshold);
/* Two-level top-hat: regions filling most of a window keep the object level. */
MV_API int32_t MV_TopHatFilter(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t windowRadius, int32_t paintRadius);
/* 3 x 3 median of the image in place. */
MV_API int32_t MV_MedianFilter(MVImage *image);

/* ---- Measurement ---- */
/* Counts plane 0 over a rectangle into hist[256] (cleared first). */
MV_API int32_t MV_HistogramROI(MVImage *src, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t *hist);
/* Counts plane 0 over the ellipse inscribed in a rectangle into hist[256]. */
MV_API int32_t MV_HistogramEllipse(MVImage *src, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, int32_t *hist);
/* Tails at the given percentages, mean, median, energy and count of a histogram. */
MV_API int32_t MV_HistogramInfo(const int32_t *hist, int32_t leftTailPercentage,
                                int32_t rightTailPercentage, int32_t *leftTail, int32_t *rightTail,
                                int32_t *mean, int32_t *median, int32_t *energy,
                                int32_t *numberOfPixels);
/* Rectangle histogram, then its statistics (defaults 16, 240, 128, 128, 0 on failure). */
MV_API int32_t MV_HistogramInfoROI(MVImage *src, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, int32_t leftTailPercentage,
                                   int32_t rightTailPercentage, int32_t *leftTail,
                                   int32_t *rightTail, int32_t *mean, int32_t *median,
                                   int32_t *energy);
/* Ellipse histogram, then its statistics. */
MV_API int32_t MV_HistogramInfoEllipse(MVImage *src, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, int32_t leftTailPercentage,
                                       int32_t rightTailPercentage, int32_t *leftTail,
                                       int32_t *rightTail, int32_t *mean, int32_t *median,
                                       int32_t *energy);
/* Counts plane 0 over the elliptical ring inside a rectangle (thickness in rows) into hist[256]. */
MV_API int32_t MV_HistogramAnnulus(MVImage *src, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, int32_t thickness, int32_t *hist);
/* Ring histogram, then its statistics. */
MV_API int32_t MV_HistogramInfoAnnulus(MVImage *src, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, int32_t thickness,
                                       int32_t leftTailPercentage, int32_t rightTailPercentage,
                                       int32_t *leftTail, int32_t *rightTail, int32_t *mean,
                                       int32_t *median, int32_t *energy);
/* Spread (90 % point - 10 % point) of the Sobel magnitude bytes on the elliptical ring. */
MV_API int32_t MV_AnnularContrast(MVImage *src, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, int32_t thickness, int32_t *contrast);
/* Shift of the first rows' largest cyclic correlation, and its ratio to the smallest. */
MV_API int32_t MV_LinearCorrelation(MVImage *first, MVImage *second, int32_t *bestShift,
                                    double *ratio);
/* Shift of the plane-0 histograms' largest cross-correlation, in degrees (x 360 / 256). */
MV_API int32_t MV_Correlate1(MVImage *first, MVImage *second, double *result);
/* Shift of the first rows' largest cyclic correlation as (shift x 360) div width (second at most 1500 wide). */
MV_API int32_t MV_Correlate3(MVImage *first, MVImage *second, double *result);
/* Index of the band of bandHeight rows with the largest column-sum contrast (the last band not scored). */
MV_API int32_t MV_AutoBand(MVImage *src, int32_t bandHeight, int32_t *bandIndex);
/* Profile of the rectangle's column means into row 0 of dest (L x 1, or L x 257 with a plot). */
MV_API int32_t MV_ProjectH(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                           int32_t bottom);
/* Profile of the rectangle's row means, as MV_ProjectH. */
MV_API int32_t MV_ProjectV(MVImage *src, MVImage **dest, int32_t left, int32_t top, int32_t right,
                           int32_t bottom);
/* First edge along a row whose contrast over separation exceeds minContrast; outputs unchanged when none. */
MV_API int32_t MV_FindEdge(MVImage *src, int32_t row, int32_t startX, int32_t endX,
                           int32_t minContrast, int32_t separation, int32_t *position,
                           int32_t *contrast);
/* Plane-0 grey level at the strongest Sobel magnitude byte of the rectangle (128 and 2 when none). */
MV_API int32_t MV_FindThreshold(MVImage *src, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t *threshold);

/* ---- Angle finding, Hough transforms and worker threads ---- */
/* 180 x (2g + 1) line accumulator of the pixels above threshold, voting with their grey level. */
MV_API int32_t MV_HoughTransform(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom, int32_t threshold,
                                 int32_t startAngle, int32_t endAngle);
/* Accumulator of gradient votes around each edge direction inside the inscribed ellipse. */
MV_API int32_t MV_HoughEnhancedTransform(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                         int32_t right, int32_t bottom, int32_t threshold,
                                         int32_t startAngle, int32_t endAngle);
/* Dominant edge angle (whole degrees) from the enhanced accumulator left in dest. */
MV_API int32_t MV_FindAngle(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t *angle, int32_t threshold,
                            int32_t startAngle, int32_t endAngle);
/* Dominant line angle from the plain accumulator of the shrunk gradient image left in dest. */
MV_API int32_t MV_FindAngleHough(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom, int32_t factor, int32_t *angle,
                                 int32_t threshold, int32_t startAngle, int32_t endAngle);
/* Index of the plane with the most gradient energy. */
MV_API int32_t MV_FindBestPlane(MVImage *src, int32_t *plane);
/* Arc cosine in degrees (0 at and above 1, 180 at and below -1). */
MV_API double MV_ArcCos(double x);
/* Arc sine in degrees (90 at and above 1, -90 at and below -1). */
MV_API double MV_ArcSin(double x);
/* Radians to degrees. */
MV_API double MV_RadiansToDegrees(double radians);
/* Degrees to radians. */
MV_API double MV_DegreesToRadians(double degrees);
/* Direction of (x, y) from +x toward +y in degrees, 0 up to 360. */
MV_API double MV_AngleFromPoint(int32_t x, int32_t y);
/* Stops and joins the worker threads; the next batch starts new ones. */
MV_API void MV_TerminateThreads(void);

/* ---- Colour profiles ---- */
/* A 16 x 16 x 16 colour histogram. The handle addresses its 4096 int32_t counts
 * in cell order: cell = (plane 0 / 16) * 256 + (plane 1 / 16) * 16 + plane 2 / 16.
 * A colour argument packs plane 0 in bits 16..23, plane 1 in bits 8..15 and
 * plane 2 in bits 4..7 (red * 65536 + green * 256 + blue). */
typedef struct ColourProfile ColourProfile;
/* Stores a new profile in *profile (an old one is not freed), then counts the rectangle's pixels. */
MV_API int32_t MV_GetColourProfile(MVImage *image, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, ColourProfile **profile);
/* Frees the profile and sets *profile to none; none is MV_OK. */
MV_API int32_t MV_DeleteColourProfile(ColourProfile **profile);
/* *dest = a copy of src's counts (created when none). */
MV_API int32_t MV_CopyColourProfile(ColourProfile *src, ColourProfile **dest);
/* *dest = a + b per cell, saturated (created when none). */
MV_API int32_t MV_MergeColourProfiles(ColourProfile *a, ColourProfile *b, ColourProfile **dest);
/* *dest = a - b per cell, saturated (created when none). */
MV_API int32_t MV_SubtractColourProfile(ColourProfile *a, ColourProfile *b, ColourProfile **dest);
/* Adds count to every cell of the region around colour (profile created when none). */
MV_API int32_t MV_AddColourRegionToProfile(ColourProfile **profile, int32_t colour, int32_t count,
                                           double colourTolerance, int32_t brightnessTolerance);
/* Sets every cell of the region around colour to 0. */
MV_API int32_t MV_RemoveColourRegionFromProfile(ColourProfile **profile, int32_t colour,
                                                double colourTolerance,
                                                int32_t brightnessTolerance);
/* Replaces the profile by the sum of the regions around its occupied cells. */
MV_API int32_t MV_ExpandColourProfile(ColourProfile *profile, double colourTolerance,
                                      int32_t brightnessTolerance);
/* Stores in *result a new profile grown from the dominant cell of profile. */
MV_API int32_t MV_SegmentProfile(ColourProfile *profile, ColourProfile **result,
                                 double colourTolerance, int32_t brightnessTolerance);
/* Similarity of the two profiles' shapes in percent (100 alike, 0 disjoint). */
MV_API int32_t MV_CompareColourProfiles(ColourProfile *a, ColourProfile *b, int32_t *similarity);
/* Percentage of a's occupied cells that b does not occupy. */
MV_API int32_t MV_CompareColourRange(ColourProfile *a, ColourProfile *b, int32_t *range);
/* Stores in *image a new 64 x 64 colour swatch of the occupied cells on grey. */
MV_API int32_t MV_CreateColourProfileImage(ColourProfile *profile, MVImage **image);
/* Sets every plane of the rectangle's pixels to 255 where their cell is in the profile, else 0. */
MV_API int32_t MV_SelectColourProfile(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom, ColourProfile *profile);
/* As MV_SelectColourProfile into a mono mask. */
MV_API int32_t MV_CreateColourProfileMask(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                          int32_t right, int32_t bottom, ColourProfile *profile);
/* Reads a .mvc file (16384 bytes) into *profile (created when none). */
MV_API int32_t MV_LoadColourProfile(ColourProfile **profile, const char *fileName);
/* Writes the profile as a .mvc file. */
MV_API int32_t MV_SaveColourProfile(ColourProfile *profile, const char *fileName);

/* ---- Display output ---- */
/* Drawing stretches a source rectangle to the destination (x, y, width, height): raster
 * pixel (x + i, y + j) shows source pixel (left + i * srcWidth / width, top + j * srcHeight
 * / height), divisions truncated, lines counted from the image's top line whatever the
 * sign of yInc. Mono v is drawn as (v, v, v), colour plane 0 as red, the fourth byte 255.
 * Only pixels inside the raster are written; a destination width or height <= 0 draws
 * nothing and gives MV_OK. "Width or height 0" refers to the image. Images of other than
 * 1 or 3 planes give MV_ERR_DIMENSIONS in every export. No palette is realised. */
#define MV_RASTER_BGRX 0 /* pixel bytes in memory: blue, green, red, 255 */
#define MV_RASTER_RGBX 1 /* red, green, blue, 255 */
/* A caller's raster, read per call and never kept. Width or height 0 is valid; pixels
 * none (with width and height > 0), a negative size, a stride below 4 * width or an
 * unknown order give MV_ERR_PARAMETERS. */
typedef struct MVRaster {
    uint8_t *pixels; /* first byte of the top line */
    int32_t width, height;
    int32_t stride;  /* bytes from a line to the next, >= 4 * width */
    int32_t order;
} MVRaster;
/* A reference-counted picture: BGRX, top line first, stride 4 * width; its pixels are
 * read-only and stay valid while a reference is held. */
typedef struct MVPicture MVPicture;
/* Clipboard sink: gets the picture borrowed for the call (it retains it to keep it); 0: taken. */
typedef int32_t (*MVClipboardSink)(void *context, void *window, MVPicture *picture);
/* Draws the whole image stretched into the raster (none image: MV_ERR_INTERNAL). */
MV_API int32_t MV_ImageTohDC(MVImage *image, MVRaster *dc, int32_t x, int32_t y, int32_t width,
                             int32_t height);
/* Draws the inclusive rectangle (inside the image; 0, 0, 0, 0 is pixel (0, 0)) stretched. */
MV_API int32_t MV_ImageAreaTohDC(MVImage *image, MVRaster *dc, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom, int32_t x, int32_t y,
                                 int32_t width, int32_t height);
/* Stores a new picture in *picture (overwritten unread); width or height 0 gives an empty one. */
MV_API int32_t MV_ImageToPicture(MVImage *image, MVPicture **picture);
/* Hands a picture and the window to the sink; MV_ERR_OTHER without a sink or when it refuses. */
MV_API int32_t MV_ImageToClipboard(MVImage *image, void *window);
/* Installs the clipboard sink with its context (none removes it); MV_OK. */
MV_API int32_t MV_SetClipboardSink(MVClipboardSink sink, void *context);
/* Describes the picture's pixels in *raster. */
MV_API int32_t MV_GetPictureRaster(MVPicture *picture, MVRaster *raster);
/* Adds a reference to the picture. */
MV_API int32_t MV_RetainPicture(MVPicture *picture);
/* Drops the variable's reference and sets it to none (none: MV_OK; stale: MV_ERR_INTERNAL). */
MV_API int32_t MV_ReleasePicture(MVPicture **picture);

/* ---- Blobs ---- */
/* Records of the blob family, opaque to callers. */
typedef struct BlobParams BlobParams;
typedef struct BlobResults BlobResults;
typedef struct Blob Blob;
/* Fills the parameter set (creating it when *params is none); LinkRadius 1, spare fields 0. */
MV_API int32_t MV_SetBlobParams(BlobParams **params, int32_t lowerThreshold,
                                int32_t upperThreshold, int32_t maxNumberBlobsInspected,
                                int32_t maxTotalArea, int32_t minArea, int32_t maxArea);
/* Fills all ten fields of the parameter set (creating it when *params is none). */
MV_API int32_t MV_SetBlobParamsEx(BlobParams **params, int32_t lowerThreshold,
                                  int32_t upperThreshold, int32_t maxNumberBlobsInspected,
                                  int32_t maxTotalArea, int32_t minArea, int32_t maxArea,
                                  int32_t linkRadius, int32_t reserved1, int32_t reserved2,
                                  int32_t reserved3);
/* Frees the parameter set and sets *params to none. */
MV_API int32_t MV_DeleteBlobParams(BlobParams **params);
/* Segments plane 0 of a rectangle into blobs of values lower..upper with the default limits. */
MV_API int32_t MV_BlobUse(MVImage *image, BlobResults **results, int32_t lowerThreshold,
                          int32_t upperThreshold, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t *count);
/* Segments plane 0 of a rectangle into blobs with the caller's parameter set. */
MV_API int32_t MV_BlobUseEx(BlobParams *params, MVImage *image, BlobResults **results,
                            int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t *count);
/* As MV_BlobUse with values 128..255. */
MV_API int32_t MV_BlobUseLightBlobs(MVImage *image, BlobResults **results, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom, int32_t *count);
/* As MV_BlobUse with values 0..128. */
MV_API int32_t MV_BlobUseDarkBlobs(MVImage *image, BlobResults **results, int32_t left,
                                   int32_t top, int32_t right, int32_t bottom, int32_t *count);
/* Frees the results with their blobs and sets *results to none; none is no error. */
MV_API int32_t MV_DeleteBlobResults(BlobResults **results);
/* The blob at place index (from 1; 1 or less: the first, none for an empty list). */
MV_API int32_t MV_BlobGet(BlobResults *results, int32_t index, Blob **blob);
/* The blob after blob in its list, none after the last. */
MV_API int32_t MV_BlobNext(Blob *blob, Blob **next);
/* The first blob of largest area, none for an empty list. */
MV_API int32_t MV_BlobLargest(BlobResults *results, Blob **blob);
/* Area in pixels; -1 none, -99 not a live blob. */
MV_API int32_t MV_BlobArea(Blob *blob);
/* Leftmost column; -1 none, -99 not a live blob. */
MV_API int32_t MV_BlobMinX(Blob *blob);
/* Top row; -1 none, -99 not a live blob. */
MV_API int32_t MV_BlobMinY(Blob *blob);
/* Rightmost column; -1 none, -99 not a live blob. */
MV_API int32_t MV_BlobMaxX(Blob *blob);
/* Last row; -1 none, -99 not a live blob. */
MV_API int32_t MV_BlobMaxY(Blob *blob);
/* Centre of gravity x; -1.0 none, -99.0 not a live blob. */
MV_API double MV_BlobCentreX(Blob *blob);
/* Centre of gravity y; -1.0 none, -99.0 not a live blob. */
MV_API double MV_BlobCentreY(Blob *blob);
/* Area and centre of gravity. */
MV_API int32_t MV_BlobBasicInfo(Blob *blob, int32_t *area, double *centreX, double *centreY);
/* Number of contour points. */
MV_API int32_t MV_BlobPerimeterLength(Blob *blob, int32_t *length);
/* Contour point index (from 1) relative to the box's top-left corner; (0, 0) outside 1..length. */
MV_API int32_t MV_BlobPerimeterPoint(Blob *blob, int32_t index, int32_t *x, int32_t *y);
/* Area of the blob's holes. */
MV_API int32_t MV_BlobHoleArea(Blob *blob, int32_t *holeArea);
/* Length of the longest chord in whole pixels. */
MV_API int32_t MV_BlobMaxDiameter(Blob *blob, int32_t *diameter);
/* Direction of the longest chord in degrees. */
MV_API int32_t MV_BlobAngle(Blob *blob, double *angle);
/* Roundness in percent (0..100). */
MV_API int32_t MV_BlobRoundness(Blob *blob, double *roundness);
/* Highest plane-0 value under the blob's footprint placed with its box corner at (x, y), and where. */
MV_API int32_t MV_BlobPeak(Blob *blob, MVImage *image, int32_t x, int32_t y, int32_t *peak,
                           int32_t *peakX, int32_t *peakY);
/* Paints the footprint with 255 into plane 0 at (x, y); a true fill also fills its holes. */
MV_API int32_t MV_BlobPaint(Blob *blob, MVImage *image, int32_t x, int32_t y, int32_t fill);
/* Finds the reference constellation among the found blobs: score %, rotation, x and y shift. */
MV_API int32_t MV_BlobCompareResults(BlobResults *reference, BlobResults *found,
                                     int32_t areaTolerance, int32_t distanceTolerance,
                                     double angleTolerance, int32_t *score, int32_t *rotation,
                                     int32_t *xShift, int32_t *yShift);

/* ---- Object search ---- */
/* Records of object search, opaque to callers. */
typedef struct SearchModel SearchModel;
typedef struct SearchParams SearchParams;
typedef struct SearchResults SearchResults;
typedef struct ModelList ModelList;
/* Trains a grey-value model from a rectangle of one plane (-1: the best plane). */
MV_API int32_t MV_OSModelTrain(MVImage *image, int32_t plane, SearchModel **model, int32_t left,
                               int32_t top, int32_t right, int32_t bottom, int32_t scale,
                               int32_t minimumScaleScore);
/* Finds the model in a rectangle: best position and score, all results. */
MV_API int32_t MV_OSModelUse(MVImage *image, SearchModel *model, int32_t minimumScore, int32_t left,
                             int32_t top, int32_t right, int32_t bottom, double *x, double *y,
                             double *score, int32_t *count, SearchResults **results);
/* Best position and score only; MV_ERR_PARAMETERS when nothing was found. */
MV_API int32_t MV_OSModelUseSingle(MVImage *image, SearchModel *model, int32_t minimumScore,
                                   int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   double *x, double *y, double *score);
/* As MV_OSModelUseSingle, the coarse scan stopping at the first position above the minimum. */
MV_API int32_t MV_OSModelUseFirst(MVImage *image, SearchModel *model, int32_t minimumScore,
                                  int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  double *x, double *y, double *score);
/* Full search with a parameter set; *map receives the coarse score map as a new image. */
MV_API int32_t MV_OSModelUseEx(MVImage *image, MVImage **map, int32_t plane, SearchModel *model,
                               SearchParams *params, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, double *x, double *y, double *score, int32_t *count,
                               SearchResults **results);
/* Sets the point reported as the match position, relative to the model's corner. */
MV_API int32_t MV_OSModelSetOrigin(SearchModel *model, int32_t x, int32_t y);
/* Frees the model and its images, sets *model to none. */
MV_API int32_t MV_OSModelDelete(SearchModel **model);
/* The model's identifier; -2 none, -99 not a live model. */
MV_API int32_t MV_OSModelGetIdentifier(SearchModel *model);
/* The model's plane; -2 none, -99 not a live model. */
MV_API int32_t MV_OSModelGetPlane(SearchModel *model);
/* The model's scale; -2 none, -99 not a live model. */
MV_API int32_t MV_OSModelGetScale(SearchModel *model);
/* Delivers the model's own image (still owned by the model) into an empty *image. */
MV_API int32_t MV_OSModelGetImage(SearchModel *model, MVImage **image);
/* Creates a parameter set; each number 1..100. */
MV_API int32_t MV_OSCreateSearchParams(SearchParams **params, int32_t maximumNumberOfResults,
                                       int32_t minimumScore, int32_t optimumScore, int32_t refine);
/* Frees the parameter set and sets *params to none. */
MV_API int32_t MV_OSDeleteSearchParams(SearchParams **params);
/* Result index (from 1); an index outside the list writes nothing. */
MV_API int32_t MV_OSGetResult(SearchResults *results, int32_t index, double *x, double *y,
                              double *score);
/* Frees the result list and sets *results to none. */
MV_API int32_t MV_OSDeleteResults(SearchResults **results);
/* Appends the model to the list (creating it when none) with the identifier. */
MV_API int32_t MV_OSModelListAddModel(ModelList **list, SearchModel *model, int32_t identifier);
/* Inserts the model by *position (0 append, -1 by identifier modulo 256); *position gets its place. */
MV_API int32_t MV_OSModelListAddModelEx(ModelList **list, int32_t *position, SearchModel *model,
                                        int32_t identifier);
/* The index-th model (from 1). */
MV_API int32_t MV_OSModelListModel(ModelList *list, int32_t index, SearchModel **model);
/* Removes the index-th entry (from 1), deleting its model when deleteModel is true. */
MV_API int32_t MV_OSModelListDeleteItem(ModelList **list, int32_t index, int32_t deleteModel);
/* Frees the list (and its models when deleteModels is true), sets *list to none. */
MV_API int32_t MV_OSModelListDelete(ModelList **list, int32_t deleteModels);
/* Number of entries. */
MV_API int32_t MV_OSModelListCount(ModelList *list, int32_t *count);
/* Largest model width and height over the list. */
MV_API int32_t MV_OSModelListExtent(ModelList *list, int32_t *width, int32_t *height);
/* Searches every model of the list on the worker pool; hits in reading order. */
MV_API int32_t MV_OSModelListUse(MVImage *image, int32_t plane, ModelList *list, int32_t minimumScore,
                                 int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 int32_t *count, SearchResults **results);
/* As MV_OSModelListUse, each model giving at most its best hit. */
MV_API int32_t MV_OSModelListUseSingle(MVImage *image, int32_t plane, ModelList *list,
                                       int32_t minimumScore, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom, int32_t *count,
                                       SearchResults **results);
/* As MV_OSModelListUseSingle, each coarse scan stopping above the minimum. */
MV_API int32_t MV_OSModelListUseFirst(MVImage *image, int32_t plane, ModelList *list,
                                      int32_t minimumScore, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom, int32_t *count,
                                      SearchResults **results);
/* Hit index (from 1) and its model's identifier; outside the list identifier 0, MV_ERR_INTERNAL. */
MV_API int32_t MV_OSModelListResult(SearchResults *results, int32_t index, double *x, double *y,
                                    double *score, int32_t *identifier);
/* As MV_OSModelListResult, also the hit's model while it lives (else none). */
MV_API int32_t MV_OSModelListResultEx(SearchResults *results, int32_t index, double *x, double *y,
                                      double *score, int32_t *identifier, SearchModel **model);
/* Draws every model of the list into one new image of cells; writes the cell size. */
MV_API int32_t MV_OSModelListFontImage(MVImage **image, ModelList *list, int32_t *cellWidth,
                                       int32_t *cellHeight);
/* Writes the model as a .mvmdl file. */
MV_API int32_t MV_OSModelSave(SearchModel *model, const char *fileName);
/* Reads a .mvmdl file into a new model. */
MV_API int32_t MV_OSModelLoad(SearchModel **model, const char *fileName);
/* Writes the list as a .mvml file. */
MV_API int32_t MV_OSModelListSave(ModelList *list, const char *fileName);
/* Reads a .mvml file into a new list. */
MV_API int32_t MV_OSModelListLoad(ModelList **list, const char *fileName);

/* ---- Barcode reader ---- */
/* Reads a horizontal Code 39, Code 128 or numeric band code in plane 0: found -1 or 0, two texts of up to 100 bytes, their directions and positions, the symbology. */
MV_API int32_t MV_ReadBarcode(MVImage *source, int32_t *found, char *firstText, char *secondText,
                              int32_t *firstDirection, int32_t *secondDirection,
                              int32_t *firstPosition, int32_t *secondPosition,
                              int32_t *symbology);

/* ---- Code segmentation and locator ---- */
/* Records of code finding, character boxes and points, opaque to callers. */
typedef struct CodeResults CodeResults;
typedef struct RectList RectList;
typedef struct PointList PointList;
/* Finds rows of printed characters in a rectangle: *codes (first row or none) and *count. */
MV_API int32_t MV_FindCodes(MVImage *image, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, int32_t MinCharacterWidth,
                            int32_t MinCharacterHeight, int32_t MinContrast, int32_t BlackLevel,
                            int32_t WhiteLevel, int32_t shrinkFactor, int32_t edgeThreshold,
                            int32_t dark, CodeResults **codes, int32_t *count);
/* Height and rectangle of the index-th row (from 1); writes nothing beyond the list; always 0. */
MV_API int32_t MV_GetCode(CodeResults *codes, int32_t index, int32_t *height, int32_t *left,
                          int32_t *top, int32_t *right, int32_t *bottom);
/* Frees a code list and empties the variable. */
MV_API int32_t MV_DeleteCode(CodeResults **codes);
/* Narrows the rectangle (read and written) to its window of print; *dest gets the cleaned window. */
MV_API int32_t MV_FindCodeWindow(MVImage *image, MVImage **dest, int32_t *left, int32_t *top,
                                 int32_t *right, int32_t *bottom);
/* Window of print, then its character boxes as a list and their count. */
MV_API int32_t MV_AutoSegment(MVImage *image, MVImage **dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t *count, RectList **boxes);
/* The index-th box (from 1); 2 beyond the list. */
MV_API int32_t MV_RectListGetResult(RectList *list, int32_t index, int32_t *left, int32_t *top,
                                    int32_t *right, int32_t *bottom);
/* Frees a box list and empties the variable. */
MV_API int32_t MV_RectListDeleteResults(RectList **list);
/* Window of print, then the marks standing only low in the line as a list of points. */
MV_API int32_t MV_PointChecker(MVImage *image, MVImage **dest, int32_t left, int32_t top,
                               int32_t right, int32_t bottom, int32_t *count, PointList **points);
/* The index-th point (from 1); 2 beyond the list. */
MV_API int32_t MV_PointListGetResult(PointList *list, int32_t index, int32_t *x, int32_t *y);
/* Frees a point list and empties the variable. */
MV_API int32_t MV_PointListDeleteResults(PointList **list);
/* Teaches the locator's edge profile of a window; 4 when the window does not fit. */
MV_API int32_t TrainLocator(MVImage *image, int32_t left, int32_t top, int32_t right,
                            int32_t bottom);
/* Best horizontal offset of the taught profile and its score in percent. */
MV_API int32_t FindLocator(MVImage *image, int32_t *offset, int32_t *score);
/* Teaches the profile and the band's column patterns; 1 with fewer than minPatterns. */
MV_API int32_t TrainShowGo(MVImage *image, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t spare, int32_t minPatterns);
/* Locates the band and checks its patterns: left, right, top, bottom and the score. */
MV_API int32_t UseShowGo(MVImage *image, int32_t *left, int32_t *right, int32_t *top,
                         int32_t *bottom, int32_t *score, int32_t minScore);

/* ---- Image files ---- */
/* Loads a BMP, JPEG or PNG file into a new image stored in *image. */
MV_API int32_t MV_LoadImage(const char *fileName, MVImage **image);
/* Writes the image as an uncompressed BMP file (8 bits per plane, grey colour table). */
MV_API int32_t MV_SaveImage(MVImage *image, const char *fileName);

#ifdef __cplusplus
}
#endif

#endif /* MORVANE_H */
