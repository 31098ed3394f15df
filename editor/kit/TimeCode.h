// Time codes and the remaining-time estimate, free of Windows (the kit's exports wrap
// them). See kit::TimeCodeText in discwright/host/UiKit.h for the forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rskit {

bool FormatTimeCode(double seconds, double rate, int rateOption, char* buf, size_t cap);
bool ParseTimeCode(const char* text, double rate, int rateOption, double* seconds);
bool FormatRemainingTime(double elapsed, int32_t progress, char* buf, size_t cap);

}  // namespace rskit
