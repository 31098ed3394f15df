#pragma once
// One name per file, for finding a project again among the projects being walked: the
// file system's own full name where the file exists, else the lexical form.

#include <string>

namespace media {

std::string CanonicalPath(const std::string& path);

}  // namespace media
