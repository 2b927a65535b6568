// Area images in files: exactly the 577 bytes of the area, nothing else.
#ifndef ZORIVEL_INSPECT_IMAGE_FILE_H
#define ZORIVEL_INSPECT_IMAGE_FILE_H

#include <string>

#include "tools/inspect/area_view.h"

namespace zorivel::inspect {

// Reads the image at path into area. A file that cannot be read or is not
// exactly 577 bytes long leaves area unspecified, sets error (naming the
// file and its size) and returns false.
bool read_image(const std::string &path, Area &area, std::string &error);

// Writes area to path, replacing the file. Returns false and sets error
// when the file cannot be written.
bool write_image(const std::string &path, const Area &area, std::string &error);

}  // namespace zorivel::inspect

#endif
