/* example.c: a small C program that uses Morvane through its public header only.
 * It loads the picture named on the command line (or fills a test pattern when
 * none is named), mirrors it, turns it a quarter turn, converts it to grey,
 * saves the results as BMP files and reports each result code. */
#include <morvane.h>

#include <stdio.h>

static int report(const char *what, int32_t rc) {
    printf("%-34s -> %d%s\n", what, (int)rc, rc == MV_OK ? " (OK)" : "");
    return rc == MV_OK ? 0 : 1;
}

/* Diagonal colour bands, so that a mirror or a turn is visible in the numbers. */
static void fillPattern(MVImage *image) {
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            int32_t red = (x * 255) / (image->width - 1);
            int32_t green = (y * 255) / (image->height - 1);
            int32_t blue = ((x + y) / 16 % 2) ? 200 : 40;
            MV_SetImagePixel(image, x, y, red * 65536 + green * 256 + blue);
        }
}

int main(int argc, char **argv) {
    int failures = 0;
    MVImage *source = NULL, *mirrored = NULL, *turned = NULL, *grey = NULL;

    MV_ResetTimeMicroSeconds();
    if (argc > 1) {
        failures += report("MV_LoadImage", MV_LoadImage(argv[1], &source));
    } else {
        failures += report("MV_CreateImage 320 x 240 x 3", MV_CreateImage(&source, 320, 240, 3));
        if (!failures) fillPattern(source);
    }
    if (failures) return 1;
    printf("source: %d x %d, %d planes, line step %d bytes\n", (int)MV_ImageWidth(source),
           (int)MV_ImageHeight(source), (int)MV_ImageDepth(source), (int)source->yInc);

    failures += report("MV_CopyColourImage (mirror left-right)",
                       MV_CopyColourImage(source, &mirrored, 1, 0, 0));
    failures += report("MV_CopyColourImage2 (turn 90 degrees)", MV_CopyColourImage2(source, &turned, 0, 90));
    failures += report("MV_ColourToMono", MV_ColourToMono(mirrored, &grey));
    if (!failures) {
        int32_t first = MV_GetImagePixel(source, 0, 0);
        int32_t last = MV_GetImagePixel(mirrored, mirrored->width - 1, 0);
        printf("source (0,0) = 0x%06x, mirrored (%d,0) = 0x%06x, grey (%d,0) = %d\n", (unsigned)first,
               (int)(mirrored->width - 1), (unsigned)last, (int)(grey->width - 1),
               (int)MV_GetImagePixel(grey, grey->width - 1, 0));
        printf("turned: %d x %d\n", (int)MV_ImageWidth(turned), (int)MV_ImageHeight(turned));
        failures += report("MV_SaveImage example-turned.bmp", MV_SaveImage(turned, "example-turned.bmp"));
        failures += report("MV_SaveImage example-grey.bmp", MV_SaveImage(grey, "example-grey.bmp"));
    }
    printf("time: %.3f msecs\n", MV_GetTimeMicroSeconds() * 1000.0);

    MV_DeleteImage(&grey);
    MV_DeleteImage(&turned);
    MV_DeleteImage(&mirrored);
    MV_DeleteImage(&source);
    printf("%s\n", failures ? "example failed" : "example done");
    return failures ? 1 : 0;
}
