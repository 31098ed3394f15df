// The rename of a settings file outside Windows (native builds and tests).
#include <cstdio>

bool MoveFileOver(const char* tmp, const char* path) { return std::rename(tmp, path) == 0; }
