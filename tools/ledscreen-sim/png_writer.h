// Writes an RGB picture as a PNG file with libpng.
#ifndef LEDSCREEN_SIM_PNG_WRITER_H
#define LEDSCREEN_SIM_PNG_WRITER_H

#include <string>

#include "board_image.h"

namespace ledsim {

// False, with the reason in error, when the file cannot be written. The
// picture goes to a temporary file beside the path first, so a reader never
// sees half a picture.
bool WritePng(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace ledsim

#endif
