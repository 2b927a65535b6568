// Area images in files: exactly the 577 bytes of the area, nothing else.
#ifndef ZORIVEL_INSPECT_IMAGE_FILE_H
#define ZORIVEL_INSPECT_IMAGE_FILE_H

#include <string>

#include "tools/inspect/area_view.h"

namespace zorivel::inspect {

// Reads the image at path into area, in constant memory: a regular file's
// size is checked before it is read; anything else (a pipe, a device) is
// read up to one byte more than an area. A file that cannot be read or is
// not exactly 577 bytes long leaves area unspecified, sets error (naming
// the file, shown safely) and returns false.
bool read_image(const std::string &path, Area &area, std::string &error);

// Writes area to path. A regular file (or a path that names nothing yet)
// gets a temporary file in the same folder, renamed into place only once
// it is whole and closed, so a failed write leaves the old file as it was.
// Anything else (a device, a pipe) is written directly, never replaced.
// Returns false and sets error, with the reason, when it fails.
bool write_image(const std::string &path, const Area &area, std::string &error);

}  // namespace zorivel::inspect

#endif
